#pragma once
// qm7100-monitor --fleet: many sessions in one process, measured rather than printed. Writes a
// "summary" line per second and a "total" line over the time every session was logged in.
#include "MonitorSession.h"
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TDevManager;

// The fleet file: "host data-port status-port serial password-file" per line, '#' comments;
// password files are found relative to the fleet file's folder.
bool LoadFleetFile(const QString& path, std::vector<MonitorTarget>& out, QString* error);

// Handling delays, one per packet, and their percentiles.
class DelaySamples {
public:
    void Add(double ms, int packets);
    void Clear() { m_ms.clear(); }
    size_t Count() const { return m_ms.size(); }
    // p in 0..100; 0 without samples. Reorders the samples.
    double Percentile(double p);
    void Append(const DelaySamples& other) { m_ms.insert(m_ms.end(), other.m_ms.begin(), other.m_ms.end()); }

private:
    std::vector<float> m_ms;
};

class FleetMonitor {
public:
    using TSink = std::function<void(const QByteArray& line)>;

    FleetMonitor(TDevManager& registry, const std::vector<MonitorTarget>& targets, double tuneMHz, int table, qint64 count, TSink sink);
    ~FleetMonitor();

    void Start();
    // Writes the total line and disconnects every session; Done follows.
    void Stop();
    bool Done() const;
    // 0 when every session was logged in at the stop, else the first failing session's status.
    int ExitCode() const { return m_exit; }
    std::function<void()> OnDone;

private:
    void Tick();
    void Finished(MonitorSession* s);
    static double CpuSeconds();

    std::vector<std::unique_ptr<MonitorSession>> m_sessions;
    TSink m_sink;
    qint64 m_count;
    std::unique_ptr<QTimer> m_timer;
    QElapsedTimer m_clock;
    bool m_stopping = false;
    int m_exit = 0;

    // This second.
    DelaySamples m_second;
    qint64 m_packets = 0;
    qint64 m_measurements = 0;
    qint64 m_lastTickMs = 0;
    double m_lastCpu = 0;
    // Since every session was logged in.
    bool m_steady = false;
    qint64 m_steadyStartMs = 0;
    double m_steadyCpu = 0;
    DelaySamples m_total;
    qint64 m_totalPackets = 0;
    qint64 m_totalMeasurements = 0;
    qint64 m_allMeasurements = 0;
};
