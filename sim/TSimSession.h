#pragma once
// One data-port link of a simulated receiver: cuts the client's frames, answers the requests of
// the packet catalogue and, after a login, streams measurements, RDS, device status and status
// log lines on the fleet's common tick.
#include "link/PacketIds.h"
#include "link/TProtocolAutomata.h"
#include <QObject>
#include <QTcpSocket>

class TSimReceiver;

class TSimSession : public QObject {
public:
    // Takes the socket over (as a child); silent sessions read and never answer.
    TSimSession(TSimReceiver& receiver, QTcpSocket* socket, bool silent);

    void Tick(int64_t now);
    bool LoggedIn() const { return m_loggedIn; }
    // Bytes as the socket delivers them; the fuzz target feeds them without a network.
    void Receive(const QByteArray& bytes);
    bool Scanning() const { return m_scanning; }
    int PacketsSent() const { return m_sent; }
    void Close();
    // True once the link is closing or the client has closed it, looking at the socket now
    // rather than waiting for its next event.
    bool Ended();
    void SendRaw(const QByteArray& bytes, bool framed);

private:
    void ReadSocket();
    void Write(const QByteArray& bytes);
    void OnPackets(const TChangeArray& batch, int32_t count);
    void Handle(const QByteArray& p);
    void HandleLogin(const QByteArray& p);
    void HandleLoggedIn(const QByteArray& p, const TPacketSpec* layout);
    void HandleUpload(const QByteArray& p);
    void HandleScan(const QByteArray& p);
    void SendNetworkConfig();
    void SendSettings(bool others, bool ifm);
    void SendSettingsLater(bool others, bool ifm);
    void StartStreaming(int64_t now);
    void Send(const QByteArray& payload);
    void SendAll(const QList<QByteArray>& payloads);
    void SendMeasurement();
    void SendRds(int64_t now);
    void SendScanChunk();
    void SendDeviceStatus();
    void SendStatusLogLine();
    bool ApplySendFaults(QByteArray& payload, int& lengthByte);

    TSimReceiver& m_rx;
    QTcpSocket* m_socket;
    TPAQM7100 m_automaton;
    bool m_silent;
    bool m_loggedIn = false;
    bool m_closing = false;
    int m_sent = 0;

    // Due times on the fleet clock, ms.
    int64_t m_nextMeasurement = 0, m_nextPi = 0, m_nextPs = 0, m_nextRt = 0, m_nextAf = 0, m_nextClock = 0;
    int64_t m_nextStatus = 0, m_nextLogLine = 0, m_testResultsAt = -1;
    bool m_rtB = false;

    bool m_scanning = false;
    int m_scanNextKHz = 0, m_scanStopKHz = 0, m_scanStepKHz = 5;
    int64_t m_scanAt = 0;

    int64_t m_stallUntil = 0;
    bool m_stallDone = false, m_corruptDone = false, m_shortToggle = false;

    int m_logEvent = 0, m_logStep = 0, m_lastAlarmEvent = 0;
    int m_lostDeliveries = 0;
};
