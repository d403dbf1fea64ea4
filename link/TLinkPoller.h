#pragma once
// A small pool of threads that serves the waits of every connection with epoll, so a station
// with thousands of receivers needs a handful of threads, not two per receiver.
// A connection runs as steps: each step does the work of the connection thread up to its next
// wait and says what ends that wait (a deadline, and optionally a socket becoming readable,
// writable or closed). Wake ends a wait at once. Steps of one connection never overlap.
#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

// What ends a wait.
struct TLinkWait {
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline = Clock::time_point::max();
    int fd = -1;           // watched socket, -1 for none
    uint64_t fdToken = 0;  // changes whenever the socket behind fd is replaced
    uint32_t events = 0;   // EPOLLIN / EPOLLOUT / EPOLLRDHUP
};

class TLinkTask {
public:
    virtual ~TLinkTask() = default;
    // Runs up to the next wait and describes it.
    virtual TLinkWait Step() = 0;
    // The watched socket reported revents. True ends the wait (Step follows); false keeps it,
    // with fd and events of wait updated by the task as needed.
    virtual bool Fired(uint32_t revents, TLinkWait& wait) = 0;
};

class TLinkPoller {
public:
    struct TSlot;
    class TThread;

    // The pool every connection shares; it ends when the last connection is gone.
    static std::shared_ptr<TLinkPoller> Shared();
    ~TLinkPoller();
    TLinkPoller(const TLinkPoller&) = delete;
    TLinkPoller& operator=(const TLinkPoller&) = delete;

    // Registers task and runs its first step soon. The slot stays valid while held.
    std::shared_ptr<TSlot> Attach(TLinkTask* task);
    // Ends the current wait of the slot; any thread.
    static void Wake(TSlot& slot);
    // No step of the slot runs after this returns; waits for one in progress. Not on a poller
    // thread.
    static void Detach(TSlot& slot);

    int ThreadCount() const { return int(m_threads.size()); }

    struct TKey {}; // only Shared makes one
    explicit TLinkPoller(TKey);

private:
    std::vector<std::unique_ptr<TThread>> m_threads;
    std::mutex m_lock;
    size_t m_next = 0;
};
