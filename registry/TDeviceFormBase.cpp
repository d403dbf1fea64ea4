#include "registry/TDeviceFormBase.h"
#include "link/TConn.h"
#include "registry/TDev.h"

TDeviceFormBase::~TDeviceFormBase() = default;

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
    dev->AddStatusListener(this, &TDeviceFormBase::DeviceStatus);
    dev->AddPacketListener(this, &TDeviceFormBase::DevicePackets);
    dev->AddActionListener(this, &TDeviceFormBase::DeviceAction);
    if (dev->Connection())
        ToggleConnection(dev->Connection());
}

void TDeviceFormBase::ToggleConnection(TConn* conn)
{
    conn->AddDataReceivedListener(this, &TDeviceFormBase::ConnectionDataReceived);
    conn->AddDataSentListener(this, &TDeviceFormBase::ConnectionDataSent);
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
    for (const auto& h : m_requests)
        if (h.first == key)
            return;
    m_requests.emplace_back(key, std::move(handler));
}

void TDeviceFormBase::DoRequest(int32_t request, void* sender)
{
    void* s = sender ? sender : static_cast<void*>(m_device);
    const auto handlers = m_requests;
    for (const auto& h : handlers)
        h.second(s, request);
}
