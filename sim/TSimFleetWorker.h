#pragma once
// The fleet's side on its worker thread: owns the receivers and the common tick.
#include "sim/TSimFleet.h"
#include "sim/TSimReceiver.h"
#include <QObject>
#include <QTimer>
#include <vector>

class TSimFleetWorker : public QObject {
public:
    TSimFleetWorker(const QList<TSimConfig>& configs, TSimFleet::TLogSink sink, int tickMs);

    bool Start(QString* error);
    std::vector<TSimReceiver*>& Receivers() { return m_receivers; }

private:
    void Tick();

    TSimFleet::TLogSink m_sink;
    QElapsedTimer m_clock;
    QTimer m_timer;
    std::vector<TSimReceiver*> m_receivers; // children of this worker
};
