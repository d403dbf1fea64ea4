/*
 * Runs a fleet's receivers on one worker thread that the fleet starts and stops. Each call that
 * touches a receiver is handed to that thread through OnWorker and waited for. Ports are copied
 * out once during Start, so the port getters read plain lists. Before Start, Snapshot and SendRaw
 * do nothing.
 */
#include "sim/TSimFleet.h"
#include "sim/TSimFleetWorker.h"
#include <QThread>
#include <cstdio>

namespace {

// Runs f on the worker's thread and waits for it; runs it at once when already there.
template <class F>
void OnWorker(TSimFleetWorker* worker, F&& f)
{
    // A blocking queued call made from the worker's own thread would wait on itself forever, so
    // that case runs directly.
    if (QThread::currentThread() == worker->thread())
        f();
    else
        QMetaObject::invokeMethod(worker, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

} // namespace

TSimFleet::TSimFleet(QList<TSimConfig> configs, TLogSink sink) : m_configs(std::move(configs)), m_sink(std::move(sink)) {}

TSimFleet::~TSimFleet() { Stop(); }

TSimFleet::TLogSink TSimFleet::StdoutSink()
{
    return [](const QString& line) {
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
    };
}

// Clamped to 1-100 ms; it only takes effect at Start, which hands it to the worker.
void TSimFleet::SetTickMs(int ms) { m_tickMs = qBound(1, ms, 100); }

bool TSimFleet::Start(QString* error)
{
    // A second Start while the thread runs returns true and changes nothing.
    if (m_thread)
        return true;
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("qm7100-sim"));
    m_worker = new TSimFleetWorker(m_configs, m_sink, m_tickMs);
    m_worker->moveToThread(m_thread.get());
    // The worker is deleted once its thread finishes, which is why Stop only drops the pointer.
    QObject::connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
    bool ok = false;
    QString why;
    OnWorker(m_worker, [&] {
        ok = m_worker->Start(&why);
        for (TSimReceiver* r : m_worker->Receivers()) {
            m_dataPorts.append(r->DataPort());
            m_statusPorts.append(r->StatusPort());
            m_ftpPorts.append(r->FtpPort());
        }
    });
    if (!ok) {
        if (error)
            *error = why;
        Stop();
    }
    return ok;
}

void TSimFleet::Stop()
{
    if (!m_thread)
        return;
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
    m_worker = nullptr;
}

int TSimFleet::Count() const { return int(m_configs.size()); }
// value() gives 0 for any index outside the list.
uint16_t TSimFleet::DataPort(int i) const { return m_dataPorts.value(i); }
uint16_t TSimFleet::StatusPort(int i) const { return m_statusPorts.value(i); }
uint16_t TSimFleet::FtpPort(int i) const { return m_ftpPorts.value(i); }
const TSimConfig& TSimFleet::Config(int i) const { return m_configs.at(i); }

TSimSnapshot TSimFleet::Snapshot(int i) const
{
    TSimSnapshot s;
    if (m_worker && i >= 0 && i < Count())
        OnWorker(m_worker, [&] { s = m_worker->Receivers()[size_t(i)]->Snapshot(); });
    return s;
}

void TSimFleet::SendRaw(int i, const QByteArray& bytes, bool framed)
{
    if (m_worker && i >= 0 && i < Count())
        OnWorker(m_worker, [&] { m_worker->Receivers()[size_t(i)]->SendRaw(bytes, framed); });
}
