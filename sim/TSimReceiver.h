#pragma once
// One simulated receiver: its status port, its data port with at most one session, and the
// device state that outlives sessions (tuning, settings, clock, WAN, uptime).
#include "sim/TSimConfig.h"
#include "sim/TSimFtpServer.h"
#include "sim/TSimLogFiles.h"
#include "sim/TSimHealth.h"
#include "sim/TSimSections.h"
#include "sim/TSimSignal.h"
#include "sim/TSimSnapshot.h"
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <functional>

class TSimSession;
class QTcpSocket;

class TSimReceiver : public QObject {
public:
    using TLog = std::function<void(const QByteArray& serial, const QString& text)>;

    TSimReceiver(const TSimConfig& config, TLog log, QObject* parent = nullptr);
    ~TSimReceiver() override;

    // Opens both ports (those the fault leaves open); false with a reason when a port is taken.
    bool Start(QString* error);
    // Called by the fleet's common timer; now in ms of the fleet clock.
    void Tick(int64_t now);

    uint16_t DataPort() const { return m_dataPort; }
    uint16_t StatusPort() const { return m_statusPort; }
    uint16_t FtpPort() const { return m_ftpServer.Port(); }
    // The moment the receiver's log files are seen at: its own clock, or the configured one.
    QDateTime LogNow() const;
    const TSimConfig& Config() const { return m_config; }
    TSimSnapshot Snapshot() const;
    // Writes a payload to the data client as is, framed or raw (tests provoke the client with it).
    void SendRaw(const QByteArray& bytes, bool framed);

    // Used by the session.
    void Log(const QString& text) const;
    int64_t Now() const { return m_clock.elapsed(); }
    uint32_t UptimeTicks() const { return uint32_t((Now() - m_bootAt) / 10); }
    TSimSignal& Signal() { return m_signal; }
    uint32_t BandSeed() const; // from the serial: the same receiver draws the same band
    TSimSections& Sections() { return m_sections; }
    QList<TSimStation> Stations() const;  // the tuned home station included
    int FrequencyKHz() const { return m_frequencyKHz; }
    void SetFrequency(int kHz) { m_frequencyKHz = kHz; }
    bool Rbds() const { return m_rbds; }
    QByteArray Password() const { return m_password; }
    void SectionStored(TPacketId id);
    uint32_t Wan() const { return m_wan; }
    void SetWan(uint32_t wan) { m_wan = wan; }
    void SetClock(uint32_t utc);
    int64_t DeviceUtc() const;          // seconds since 1970, as the receiver's clock shows
    // Starts a format of the storage card (it may take FormatSeconds, or drop the link).
    void Format();
    uint32_t SpaceFree() const { return m_health.SpaceFree(); }
    const TSimHealth& Health() const { return m_health; }
    void CountReceived(uint8_t id) { ++m_received[id]; }
    void CountLogin() { ++m_logins; }
    // Drops the link and leaves both ports closed for ResetSeconds (deferred: the session may
    // be the caller).
    void ResetDevice();

private:
    bool Listen(QTcpServer& server, uint16_t& port, bool refuse, QString* error);
    void AcceptData();
    void AcceptStatus();
    void AnswerStatus(QTcpSocket* socket, QByteArray* pending);
    QByteArray StatusReply() const;
    void Reopen();

    TSimConfig m_config;
    TLog m_log;
    QElapsedTimer m_clock;
    int64_t m_bootAt = 0;
    TSimSignal m_signal;
    TSimHealth m_health;
    TSimSections m_sections;
    QTcpServer m_dataServer;   // members with this as parent, so they move with the receiver
    QTcpServer m_statusServer;
    uint16_t m_dataPort = 0;
    uint16_t m_statusPort = 0;
    QPointer<TSimSession> m_session;
    TSimLogFiles m_logFiles;
    TSimFtpServer m_ftpServer;

    int m_frequencyKHz;
    bool m_rbds;
    QByteArray m_password;
    uint32_t m_wan;
    int64_t m_clockUtcAtSet = -1;
    int64_t m_clockSetAt = 0;
    bool m_resetting = false;
    int m_lastSent = 0;
    int m_connections = 0, m_logins = 0, m_resets = 0, m_formats = 0;
    QMap<int, int> m_received;
};
