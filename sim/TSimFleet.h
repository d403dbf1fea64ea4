#pragma once
// A fleet of simulated receivers served by one worker thread with one common tick, so a test's
// main thread (or the program's) stays free to be the client. Every call here is thread-safe.
#include "sim/TSimConfig.h"
#include "sim/TSimSnapshot.h"
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QThread;
class TSimFleetWorker;

class TSimFleet {
public:
    // One line per event, already prefixed with time and serial; called on the worker thread.
    using TLogSink = std::function<void(const QString& line)>;

    explicit TSimFleet(QList<TSimConfig> configs, TLogSink sink = StdoutSink());
    ~TSimFleet();
    TSimFleet(const TSimFleet&) = delete;
    TSimFleet& operator=(const TSimFleet&) = delete;

    // Starts the thread and opens every receiver's ports; false with the first reason on failure.
    bool Start(QString* error = nullptr);
    void Stop();

    int Count() const;
    uint16_t DataPort(int i) const;
    uint16_t StatusPort(int i) const;
    uint16_t FtpPort(int i) const;
    const TSimConfig& Config(int i) const;
    TSimSnapshot Snapshot(int i) const;
    // Sends bytes to receiver i's data client: a payload framed with its length byte, or raw.
    void SendRaw(int i, const QByteArray& bytes, bool framed = true);
    // Base tick of the common timer, ms (default 10).
    void SetTickMs(int ms);

    static TLogSink StdoutSink();

private:
    QList<TSimConfig> m_configs;
    TLogSink m_sink;
    int m_tickMs = 10;
    std::unique_ptr<QThread> m_thread;
    TSimFleetWorker* m_worker = nullptr; // lives on m_thread, deleted there
    QList<uint16_t> m_dataPorts, m_statusPorts, m_ftpPorts;
};
