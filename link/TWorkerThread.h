#pragma once
// A worker thread that hands work to the main thread and waits for it (Synchronize).
// WaitFor, called on the main thread, runs the worker's pending hand-over itself, so the
// main thread can end a worker that is waiting for it without a deadlock.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class TWorkerThread {
public:
    TWorkerThread();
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

protected:
    // Derived classes call Start at the end of their construction, once Execute can run, and
    // Terminate + WaitFor at the start of their destruction.
    void Start();
    virtual void Execute() = 0;
    // Called by Terminate (on the terminating thread) so a thread blocked elsewhere can wake.
    virtual void WakeUp() {}

    // Runs fn on the main thread and waits until it has run. Directly when already there, or
    // when there is no application object to hand it to.
    void Synchronize(const std::function<void()>& fn);
    // Sleeps up to ms; returns true at once when the thread is terminated.
    bool Sleep(int ms);

private:
    struct SyncState;
    static void RunPending(SyncState& s);

    std::shared_ptr<SyncState> m_sync;
    std::thread m_thread;
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_started{false};
};
