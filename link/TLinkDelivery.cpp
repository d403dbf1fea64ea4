#include "link/TLinkDelivery.h"
#include "link/TConn.h"
#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>

namespace {
// A turn of the main thread's event loop hands over at most this long, so timers and
// painting keep their pace under a flood of messages.
constexpr auto kTurnBudget = std::chrono::milliseconds(20);

thread_local int t_batchDepth = 0;
thread_local std::shared_ptr<TLinkDelivery> t_batchWake; // to wake when the batch ends
} // namespace

TLinkDelivery::TBatch::TBatch()
{
    ++t_batchDepth;
}

TLinkDelivery::TBatch::~TBatch()
{
    if (--t_batchDepth > 0 || !t_batchWake)
        return;
    const std::shared_ptr<TLinkDelivery> d = std::move(t_batchWake);
    std::unique_lock lk(d->m_lock);
    d->Schedule(lk);
}

std::shared_ptr<TLinkDelivery> TLinkDelivery::Shared()
{
    static std::mutex lock;
    static std::weak_ptr<TLinkDelivery> shared;
    std::lock_guard lk(lock);
    std::shared_ptr<TLinkDelivery> d = shared.lock();
    if (!d) {
        d = std::make_shared<TLinkDelivery>(TKey{});
        shared = d;
    }
    return d;
}

std::shared_ptr<TBuffer> TLinkDelivery::Open(TConn* owner)
{
    auto b = std::make_shared<TBuffer>();
    b->m_owner = owner;
    return b;
}

std::vector<TConnStatus> TLinkDelivery::Close(TBuffer& b)
{
    std::vector<TConnStatus> statuses;
    std::lock_guard lk(m_lock);
    b.m_owner = nullptr;
    for (const TBuffer::TMessage& m : b.m_queue)
        if (!m.isData)
            statuses.push_back(m.status);
    m_queued -= b.m_queue.size();
    b.m_queue.clear();
    b.m_queuedData = 0;
    b.m_waitingForRoom = false;
    return statuses; // the buffer may stay in the round until a drain passes it
}

void TLinkDelivery::PostData(TBuffer& b, QByteArray chunk, TDateTime arrival, uint32_t pid)
{
    std::unique_lock lk(m_lock);
    if (!b.m_owner)
        return;
    b.m_queue.push_back(TBuffer::TMessage{std::move(chunk), arrival, pid, stUnknown, true});
    ++b.m_queuedData;
    ++m_queued;
    if (!b.m_ready && !b.m_busy) {
        b.m_ready = true;
        m_round.push_back(b.shared_from_this());
    }
    Schedule(lk);
}

void TLinkDelivery::PostStatus(TBuffer& b, TConnStatus status)
{
    std::unique_lock lk(m_lock);
    if (!b.m_owner)
        return;
    b.m_queue.push_back(TBuffer::TMessage{QByteArray(), 0.0, 0, status, false});
    ++m_queued;
    if (!b.m_ready && !b.m_busy) {
        b.m_ready = true;
        m_round.push_back(b.shared_from_this());
    }
    Schedule(lk);
}

void TLinkDelivery::ClearData(TBuffer& b)
{
    std::lock_guard lk(m_lock);
    const size_t before = b.m_queue.size();
    std::erase_if(b.m_queue, [](const TBuffer::TMessage& m) { return m.isData; });
    m_queued -= before - b.m_queue.size();
    b.m_queuedData = 0;
    if (b.m_waitingForRoom && b.m_owner) {
        b.m_waitingForRoom = false;
        b.m_owner->WakeUp();
    }
}

int TLinkDelivery::PendingData(const TBuffer& b)
{
    std::lock_guard lk(m_lock);
    return b.m_queuedData;
}

bool TLinkDelivery::FullSoWake(TBuffer& b, int max)
{
    std::lock_guard lk(m_lock);
    b.m_waitingForRoom = b.m_queuedData >= max;
    return b.m_waitingForRoom;
}

// Called with the lock held; releases it.
void TLinkDelivery::Schedule(std::unique_lock<std::mutex>& lk)
{
    if (m_scheduled)
        return;
    if (t_batchDepth > 0) {
        t_batchWake = shared_from_this();
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        // Nothing runs an event loop: handled at once on the posting thread.
        lk.unlock();
        Drain();
        return;
    }
    m_scheduled = true;
    lk.unlock();
    QMetaObject::invokeMethod(app, [w = weak_from_this()] {
        if (auto d = w.lock())
            d->Drain();
    }, Qt::QueuedConnection);
}

void TLinkDelivery::Drain()
{
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lk(m_lock);
    m_scheduled = false;
    // What is queued when the turn begins; later messages wait for the next turn.
    size_t budget = m_queued;
    while (budget > 0 && !m_round.empty()) {
        std::shared_ptr<TBuffer> b = std::move(m_round.front());
        m_round.pop_front();
        b->m_ready = false;
        // Busy: handled further up this stack (a handler running an event loop); its next
        // message waits until that one is done.
        if (!b->m_owner || b->m_busy || b->m_queue.empty())
            continue;
        TBuffer::TMessage m = std::move(b->m_queue.front());
        b->m_queue.pop_front();
        --m_queued;
        --budget;
        TConn* conn = b->m_owner;
        if (m.isData) {
            --b->m_queuedData;
            if (b->m_waitingForRoom) {
                b->m_waitingForRoom = false;
                conn->WakeUp();
            }
        }
        b->m_busy = true;
        lk.unlock();
        Deliver(conn, m);
        lk.lock();
        b->m_busy = false;
        if (b->m_owner && !b->m_queue.empty() && !b->m_ready) {
            b->m_ready = true;
            m_round.push_back(std::move(b));
        }
        if (std::chrono::steady_clock::now() - start > kTurnBudget)
            break;
    }
    if (!m_round.empty())
        Schedule(lk);
}

void TLinkDelivery::Deliver(TConn* conn, const TBuffer::TMessage& m)
{
    if (conn->Silent())
        return;
    if (m.isData) {
        if (!conn->m_received.Empty())
            conn->m_received.Dispatch(conn, m.data, int32_t(m.data.size()), m.arrival, m.pid);
    } else if (m.status != stStrobe && !conn->m_status.Empty()) {
        conn->m_status.Dispatch(conn, m.status);
    }
}
