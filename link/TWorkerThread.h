#pragma once
// A worker thread that hands work to the main thread and waits for it (Synchronize).
// WaitFor, called on the main thread, runs the worker's pending hand-over itself, so the
// main thread can end a worker that is waiting for it without a deadlock.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QObject;
class QThread;

class TWorkerThread {
public:
    // syncTarget: the hand-overs go to the thread this object lives on (its event loop runs
    // them) instead of the application's main thread. It must outlive the worker.
    explicit TWorkerThread(QObject* syncTarget = nullptr);
    virtual ~TWorkerThread();
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    // Ends the thread at its next check; wakes it from Sleep.
    void Terminate();
    bool Terminated() const { return m_terminated.load(); }
    // Blocks until the thread has ended. Safe to call more than once, and for a thread that
    // never started.
    void WaitFor();
    bool Started() const { return m_started.load(); }

    // True on the thread that runs the application's event loop.
    static bool IsMainThread();
    // True on the thread that runs this worker's hand-overs.
    bool OnSyncThread() const;

protected:
    // Derived classes call Start at the end of their construction, once Execute can run, and
    // Terminate + WaitFor at the start of their destruction.
    void Start();
    virtual void Execute() = 0;
    // Called by Terminate (on the terminating thread) so a thread blocked elsewhere can wake.
    virtual void WakeUp() {}

    // Runs fn on the sync thread (the main thread unless a target was given) and waits until
    // it has run. Directly when already there, or when there is no application object.
    void Synchronize(const std::function<void()>& fn);
    // Sleeps up to ms; returns true at once when the thread is terminated.
    bool Sleep(int ms);

private:
    struct SyncState;
    static void RunPending(SyncState& s);

    std::shared_ptr<SyncState> m_sync;
    QObject* m_syncTarget = nullptr;
    QThread* m_syncThread = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_started{false};
};
