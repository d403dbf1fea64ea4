#include "link/TLinkPoller.h"
#include "link/TLinkDelivery.h"
#include "link/TWakeEvent.h"
#include <algorithm>
#include <cerrno>
#include <queue>
#include <sys/epoll.h>

namespace {
// Two threads: one connection whose step blocks (a slow name lookup) leaves the other half of
// the links served, and the work of a few thousand links fits in them with room to spare.
constexpr int kThreads = 2;
constexpr int kMaxEvents = 256;
// After a pass that found sockets ready, the next one starts no sooner than this after it: the
// links that become ready meanwhile are read in one pass and reach the main thread in one
// batch. Without it, a busy station wakes this thread and the main thread once or twice per
// chunk, and each wake costs more the busier the cores are. A chunk waits at most this long in
// its socket (the connection thread of old polled every 10 ms); an idle link is read at once.
constexpr auto kPassGap = std::chrono::milliseconds(1);
} // namespace

struct TLinkPoller::TSlot {
    TThread* thread = nullptr;
    TLinkTask* task = nullptr;
    uint64_t id = 0;
    // Guarded by the thread's lock.
    bool alive = true;
    bool running = false;
    bool woken = false;
    uint64_t stamp = 0;       // identifies the current wait's timer entry
    TLinkWait wait;
    int registeredFd = -1;
    uint64_t registeredToken = 0;
    uint32_t registeredEvents = 0;
};

class TLinkPoller::TThread {
public:
    TThread() : m_epoll(::epoll_create1(EPOLL_CLOEXEC))
    {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = 0; // slot ids start at 1
        ::epoll_ctl(m_epoll.Get(), EPOLL_CTL_ADD, m_wake.Handle(), &ev);
        m_thread = std::thread([this] { Run(); });
    }

    ~TThread()
    {
        {
            std::lock_guard lk(m_lock);
            m_stop = true;
        }
        m_wake.Signal();
        m_thread.join();
    }

    std::shared_ptr<TSlot> Attach(TLinkTask* task)
    {
        auto slot = std::make_shared<TSlot>();
        slot->thread = this;
        slot->task = task;
        {
            std::lock_guard lk(m_lock);
            slot->id = ++m_lastId;
            m_slots.emplace(slot->id, slot);
            slot->woken = true;
            m_woken.push_back(slot);
        }
        m_wake.Signal();
        return slot;
    }

    void Wake(TSlot& slot)
    {
        bool signal = false;
        {
            std::lock_guard lk(m_lock);
            if (!slot.alive || slot.woken)
                return;
            slot.woken = true;
            signal = m_woken.empty();
            m_woken.push_back(m_slots[slot.id]);
        }
        if (signal)
            m_wake.Signal();
    }

    void Detach(TSlot& slot)
    {
        std::unique_lock lk(m_lock);
        slot.alive = false;
        m_idle.wait(lk, [&] { return !slot.running; });
        // The socket is still open here (its owner closes it after this), so the registration
        // removed is this slot's own.
        if (slot.registeredFd >= 0)
            ::epoll_ctl(m_epoll.Get(), EPOLL_CTL_DEL, slot.registeredFd, nullptr);
        slot.registeredFd = -1;
        m_slots.erase(slot.id);
    }

    size_t Load()
    {
        std::lock_guard lk(m_lock);
        return m_slots.size();
    }

private:
    struct TTimer {
        TLinkWait::Clock::time_point at;
        uint64_t id;
        uint64_t stamp;
        bool operator>(const TTimer& o) const { return at > o.at; }
    };

    void Run()
    {
        std::vector<epoll_event> events(kMaxEvents);
        std::vector<std::pair<std::shared_ptr<TSlot>, uint32_t>> fired;
        std::vector<std::shared_ptr<TSlot>> due;
        TLinkWait::Clock::time_point nextPass{};
        for (;;) {
            std::this_thread::sleep_until(nextPass);
            int timeout = -1;
            {
                std::lock_guard lk(m_lock);
                if (m_stop)
                    return;
                // Waits that ended early leave their timer behind; they must not wake the
                // thread.
                while (!m_timers.empty() && Stale(m_timers.top()))
                    m_timers.pop();
                if (!m_woken.empty())
                    timeout = 0;
                else if (!m_timers.empty()) {
                    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_timers.top().at - TLinkWait::Clock::now()).count();
                    timeout = int(std::clamp<int64_t>(left, 0, 60000));
                }
            }
            const int n = ::epoll_wait(m_epoll.Get(), events.data(), kMaxEvents, timeout);
            if (n < 0 && errno != EINTR)
                return;
            fired.clear();
            due.clear();
            const auto passStart = TLinkWait::Clock::now();
            {
                std::lock_guard lk(m_lock);
                for (int i = 0; i < n; ++i) {
                    if (events[size_t(i)].data.u64 == 0) {
                        m_wake.Drain();
                        continue;
                    }
                    const auto it = m_slots.find(events[size_t(i)].data.u64);
                    if (it != m_slots.end() && it->second->alive)
                        fired.emplace_back(it->second, uint32_t(events[size_t(i)].events));
                }
                for (auto& s : m_woken) {
                    s->woken = false;
                    due.push_back(std::move(s));
                }
                m_woken.clear();
                const auto now = TLinkWait::Clock::now();
                while (!m_timers.empty() && m_timers.top().at <= now) {
                    const TTimer t = m_timers.top();
                    m_timers.pop();
                    if (!Stale(t))
                        due.push_back(m_slots.find(t.id)->second);
                }
            }
            nextPass = fired.empty() ? TLinkWait::Clock::time_point{} : passStart + kPassGap;
            TLinkDelivery::TBatch batch;
            for (auto& [slot, revents] : fired)
                OnFired(*slot, revents);
            for (auto& slot : due)
                RunStep(*slot);
        }
    }

    // Called with the lock held.
    bool Stale(const TTimer& t) const
    {
        const auto it = m_slots.find(t.id);
        return it == m_slots.end() || it->second->stamp != t.stamp;
    }

    // Marks the slot running; false when it is gone.
    bool Begin(TSlot& slot)
    {
        std::lock_guard lk(m_lock);
        if (!slot.alive)
            return false;
        slot.running = true;
        return true;
    }

    void OnFired(TSlot& slot, uint32_t revents)
    {
        if (!Begin(slot))
            return;
        TLinkWait wait;
        {
            std::lock_guard lk(m_lock);
            wait = slot.wait;
        }
        const bool end = slot.task->Fired(revents, wait);
        if (end) {
            Finish(slot, nullptr, false);
            RunStep(slot);
        } else {
            Finish(slot, &wait, false);
        }
    }

    void RunStep(TSlot& slot)
    {
        if (!Begin(slot))
            return;
        const TLinkWait wait = slot.task->Step();
        Finish(slot, &wait, true);
    }

    // Ends a run; with wait, makes it the slot's current wait (a new one after a step, the
    // same one with another watch after an event).
    void Finish(TSlot& slot, const TLinkWait* wait, bool newWait)
    {
        std::lock_guard lk(m_lock);
        slot.running = false;
        m_idle.notify_all();
        if (!slot.alive || !wait)
            return;
        slot.wait = *wait;
        Watch(slot);
        if (newWait) {
            ++slot.stamp;
            if (wait->deadline != TLinkWait::Clock::time_point::max())
                m_timers.push(TTimer{wait->deadline, slot.id, slot.stamp});
        }
    }

    void Watch(TSlot& slot)
    {
        const TLinkWait& w = slot.wait;
        const int epfd = m_epoll.Get();
        if (slot.registeredFd >= 0 && (w.fd != slot.registeredFd || w.fdToken != slot.registeredToken || w.events == 0)) {
            // A socket closed since it was registered has left the set by itself already.
            ::epoll_ctl(epfd, EPOLL_CTL_DEL, slot.registeredFd, nullptr);
            slot.registeredFd = -1;
        }
        if (w.fd < 0 || w.events == 0)
            return;
        epoll_event ev{};
        ev.events = w.events;
        ev.data.u64 = slot.id;
        if (slot.registeredFd < 0) {
            if (::epoll_ctl(epfd, EPOLL_CTL_ADD, w.fd, &ev) == 0) {
                slot.registeredFd = w.fd;
                slot.registeredToken = w.fdToken;
                slot.registeredEvents = w.events;
            }
        } else if (slot.registeredEvents != w.events) {
            if (::epoll_ctl(epfd, EPOLL_CTL_MOD, w.fd, &ev) == 0)
                slot.registeredEvents = w.events;
        }
    }

    TFd m_epoll;
    TWakeEvent m_wake;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_idle; // a step ended
    bool m_stop = false;
    uint64_t m_lastId = 0;
    std::unordered_map<uint64_t, std::shared_ptr<TSlot>> m_slots;
    std::vector<std::shared_ptr<TSlot>> m_woken;
    std::priority_queue<TTimer, std::vector<TTimer>, std::greater<>> m_timers;
};

std::shared_ptr<TLinkPoller> TLinkPoller::Shared()
{
    static std::mutex lock;
    static std::weak_ptr<TLinkPoller> shared;
    std::lock_guard lk(lock);
    std::shared_ptr<TLinkPoller> p = shared.lock();
    if (!p) {
        p = std::make_shared<TLinkPoller>(TKey{});
        shared = p;
    }
    return p;
}

TLinkPoller::TLinkPoller(TKey)
{
    for (int i = 0; i < kThreads; ++i)
        m_threads.push_back(std::make_unique<TThread>());
}

TLinkPoller::~TLinkPoller() = default;

std::shared_ptr<TLinkPoller::TSlot> TLinkPoller::Attach(TLinkTask* task)
{
    TThread* least = nullptr;
    {
        std::lock_guard lk(m_lock);
        size_t best = SIZE_MAX;
        // The least loaded thread, so links spread evenly as they come and go.
        for (size_t i = 0; i < m_threads.size(); ++i) {
            TThread* t = m_threads[(m_next + i) % m_threads.size()].get();
            const size_t load = t->Load();
            if (load < best) {
                best = load;
                least = t;
            }
        }
        m_next = (m_next + 1) % m_threads.size();
    }
    return least->Attach(task);
}

void TLinkPoller::Wake(TSlot& slot)
{
    slot.thread->Wake(slot);
}

void TLinkPoller::Detach(TSlot& slot)
{
    slot.thread->Detach(slot);
}
