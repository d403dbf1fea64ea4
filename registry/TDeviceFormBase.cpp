/*
 * Binds a window to one device by toggling its status, packet and action handlers in the device's
 * listener lists. It also toggles its received and sent handlers in the lists of that device's
 * connection, all keyed by the window class's listener code. Binding and unbinding are the same
 * toggle, so each bind needs exactly one matching toggle later: SetDevice does it for the old
 * device and the destructor for the current one. Requests raised by the window go to a list of
 * keyed handlers.
 */
#include "registry/TDeviceFormBase.h"
#include "link/TConn.h"
#include "registry/TDev.h"
#include <typeinfo>

TDeviceFormBase::~TDeviceFormBase()
{
    // Toggling the bound device once more takes this window's listeners off its lists and off its
    // connection's lists.
    if (m_device)
        ToggleDevice(m_device);
}

const std::string& TDeviceFormBase::ListenerCode()
{
    // typeid on *this names the dynamic class, so windows of different classes get different
    // codes. The cached value is reused later, including in the destructor, where typeid would
    // only see the base.
    if (m_code.empty())
        m_code = typeid(*this).name();
    return m_code;
}

void TDeviceFormBase::SetDevice(TDev* dev)
{
    if (m_device)
        ToggleDevice(m_device);
    m_device = dev;
    if (m_device)
        ToggleDevice(m_device);
}

void TDeviceFormBase::ToggleDevice(TDev* dev)
{
    const std::string& code = ListenerCode();
    dev->StatusListeners().Toggle(code + "#status", this, [this](TDev* d, TConnStatus s) { DeviceStatus(d, s); });
    dev->PacketListeners().Toggle(code + "#packets", this,
                                  [this](TDev* d, const TChangeArray& p, int32_t n) { DevicePackets(d, p, n); });
    dev->ActionListeners().Toggle(code + "#action", this, [this](TDev* d, TdAction a) { DeviceAction(d, a); });
    // A device without a connection gets only the three device listeners; the connection ones are
    // toggled only when a connection exists.
    if (dev->Connection())
        ToggleConnection(dev->Connection());
}

void TDeviceFormBase::ToggleConnection(TConn* conn)
{
    const std::string& code = ListenerCode();
    conn->DataReceivedListeners().Toggle(code + "#received", this,
                                         [this](TConn* c, const QByteArray& d, int32_t n, TDateTime t, uint32_t id) {
                                             ConnectionDataReceived(c, d, n, t, id);
                                         });
    conn->DataSentListeners().Toggle(code + "#sent", this, [this](TConn* c, const QByteArray& d, int32_t n, TDateTime t, uint32_t id) {
        ConnectionDataSent(c, d, n, t, id);
    });
}

void TDeviceFormBase::DeviceStatus(TDev*, TConnStatus) {}
void TDeviceFormBase::DevicePackets(TDev*, const TChangeArray&, int32_t) {}
void TDeviceFormBase::ConnectionDataReceived(TConn*, const QByteArray&, int32_t, TDateTime, uint32_t) {}
void TDeviceFormBase::ConnectionDataSent(TConn*, const QByteArray&, int32_t, TDateTime, uint32_t) {}

void TDeviceFormBase::DeviceAction(TDev* dev, TdAction action)
{
    // Follow a device whose connection is replaced: off the old one, onto the new one.
    if ((action == daChangeConnection || action == daConnectionChanged) && dev && dev->Connection())
        ToggleConnection(dev->Connection());
}

void TDeviceFormBase::AddRequestHandler(const void* key, TRequestHandler handler)
{
    // If the key is already present, the first handler is kept and the new one is dropped.
    for (const auto& h : m_requests)
        if (h.first == key)
            return;
    m_requests.emplace_back(key, std::move(handler));
}

void TDeviceFormBase::DoRequest(int32_t request, void* sender)
{
    // A null sender stands for the bound device, which may itself be null.
    void* s = sender ? sender : static_cast<void*>(m_device);
    // Iterating over a copy keeps the loop valid even if a handler adds handlers while it runs.
    const auto handlers = m_requests;
    for (const auto& h : handlers)
        h.second(s, request);
}
