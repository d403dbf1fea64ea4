#pragma once
// A device window without a window: binds to a device like the monitoring window does and
// hands its device events to a session. Used by qm7100-monitor and by tests that drive whole
// sessions.
#include "monitor/TDeviceSession.h"
#include "registry/TDeviceFormBase.h"
#include <functional>
#include <memory>

class TDevManager;
class TDeviceConfig;

class THeadlessDeviceForm : public TDeviceFormBase {
public:
    explicit THeadlessDeviceForm(TTranslator tr = Tr);
    ~THeadlessDeviceForm() override;

    TDeviceSession& Session() { return m_session; }

    // Adds a device with this record and a fresh automaton to the registry; its window, made
    // at once, is a headless one (returned through form).
    static TDev* AddDevice(TDevManager& registry, std::unique_ptr<TDeviceConfig> config, THeadlessDeviceForm** form);

    void SetDevice(TDev* dev) override;
    void DeviceStatus(TDev* dev, TConnStatus status) override;
    void DevicePackets(TDev* dev, const TChangeArray& packets, int32_t length) override;
    void DeviceAction(TDev* dev, TdAction action) override;
    void ConnectionDataReceived(TConn* conn, const QByteArray& data, int32_t size, TDateTime arrival, uint32_t pid) override;

    // True while the session handles a link status.
    bool InLinkStatus() const { return m_inLinkStatus; }
    // Called for each link status after the session has handled it.
    std::function<void(TConnStatus)> OnLinkStatus;
    // Called once the device has handled a received chunk (cut it into packets and handed them
    // to every listener): the chunk's arrival time and how many packets it completed.
    std::function<void(TDateTime arrival, int packets)> OnChunkHandled;

private:
    TDeviceSession m_session;
    int m_packetsSinceChunk = 0;
    bool m_inLinkStatus = false;
};
