#pragma once
// The device-binding half of every window bound to one device (monitoring and maintenance
// windows). GUI-free so the rules can be exercised without a window; widgets derive from it.
#include "link/TChange.h"
#include "link/TConnStatus.h"
#include "link/TDateTime.h"
#include "registry/TdAction.h"
#include <QByteArray>
#include <functional>
#include <string>
#include <vector>

class TDev;
class TConn;

class TDeviceFormBase {
public:
    // (sender, request): 1 locate on the map, 2 save the device record, 3 draw the print logo.
    using TRequestHandler = std::function<void(void* sender, int32_t request)>;

    // A window that goes away leaves its device's and connection's listener lists.
    virtual ~TDeviceFormBase();

    TDev* GetDevice() const { return m_device; }
    virtual void SetDevice(TDev* dev);

    virtual void DeviceStatus(TDev* dev, TConnStatus status);
    virtual void DevicePackets(TDev* dev, const TChangeArray& packets, int32_t length);
    virtual void DeviceAction(TDev* dev, TdAction action);
    virtual void ConnectionDataReceived(TConn* conn, const QByteArray& data, int32_t size, TDateTime arrival, uint32_t pid);
    virtual void ConnectionDataSent(TConn* conn, const QByteArray& data, int32_t size, TDateTime arrival, uint32_t pid);

    // Appends unless a handler with the same key is already present.
    void AddRequestHandler(const void* key, TRequestHandler handler);
    void DoRequest(int32_t request, void* sender = nullptr);

    // Windows close themselves here; the base has nothing to close.
    virtual void CloseForm() {}

protected:
    void ToggleDevice(TDev* dev);
    void ToggleConnection(TConn* conn);

private:
    // Listener code of this window's class: windows of one class replace each other in a
    // device's lists (the toggle rule), windows of different classes (monitoring and
    // maintenance) listen side by side. Fixed at the first binding, while the object is whole.
    const std::string& ListenerCode();

    TDev* m_device = nullptr;
    std::string m_code;
    std::vector<std::pair<const void*, TRequestHandler>> m_requests;
};
