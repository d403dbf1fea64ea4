/*
 * Runs each log download job as a TSch worker on a QThread of its own and keeps one entry per job,
 * found by serial without regard to case. The worker is moved to its thread before the thread
 * starts, and its Begin slot runs there. Its Changed, Finished, FileDone and ProgramLog signals
 * are sent from that thread, so they arrive queued on this object's thread. Each status is stored
 * in the entry and emitted again. Once an entry is marked finished, a one-second single-shot timer
 * waits for its thread and frees it.
 */
#include "logs/TSchList.h"
#include "link/Translate.h"
#include "logs/DownloadLog.h"
#include "logs/TSch.h"
#include "registry/TDev.h"
#include "registry/TDeviceConfig.h"
#include <QDir>
#include <QThread>

// Members are destroyed in reverse order, so the job object goes before its thread. FinishSeen is
// set once, by the first accepted Finished, and after that later reports for the entry are
// ignored.
struct TSchList::TEntry {
    std::unique_ptr<QThread> Thread;
    std::unique_ptr<TSch> Job;
    TSchStatus Status;
    bool FinishSeen = false;
};

TSchList::TSchList(QObject* parent) : QObject(parent)
{
    // Registering these types lets the queued cross-thread signals carry TSchStatus and TSchFile
    // values.
    qRegisterMetaType<TSchStatus>();
    qRegisterMetaType<TSchFile>();
    // Each start() restarts the countdown, so a burst of finishes or cancels gives a single
    // clean-up one second after the last of them.
    m_cleanUp.setSingleShot(true);
    m_cleanUp.setInterval(1000);
    connect(&m_cleanUp, &QTimer::timeout, this, &TSchList::CleanUp);
}

TSchList::~TSchList()
{
    // Every stop request goes out before the first wait, so the jobs wind down side by side rather
    // than one after another.
    for (auto& e : m_jobs)
        e->Job->RequestStop();
    for (auto& e : m_jobs)
        e->Thread->wait();
    m_jobs.clear();
}

// Linear scan that upper-cases both sides, so "ab12" finds an entry registered as "AB12".
TSchList::TEntry* TSchList::Find(const QString& serial) const
{
    for (const auto& e : m_jobs)
        if (e->Status.Serial.toUpper() == serial.toUpper())
            return e.get();
    return nullptr;
}

TSchList::TStartResult TSchList::DownloadDevice(const TDev& dev, int reason)
{
    return DownloadDevice(TSchJob::FromDevice(dev), reason);
}

TSchList::TStartResult TSchList::DownloadDevice(const TSchJob& job, int reason)
{
    // The checks run in this order, so a listed non-logger gets srListed and no "Not a Logger" log
    // line.
    if (m_busy)
        return srBusy;
    if (Find(job.Serial))
        return srListed;
    if (job.Mode != dmLogger) {
        WriteProgramLog(QStringLiteral("%1 [%2] %3 : %4").arg(job.Alias, job.Serial, Tr("Ignored"), Tr("Not a Logger")));
        return srNotLogger;
    }
    auto e = std::make_unique<TEntry>();
    e->Thread = std::make_unique<QThread>();
    e->Thread->setObjectName(QStringLiteral("sch ") + job.Serial);
    e->Job = std::make_unique<TSch>(job, m_options);
    e->Status.Serial = job.Serial;
    e->Status.Caption = job.Caption();
    TSch* sch = e->Job.get();
    // The move has to come before start(), or Begin would run on this thread instead of the job's
    // own.
    sch->moveToThread(e->Thread.get());
    connect(e->Thread.get(), &QThread::started, sch, &TSch::Begin);
    connect(sch, &TSch::Changed, this, &TSchList::OnChanged);
    connect(sch, &TSch::Finished, this, &TSchList::OnFinished);
    connect(sch, &TSch::FileDone, this, &TSchList::FileDone);
    connect(sch, &TSch::ProgramLog, this, &TSchList::WriteProgramLog);
    // The copy is taken before the move, which leaves e empty.
    const TSchStatus first = e->Status;
    m_jobs.push_back(std::move(e));
    // The row is announced before the thread starts, so the owner has it before any Changed for
    // the job can arrive.
    Q_EMIT JobStarted(first);
    WriteProgramLog(QStringLiteral("%1 [%2] %3").arg(job.Alias, job.Serial, Tr(DownloadReasonText(reason))));
    m_jobs.back()->Thread->start();
    return srStarted;
}

QList<TSchStatus> TSchList::Jobs() const
{
    QList<TSchStatus> out;
    for (const auto& e : m_jobs)
        out.append(e->Status);
    return out;
}

bool TSchList::Listed(const QString& serial) const
{
    return Find(serial) != nullptr;
}

// A canceled job still counts until its Finished arrives.
int TSchList::Running() const
{
    int n = 0;
    for (const auto& e : m_jobs)
        n += !e->FinishSeen;
    return n;
}

void TSchList::Cancel(const QString& serial)
{
    TEntry* e = Find(serial);
    // Unknown serials and jobs already finished are ignored, so canceling twice logs "Canceled"
    // only once.
    if (!e || e->FinishSeen)
        return;
    WriteProgramLog(QStringLiteral("%1 [%2] %3").arg(e->Job->Job().Alias, e->Job->Job().Serial, Tr("Canceled")));
    e->Job->RequestStop();
    // CleanUp frees only entries marked finished, so this canceled job stays listed until its own
    // Finished comes in.
    m_cleanUp.start();
}

void TSchList::CancelAll()
{
    // Each entry is looked up again by its serial, and entries that have finished are skipped
    // inside Cancel.
    for (const auto& e : m_jobs)
        Cancel(e->Status.Serial);
}

void TSchList::WriteProgramLog(const QString& text)
{
    const QString line = DownloadLog::TimeStamp() + QStringLiteral(": ") + text;
    // The file goes only to LogMngr.log in the day folder under ProgramDir, and only when the
    // option is on and a folder is set. Message is emitted in every case.
    if (m_options.SaveGeneralLog && !m_options.ProgramDir.isEmpty())
        DownloadLog::AppendLine(QDir(DownloadLog::DayFolder(m_options.ProgramDir)).filePath(QStringLiteral("LogMngr.log")), line);
    Q_EMIT Message(line);
}

void TSchList::OnChanged(const TSchStatus& status)
{
    TEntry* e = Find(status.Serial);
    // A status that arrives after the finish is dropped, so the final snapshot is never
    // overwritten.
    if (!e || e->FinishSeen)
        return;
    e->Status = status;
    Q_EMIT JobChanged(status);
}

void TSchList::OnFinished(const TSchStatus& status)
{
    TEntry* e = Find(status.Serial);
    if (!e || e->FinishSeen)
        return;
    e->Status = status;
    e->FinishSeen = true;
    WriteProgramLog(QStringLiteral("%1 [%2] %3 : %4").arg(e->Job->Job().Alias, e->Job->Job().Serial, Tr("Finished"), status.ResultText));
    Q_EMIT JobFinished(status);
    m_cleanUp.start();
    // AllFinished is emitted only by the finish that brings the count to zero, and a repeated
    // Finished is filtered out above.
    if (Running() == 0)
        Q_EMIT AllFinished();
}

void TSchList::CleanUp()
{
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if ((*it)->FinishSeen) {
            (*it)->Thread->wait();
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
}
