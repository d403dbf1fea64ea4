/*
 * Builds one TSimReceiver per configuration as a child of this worker, all sharing a log function
 * that puts the time of day and the serial in front of the text before passing it to the sink.
 * Start starts the receivers in order and only then the shared timer, whose timeout drives Tick.
 */
#include "sim/TSimFleetWorker.h"
#include <QDateTime>

TSimFleetWorker::TSimFleetWorker(const QList<TSimConfig>& configs, TSimFleet::TLogSink sink, int tickMs)
    : m_sink(std::move(sink)), m_timer(this)
{
    const auto log = [this](const QByteArray& serial, const QString& text) {
        if (m_sink)
            m_sink(QStringLiteral("%1 %2 %3").arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")),
                                                QString::fromLatin1(serial), text));
    };
    for (const TSimConfig& c : configs)
        m_receivers.push_back(new TSimReceiver(c, log, this));
    m_timer.setInterval(tickMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TSimFleetWorker::Tick);
}

bool TSimFleetWorker::Start(QString* error)
{
    // Stops at the first receiver that fails and returns false; the timer is then not started.
    for (TSimReceiver* r : m_receivers)
        if (!r->Start(error))
            return false;
    m_timer.start();
    return true;
}

void TSimFleetWorker::Tick()
{
    // One timer for the whole fleet: each receiver sends what has fallen due.
    for (TSimReceiver* r : m_receivers)
        r->Tick(r->Now());
}
