/*
 * Runs a worker loop for one connection that takes data and status messages from a locked FIFO and
 * hands each to the owner's listeners through Synchronize. Producers on any thread post messages
 * and signal m_wake. Each data message taken signals m_taken, which releases callers of WaitBelow.
 * RequestClear makes the loop drop the queued data while still delivering the queued statuses.
 */
#include "link/TBuffer.h"
#include "link/TConn.h"
#include <cstring>

namespace {
// Capacity step by which m_pending grows when it is full.
constexpr size_t kPendingStep = 1024;
}

TBuffer::TBuffer(TConn* owner) : m_owner(owner)
{
    m_pending.reserve(kPendingStep);
    Start();
}

TBuffer::~TBuffer()
{
    Terminate();
    WaitFor();
}

void TBuffer::PostData(QByteArray chunkWithTrailer)
{
    std::lock_guard lk(m_lock);
    // The chunk ends in a trailer that DeliverData strips: an arrival double, then a 4-byte pid.
    m_queue.push_back(Message{std::move(chunkWithTrailer), stUnknown, true});
    ++m_queuedData;
    m_wake.notify_one();
}

void TBuffer::PostStatus(TConnStatus status)
{
    std::lock_guard lk(m_lock);
    m_queue.push_back(Message{QByteArray(), status, false});
    m_wake.notify_one();
}

void TBuffer::RequestClear()
{
    std::lock_guard lk(m_lock);
    m_clear = true;
    m_wake.notify_one();
}

int TBuffer::PendingData() const
{
    std::lock_guard lk(m_lock);
    return m_queuedData;
}

void TBuffer::WaitBelow(int n, int ms)
{
    std::unique_lock lk(m_lock);
    // This also returns on timeout or termination, so callers cannot tell these cases from room
    // being freed.
    m_taken.wait_for(lk, std::chrono::milliseconds(ms), [&] { return m_queuedData < n || Terminated(); });
}

void TBuffer::WakeUp()
{
    std::lock_guard lk(m_lock);
    m_wake.notify_all();
    m_taken.notify_all();
}

bool TBuffer::Take(Message& m)
{
    std::lock_guard lk(m_lock);
    if (m_queue.empty())
        return false;
    m = std::move(m_queue.front());
    m_queue.pop_front();
    // m_queuedData counts only data messages, so statuses never hold back WaitBelow.
    if (m.isData) {
        --m_queuedData;
        m_taken.notify_all();
    }
    return true;
}

void TBuffer::Execute()
{
    while (!Terminated()) {
        bool clear;
        {
            std::lock_guard lk(m_lock);
            clear = m_clear;
        }
        // A clear is honoured before the next take, so no data queued before it gets delivered.
        if (clear) {
            Flush();
            std::lock_guard lk(m_lock);
            m_clear = false;
        }
        Message m;
        if (Take(m)) {
            if (m.isData) {
                DeliverData(m.data);
            } else {
                if (m_pending.size() == m_pending.capacity())
                    m_pending.reserve(m_pending.capacity() + kPendingStep);
                m_pending.push_back(m.status);
                DeliverStatuses();
            }
        }
        std::unique_lock lk(m_lock);
        // The predicate keeps the loop from sleeping when messages arrived between Take and the
        // wait.
        m_wake.wait(lk, [&] { return !m_queue.empty() || m_clear || Terminated(); });
    }
    // After termination, a pending clear still runs Flush so its statuses are delivered.
    bool clear;
    {
        std::lock_guard lk(m_lock);
        clear = m_clear;
    }
    if (clear)
        Flush();
}

void TBuffer::Flush()
{
    std::deque<Message> all;
    {
        std::lock_guard lk(m_lock);
        all.swap(m_queue);
        // All data was dropped, so the count resets to 0 and waiters are released.
        m_queuedData = 0;
        m_taken.notify_all();
    }
    for (const Message& m : all) {
        if (m.isData)
            continue; // dropped unread
        if (m_pending.size() == m_pending.capacity())
            m_pending.reserve(m_pending.capacity() + kPendingStep);
        m_pending.push_back(m.status);
    }
    DeliverStatuses();
}

void TBuffer::DeliverData(const QByteArray& msg)
{
    // With a 12-byte trailer, a 100-byte message carries 88 bytes of data. A message shorter than
    // the trailer is discarded.
    const int32_t size = int32_t(msg.size()) - TrailerSize;
    if (size < 0)
        return;
    double arrival = 0.0;
    uint32_t pid = 0;
    const auto* trailer = reinterpret_cast<const uint8_t*>(msg.constData()) + size;
    std::memcpy(&arrival, trailer, sizeof arrival);
    // The pid is little-endian: trailer bytes 01 00 00 00 give 1.
    for (int i = 0; i < 4; ++i)
        pid |= uint32_t(trailer[8 + i]) << (8 * i);
    TConn* conn = m_owner;
    Synchronize([conn, &msg, size, arrival, pid] {
        if (conn->Silent() || conn->m_received.Empty())
            return;
        conn->m_received.Dispatch(conn, msg, size, arrival, pid);
    });
}

void TBuffer::DeliverStatuses()
{
    if (m_pending.empty())
        return;
    TConn* conn = m_owner;
    Synchronize([this, conn] {
        if (conn->Silent() || conn->m_status.Empty())
            return;
        for (TConnStatus s : m_pending) {
            // stStrobe entries are never passed to listeners.
            if (s != stStrobe)
                conn->m_status.Dispatch(conn, s);
        }
    });
    // m_pending is emptied only after the dispatch call returns.
    m_pending.clear();
}
