/*
 * Runs the operation on a QThread made for each Start and hands its progress and outcome back to
 * this object's thread through queued calls. An exception from the operation becomes a failed
 * result instead of leaving the thread. Done joins the thread before dropping it, so Running stays
 * true until Finished is emitted.
 */
#include "logs/TMaintenanceWorker.h"
#include "registry/FbError.h"
#include <QMetaObject>
#include <QPointer>

TMaintenanceWorker::TMaintenanceWorker(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<TMaintenanceResult>();
}

TMaintenanceWorker::~TMaintenanceWorker()
{
    Cancel();
    Wait();
}

void TMaintenanceWorker::Wait()
{
    if (m_thread)
        m_thread->wait();
}

bool TMaintenanceWorker::Start(TOperation operation)
{
    if (m_thread)
        return false;
    // Reset before every run, so a Cancel left over from the last run does not stop the new one at
    // once.
    m_cancel = false;
    TMaintenanceProgress progress;
    progress.CancelFlag = &m_cancel;
    // Queued to this object's thread; the worker is waited for before it goes, so this lives.
    progress.OnProgress = [this](const QString& label, int position, int maximum) {
        QMetaObject::invokeMethod(this, [this, label, position, maximum] { Q_EMIT Progress(label, position, maximum); }, Qt::QueuedConnection);
    };
    m_thread.reset(QThread::create([this, operation = std::move(operation), progress] {
        TMaintenanceResult r;
        try {
            r = operation(progress);
        } catch (const FbError& e) {
            r.Result = TMaintenanceResult::mrFailed;
            r.Error = e.Message();
        } catch (const std::exception& e) {
            r.Result = TMaintenanceResult::mrFailed;
            r.Error = QString::fromLocal8Bit(e.what());
        }
        // Queued, so Done and Finished run on the owner's thread. By then the thread lambda has
        // nearly returned, so Done's Wait is short.
        QMetaObject::invokeMethod(this, [this, r] { Done(r); }, Qt::QueuedConnection);
    }));
    m_thread->start();
    return true;
}

void TMaintenanceWorker::Done(const TMaintenanceResult& result)
{
    Wait();
    m_thread.reset();
    Q_EMIT Finished(result);
}
