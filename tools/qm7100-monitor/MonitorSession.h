#pragma once
// One receiver session of qm7100-monitor: a registered device with a headless window, the
// session of the device window and the decoding of measurements and RDS, written as JSON lines.
#include "link/TDateTime.h"
#include "monitor/TDeviceSession.h"
#include "monitor/TMeasurementDecoder.h"
#include "monitor/TRdsDecoder.h"
#include <QByteArray>
#include <QString>
#include <functional>

class TDev;
class TDevManager;
class THeadlessDeviceForm;

struct MonitorTarget {
    QString host;          // as given, for messages
    uint32_t ip = 0;       // first octet in the top byte
    int dataPort = 0;
    int statusPort = 0;
    QString serial;
    QString password;
};

class MonitorSession {
public:
    // Output lines go to sink; without one nothing is formatted (fleet mode).
    using TSink = std::function<void(const QByteArray& line)>;

    MonitorSession(TDevManager& registry, const MonitorTarget& target, double tuneMHz, int table, TSink sink);
    ~MonitorSession();
    MonitorSession(const MonitorSession&) = delete;
    MonitorSession& operator=(const MonitorSession&) = delete;

    void Start();
    // Disconnects; Finished follows once the link has ended (at once when there is none).
    void Stop();

    // After this many measurements the rest are dropped, however fast they arrive before the stop.
    void SetMeasurementLimit(qint64 limit) { m_limit = limit; }

    bool Finished() const { return m_finished; }
    bool LoggedIn() const;
    int ExitCode() const { return m_exit; }
    TSessionOutcome Outcome() const { return m_outcome; }
    const QString& Serial() const { return m_serial; }

    // Every received chunk once handled: its handling delay and the packets it completed.
    std::function<void(double delayMs, int packets)> OnChunk;
    std::function<void()> OnMeasurement;
    std::function<void(MonitorSession*)> OnFinished;

    static int ExitCodeOf(TSessionOutcome outcome);

private:
    void Print(const QByteArray& line);
    void StatusLine(const char* status, const TStatusBarText& text);
    void SessionLine();
    void HandlePacket(const QByteArray& p);
    void HandleMeasurement(const QByteArray& p);
    void RdsLine(); // the listed fields that differ from the last line
    void SessionEnded(TSessionOutcome outcome);

    TDevManager& m_registry;
    TDev* m_dev = nullptr;
    THeadlessDeviceForm* m_form = nullptr;
    TSink m_sink;
    QString m_serial;
    double m_tuneMHz;
    bool m_tuned = false;
    bool m_stopping = false;
    bool m_finished = false;
    int m_exit = 0;
    qint64 m_limit = 0; // 0: none
    qint64 m_handled = 0;
    TSessionOutcome m_outcome = TSessionOutcome::None;
    QByteArray m_lastSession;
    TMeasurementDecoder m_measurements;
    TRdsDecoder m_rds;
    TRdsTexts m_printedRds; // as the texts start: empty
};
