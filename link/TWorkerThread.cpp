/*
 * Runs Execute on a std::thread and lets the worker hand closures to the sync thread, which is the
 * target object's thread or else the application's main thread. Both sides share one SyncState
 * through a shared_ptr. Synchronize posts a pointer to the closure, queues RunPending on the
 * target's event loop, and blocks until done is set. WaitFor on the sync thread runs that pending
 * closure itself while it waits for finished, so joining never waits on a worker that is waiting
 * for it. The same condition variable also serves Sleep, which Terminate wakes.
 */
#include "link/TWorkerThread.h"
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <exception>
#include <mutex>

// Shared with the queued calls, which may reach the main thread after the worker is gone.
struct TWorkerThread::SyncState {
    // Guards every field below; every wait and notification on this state takes it.
    std::mutex m;
    std::condition_variable cv;       // a call was posted or finished, the thread ended, or wake-up
    // Points at the closure of the Synchronize caller; it is valid only while that caller blocks,
    // and the caller waits until done.
    const std::function<void()>* call = nullptr;
    // Set while RunPending is inside the closure, so neither WaitFor nor a later queued call runs
    // it a second time.
    bool running = false;
    bool done = false;
    // Set by the thread body after Execute returns or throws; WaitFor on the sync thread waits for
    // it before joining.
    bool finished = false;
};

TWorkerThread::TWorkerThread(QObject* syncTarget)
    : m_sync(std::make_shared<SyncState>()), m_syncTarget(syncTarget), m_syncThread(syncTarget ? syncTarget->thread() : nullptr)
{
}

TWorkerThread::~TWorkerThread()
{
    // Derived classes end the thread themselves; this only guards against a leaked thread.
    Terminate();
    WaitFor();
}

bool TWorkerThread::IsMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool TWorkerThread::OnSyncThread() const
{
    return m_syncThread ? QThread::currentThread() == m_syncThread : IsMainThread();
}

void TWorkerThread::Start()
{
    if (m_started.exchange(true))
        return;
    // The lambda holds its own SyncState reference, so the final notify uses state that the lambda
    // keeps alive.
    m_thread = std::thread([this, s = m_sync] {
        try {
            if (!Terminated())
                Execute();
        } catch (const std::exception& e) {
            qWarning("Worker thread ended by an exception: %s", e.what());
        } catch (...) {
            qWarning("Worker thread ended by an exception");
        }
        std::lock_guard lk(s->m);
        s->finished = true;
        s->cv.notify_all();
    });
}

void TWorkerThread::Terminate()
{
    m_terminated = true;
    {
        // Notifying under the lock reaches a Sleep that has already checked Terminated but has not
        // yet started waiting.
        std::lock_guard lk(m_sync->m);
        m_sync->cv.notify_all();
    }
    WakeUp();
}

void TWorkerThread::WaitFor()
{
    if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id())
        return;
    // Only on the sync thread can the worker be blocked in Synchronize on this caller, so only
    // there is the pending call run before joining.
    if (OnSyncThread()) {
        SyncState& s = *m_sync;
        std::unique_lock lk(s.m);
        while (!s.finished) {
            if (s.call && !s.running) {
                lk.unlock();
                RunPending(s);
                lk.lock();
                continue;
            }
            s.cv.wait(lk);
        }
    }
    m_thread.join();
}

void TWorkerThread::RunPending(SyncState& s)
{
    std::unique_lock lk(s.m);
    if (!s.call || s.running)
        return; // already run (by WaitFor or an earlier queued call), or running further up
    const std::function<void()>* fn = s.call;
    s.running = true;
    lk.unlock();
    try {
        (*fn)();
    } catch (const std::exception& e) {
        qWarning("Main-thread hand-over threw: %s", e.what());
    } catch (...) {
        qWarning("Main-thread hand-over threw");
    }
    lk.lock();
    s.running = false;
    s.call = nullptr;
    s.done = true;
    s.cv.notify_all();
}

void TWorkerThread::Synchronize(const std::function<void()>& fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || OnSyncThread()) {
        fn();
        return;
    }
    SyncState& s = *m_sync;
    {
        std::lock_guard lk(s.m);
        s.call = &fn;
        s.done = false;
        s.cv.notify_all(); // a main thread inside WaitFor runs it from there
    }
    QObject* target = m_syncTarget ? m_syncTarget : static_cast<QObject*>(app);
    // The queued lambda keeps its own SyncState, so when WaitFor has already run the call, it
    // finds no call and returns.
    QMetaObject::invokeMethod(target, [st = m_sync] { RunPending(*st); }, Qt::QueuedConnection);
    std::unique_lock lk(s.m);
    // RunPending wakes this wait, whether it runs from the queued call or from WaitFor; done stays
    // set until the next Synchronize clears it.
    s.cv.wait(lk, [&] { return s.done; });
}

bool TWorkerThread::Sleep(int ms)
{
    std::unique_lock lk(m_sync->m);
    // A negative ms is treated as zero, so the call then only reports the flag.
    m_sync->cv.wait_for(lk, std::chrono::milliseconds(ms > 0 ? ms : 0), [this] { return Terminated(); });
    return Terminated();
}
