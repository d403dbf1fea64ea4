#include "link/TConn.h"
#include "link/TBuffer.h"
#include "link/TLinkDelivery.h"
#include <QCoreApplication>
#include <algorithm>

namespace {
using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}
} // namespace

TConn::TConn(bool silent) : m_silent(silent), m_delivery(TLinkDelivery::Shared())
{
    m_buffer = m_delivery->Open(this);
}

TConn::~TConn()
{
    Shutdown();
}

void TConn::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    Terminate();
    // Queued data goes unread; statuses still reach the listeners that are left, as a flush
    // of the queue would deliver them.
    DeliverLeftStatuses(m_delivery->Close(*m_buffer));
    m_received.Clear();
    m_status.Clear();
}

void TConn::DeliverLeftStatuses(const std::vector<TConnStatus>& statuses)
{
    if (Silent() || m_status.Empty() || !(TWorkerThread::IsMainThread() || !QCoreApplication::instance()))
        return;
    for (TConnStatus s : statuses)
        if (s != stStrobe)
            m_status.Dispatch(this, s);
}

void TConn::Terminate()
{
    m_terminated = true;
    std::shared_ptr<TLinkPoller::TSlot> slot;
    {
        std::lock_guard lk(m_startLock);
        slot = m_slot;
    }
    if (!slot)
        return;
    TLinkPoller::Detach(*slot);
    // A disconnect asked for just before, or one the link has begun and whose last read it
    // waits for, still closes the socket, as the link would have on its way out; the steps no
    // longer run, so this thread does it.
    const bool requested = m_disconnectRequest.exchange(false);
    if (m_phase == TPhase::tpAfterFinalRead) {
        m_phase = TPhase::tpConnecting;
        m_connected = false;
        PostStatus(DoDisconnect());
        PostStatus(stDisconnected);
    } else if (requested) {
        m_connecting = false;
        if (m_connected.exchange(false)) {
            PostStatus(DoDisconnect());
            PostStatus(stDisconnected);
        } else {
            DoDisconnect();
            PostStatus(stNotConnected);
            PostStatus(stDisconnected);
        }
    }
}

void TConn::WaitFor()
{
    // Terminate already waits for a step in progress.
    if (m_terminated)
        Terminate();
}

void TConn::EnsureStarted()
{
    std::lock_guard lk(m_startLock);
    if (m_slot || m_terminated)
        return;
    m_poller = TLinkPoller::Shared();
    m_slot = m_poller->Attach(this);
}

void TConn::WakeUp()
{
    std::shared_ptr<TLinkPoller::TSlot> slot;
    {
        std::lock_guard lk(m_startLock);
        slot = m_slot;
    }
    if (slot)
        TLinkPoller::Wake(*slot);
}

bool TConn::Connect()
{
    m_connecting = false;
    if (m_connected) {
        PostStatus(stAlreadyConnected);
        return false;
    }
    m_hasLastData = false;
    m_connecting = true;
    PostStatus(stConnecting);
    EnsureStarted();
    WakeUp();
    return true;
}

void TConn::Disconnect(TConnStatus status)
{
    PostStatus(status);
    m_disconnectRequest = true;
    EnsureStarted();
    WakeUp(); // the link may be waiting for bytes
}

bool TConn::Connected() const
{
    return m_connected;
}

void TConn::ClearBuffer()
{
    m_delivery->ClearData(*m_buffer);
}

void TConn::Send(const QByteArray& data, int high, int count)
{
    DoSend(data, high, count == -1 ? high + 1 : count);
}

void TConn::Send(const QByteArray& head, const QByteArray& tail)
{
    const QByteArray all = head + tail;
    Send(all, int(all.size()) - 1, -1);
}

void TConn::PostStatus(TConnStatus status)
{
    m_delivery->PostStatus(*m_buffer, status);
}

void TConn::NotifySent(const QByteArray& data, int32_t size)
{
    if (Silent() || m_sent.Empty())
        return;
    m_sent.Dispatch(this, data, size, NowDateTime(), 0xFFFFFFFFu);
}

void TConn::DoSend(const QByteArray&, int, int) {}
TConnStatus TConn::DoConnect() { return stSocketError; }
TConnStatus TConn::DoReceive(QByteArray&, int& size)
{
    size = 0;
    return stSocketError;
}
TConnStatus TConn::DoDisconnect() { return stDisconnecting; }

TLinkWait::Clock::time_point TConn::After(int ms)
{
    return Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
}

TLinkWait TConn::Pause(int ms, bool untilReadable)
{
    // Without a way to watch the transport, an empty read is retried soon.
    TLinkWait w;
    w.deadline = After(untilReadable ? std::min(ms, 10) : ms);
    return w;
}

bool TConn::Fired(uint32_t, TLinkWait&)
{
    return true;
}

void TConn::HandOver(const QByteArray& chunk, int size)
{
    ++m_sequence;
    m_delivery->PostData(*m_buffer, QByteArray(chunk.constData(), size), NowDateTime(), m_sequence);
    m_lastData = Clock::now().time_since_epoch().count();
    m_hasLastData = true;
}

bool TConn::IdleExpired() const
{
    const Clock::time_point last{Clock::duration(m_lastData.load())};
    return MsSince(last) >= m_idleTimeout;
}

int TConn::EmptyReadWait() const
{
    // The wait ends early on bytes, close or a request, so it is bounded only by the idle
    // check, and by a ceiling that keeps the link's other checks going.
    constexpr int64_t kCeiling = 1000;
    if (!m_idleCheck)
        return int(kCeiling);
    const Clock::time_point last{Clock::duration(m_lastData.load())};
    return int(std::clamp<int64_t>(m_idleTimeout - MsSince(last), 1, kCeiling));
}

// One stretch of the connection thread's loop, from where the last wait left it to the next
// wait: connecting phase, reading phase, disconnect phase, over and over.
TLinkWait TConn::Step()
{
    // A peer that sends faster than the link reads would keep one step going; the poller's
    // other links get their turn after this many chunks.
    constexpr int kReadsPerStep = 16;
    int reads = 0;
    for (;;) {
        if (Terminated())
            return TLinkWait{};
        switch (m_phase) {
        case TPhase::tpStart:
            m_lastAttempt = Clock::now();
            m_attempts = 0;
            m_sequence = 0;
            m_phase = TPhase::tpConnecting;
            break;

        case TPhase::tpConnecting:
            m_phase = TPhase::tpReading;
            if (m_connecting) {
                if (MsSince(m_lastAttempt) > m_retryInterval) {
                    PostStatus(stConnecting);
                    m_lastAttempt = Clock::now();
                    TConnStatus r = DoConnect();
                    if (r == stConnected) {
                        m_connected = true;
                        m_connecting = false;
                        m_hasLastData = false;
                    } else if (r == stConnecting) {
                        if (m_attempts == m_retries) {
                            r = stConnectTimeout;
                            m_connecting = false;
                            m_disconnectRequest = true;
                            m_attempts = 0;
                            PostStatus(stUnableToConnect);
                        } else {
                            ++m_attempts;
                        }
                    } else {
                        m_connecting = false;
                        m_disconnectRequest = true;
                        m_attempts = 0;
                        PostStatus(stUnableToConnect);
                    }
                    PostStatus(r);
                }
                return Pause(m_retryInterval, false);
            }
            break;

        case TPhase::tpReading:
            if (!m_connecting)
                m_attempts = 0;
            if (!m_connected) {
                m_phase = TPhase::tpDisconnect;
                return Pause(m_notConnectedPause, false);
            }
            if (m_disconnectRequest) {
                m_phase = TPhase::tpDisconnect;
                break;
            }
            m_phase = TPhase::tpAfterRead;
            {
                const int maxQueued = m_maxQueuedChunks;
                if (maxQueued > 0 && m_delivery->FullSoWake(*m_buffer, maxQueued)) {
                    // While the main thread is behind, the bytes wait in the socket (and TCP
                    // slows the peer) rather than in the queue, so arrival stamps stay close to
                    // handling. Taking a chunk from the queue wakes the link.
                    m_waitedForRoom = true;
                    TLinkWait w;
                    w.deadline = After(1000);
                    return w;
                }
                int size = 0;
                const TConnStatus r = DoReceive(m_rx, size);
                if (r == stConnected) {
                    if (size == 0)
                        return Pause(EmptyReadWait(), true);
                    HandOver(m_rx, size);
                    if (++reads == kReadsPerStep) {
                        TLinkWait w;
                        w.deadline = Clock::now();
                        return w;
                    }
                } else {
                    PostStatus(r);
                    m_disconnectRequest = true;
                }
            }
            break;

        case TPhase::tpAfterRead:
            m_phase = TPhase::tpDisconnect;
            if (m_waitedForRoom) {
                // The peer is evidently not silent.
                m_waitedForRoom = false;
                m_lastData = Clock::now().time_since_epoch().count();
                m_hasLastData = true;
            }
            if (!m_hasLastData) {
                m_lastData = Clock::now().time_since_epoch().count();
                m_hasLastData = true;
            }
            if (m_idleCheck && IdleExpired()) {
                PostStatus(stSocketError);
                m_disconnectRequest = true;
            }
            break;

        case TPhase::tpDisconnect:
            m_phase = TPhase::tpConnecting;
            if (m_disconnectRequest) {
                m_disconnectRequest = false;
                m_connecting = false;
                if (m_connected) {
                    int size = 0;
                    if (DoReceive(m_rx, size) == stConnected) {
                        if (size > 0) {
                            HandOver(m_rx, size);
                        } else {
                            m_phase = TPhase::tpAfterFinalRead;
                            return Pause(50, false);
                        }
                    }
                    m_phase = TPhase::tpAfterFinalRead;
                } else {
                    // A socket whose connect failed or never completed is released too, so the
                    // next Connect starts from a fresh one.
                    DoDisconnect();
                    PostStatus(stNotConnected);
                    PostStatus(stDisconnected);
                }
            }
            break;

        case TPhase::tpAfterFinalRead:
            m_phase = TPhase::tpConnecting;
            m_connected = false;
            PostStatus(DoDisconnect());
            PostStatus(stDisconnected);
            break;
        }
    }
}
