#include "link/TConn.h"
#include "link/TBuffer.h"
#include <algorithm>
#include <cstring>

namespace {
using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}
} // namespace

TConn::TConn(bool silent) : m_silent(silent)
{
    m_buffer = std::make_unique<TBuffer>(this);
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
    // The delivery thread goes first: while the main thread waits for it here, it still runs
    // the hand-over that thread may be waiting on.
    m_buffer->Terminate();
    m_buffer->RequestClear();
    m_buffer->WaitFor();
    m_received.Clear();
    m_status.Clear();
    Terminate();
    WaitFor();
    // Freed only now: the connection thread may post into the queue until it has ended.
    m_buffer.reset();
}

void TConn::EnsureStarted()
{
    std::call_once(m_startOnce, [this] { Start(); });
}

void TConn::WakeUp() {}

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
    return true;
}

void TConn::Disconnect(TConnStatus status)
{
    PostStatus(status);
    m_disconnectRequest = true;
    EnsureStarted();
    WakeUp(); // the thread may be waiting for bytes
}

bool TConn::Connected() const
{
    return m_connected;
}

void TConn::ClearBuffer()
{
    if (!m_buffer)
        return;
    m_buffer->RequestClear();
    m_buffer->PostStatus(stStrobe);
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
    if (m_buffer)
        m_buffer->PostStatus(status);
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

void TConn::Pause(int ms, bool untilReadable)
{
    // Without a way to watch the transport, an empty read is retried soon.
    Sleep(untilReadable ? std::min(ms, 10) : ms);
}

void TConn::HandOver(const QByteArray& chunk, int size)
{
    ++m_sequence;
    QByteArray msg(size + TBuffer::TrailerSize, Qt::Uninitialized);
    std::memcpy(msg.data(), chunk.constData(), size_t(size));
    const double arrival = NowDateTime();
    std::memcpy(msg.data() + size, &arrival, sizeof arrival);
    for (int i = 0; i < 4; ++i)
        msg[size + 8 + i] = char((m_sequence >> (8 * i)) & 0xFF);
    m_buffer->PostData(std::move(msg));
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
    // check, and by a ceiling that keeps the thread's other checks going.
    constexpr int64_t kCeiling = 1000;
    if (!m_idleCheck)
        return int(kCeiling);
    const Clock::time_point last{Clock::duration(m_lastData.load())};
    return int(std::clamp<int64_t>(m_idleTimeout - MsSince(last), 1, kCeiling));
}

void TConn::Execute()
{
    Clock::time_point lastAttempt = Clock::now();
    int attempts = 0;
    m_sequence = 0;
    while (!Terminated()) {
        // Connecting phase.
        if (m_connecting) {
            if (MsSince(lastAttempt) > m_retryInterval) {
                PostStatus(stConnecting);
                lastAttempt = Clock::now();
                TConnStatus r = DoConnect();
                if (r == stConnected) {
                    m_connected = true;
                    m_connecting = false;
                    m_hasLastData = false;
                } else if (r == stConnecting) {
                    if (attempts == m_retries) {
                        r = stConnectTimeout;
                        m_connecting = false;
                        m_disconnectRequest = true;
                        attempts = 0;
                        PostStatus(stUnableToConnect);
                    } else {
                        ++attempts;
                    }
                } else {
                    m_connecting = false;
                    m_disconnectRequest = true;
                    attempts = 0;
                    PostStatus(stUnableToConnect);
                }
                PostStatus(r);
            }
            Pause(m_retryInterval, false);
        }
        if (!m_connecting)
            attempts = 0;
        if (Terminated())
            break;

        // Reading phase.
        if (!m_connected) {
            Pause(m_notConnectedPause, false);
        } else if (!m_disconnectRequest) {
            const int maxQueued = m_maxQueuedChunks;
            if (maxQueued > 0 && m_buffer->PendingData() >= maxQueued) {
                // While the main thread is behind, the bytes wait in the socket (and TCP slows
                // the peer) rather than in the queue, so arrival stamps stay close to handling.
                // The peer is evidently not silent.
                m_buffer->WaitBelow(maxQueued, 10);
                m_lastData = Clock::now().time_since_epoch().count();
                m_hasLastData = true;
            } else {
                int size = 0;
                const TConnStatus r = DoReceive(m_rx, size);
                if (r == stConnected) {
                    if (size > 0)
                        HandOver(m_rx, size);
                    else
                        Pause(EmptyReadWait(), true);
                } else {
                    PostStatus(r);
                    m_disconnectRequest = true;
                }
            }
            if (!m_hasLastData) {
                m_lastData = Clock::now().time_since_epoch().count();
                m_hasLastData = true;
            }
            if (m_idleCheck && IdleExpired()) {
                PostStatus(stSocketError);
                m_disconnectRequest = true;
            }
        }

        // Disconnect phase.
        if (m_disconnectRequest) {
            m_disconnectRequest = false;
            m_connecting = false;
            if (m_connected) {
                int size = 0;
                if (DoReceive(m_rx, size) == stConnected) {
                    if (size > 0)
                        HandOver(m_rx, size);
                    else
                        Pause(50, false);
                }
                m_connected = false;
                PostStatus(DoDisconnect());
                PostStatus(stDisconnected);
            } else {
                // A socket whose connect failed or never completed is released too, so the
                // next Connect starts from a fresh one.
                DoDisconnect();
                PostStatus(stNotConnected);
                PostStatus(stDisconnected);
            }
        }
    }
}
