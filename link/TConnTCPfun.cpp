#include "link/TConnTCPfun.h"
#include <QCoreApplication>
#include <QMetaObject>
#include <sys/epoll.h>

namespace {
constexpr int kSocketBuffer = 16384;
}

// Lets a queued notification find out whether its connection still exists.
struct TConnTCPfun::TNotifyTarget {
    std::mutex lock;
    TConnTCPfun* conn = nullptr;
};

TConnTCPfun::TConnTCPfun(bool silent)
    : TAConnTCP(silent), m_notify(std::make_shared<TNotifyTarget>())
{
    m_notify->conn = this;
}

TConnTCPfun::~TConnTCPfun()
{
    {
        std::lock_guard lk(m_notify->lock);
        m_notify->conn = nullptr;
    }
    Shutdown();
}

void TConnTCPfun::SetParams(const QList<QByteArray>& params)
{
    if (params.size() > 0)
        SetHost(QString::fromLatin1(params[0]));
    if (params.size() > 1) {
        bool ok = false;
        const int port = params[1].trimmed().toInt(&ok);
        SetPort(ok ? port : 0);
    }
}

void TConnTCPfun::SetHost(const QString& host)
{
    if (host != Host())
        StoreHost(host);
}

void TConnTCPfun::SetPort(int port)
{
    if (port != Port())
        StorePort(port);
}

bool TConnTCPfun::Connect()
{
    // Parameters are checked before the connecting flag is raised, so the thread can never
    // start an attempt with them.
    if (!m_connected && (Host().trimmed().isEmpty() || Port() == 0)) {
        m_connecting = false;
        PostStatus(stInvalidConnectionParams);
        return false;
    }
    return TConn::Connect();
}

void TConnTCPfun::Disconnect(TConnStatus)
{
    if (!m_connected)
        PostStatus(stNotConnected);
    TConn::Disconnect(stDisconnecting);
}

bool TConnTCPfun::CreateSocket()
{
    std::lock_guard lk(m_sockLock);
    if (!m_socket.Open(kSocketBuffer))
        return false;
    ++m_generation;
    m_closeSeen = false;
    m_connectReported = false;
    return true;
}

void TConnTCPfun::DoSend(const QByteArray& data, int high, int count)
{
    if (!m_connected || high == -1 || count == 0)
        return;
    NotifySent(data, high + 1);
    const int n = qBound(0, qMin(high + 1, count), int(data.size()));
    bool ok;
    {
        std::lock_guard lk(m_sockLock);
        // A frame written only in part would desynchronise the receiver, so the write is
        // completed or the link is given up.
        ok = m_socket.WriteAll(data.constData(), n, m_sendTimeout);
    }
    if (!ok)
        Disconnect(stDisconnected);
}

TConnStatus TConnTCPfun::DoConnect()
{
    if (!m_socket.IsOpen() && !CreateSocket())
        return stSocketError;
    // Connected already, but the main thread has not handled the notification yet: a second
    // connect would fail a link that works. Report it from here; the notification then stays
    // silent.
    if (m_socket.ConnectState() == TTcpSocket::TConnectState::csEstablished) {
        std::lock_guard lk(m_sockLock);
        if (m_connectReported)
            return stSocketError;
        m_connectReported = true;
        return stConnected;
    }
    const int port = Port();
    if (port <= 0 || port > 65535)
        return stSocketError;
    std::lock_guard lk(m_sockLock);
    return m_socket.StartConnect(Host(), uint16_t(port)) ? stConnecting : stSocketError;
}

TConnStatus TConnTCPfun::DoReceive(QByteArray& data, int& size)
{
    size = 0;
    if (!m_socket.IsOpen() && !CreateSocket())
        return stSocketError;
    const int avail = m_socket.Available();
    if (avail < 0)
        return stSocketError;
    if (avail == 0)
        return stConnected;
    if (data.size() < avail)
        data.resize(avail);
    const int n = m_socket.Read(data.data(), avail);
    if (n < 0)
        return stSocketError;
    size = n;
    return stConnected;
}

TConnStatus TConnTCPfun::DoDisconnect()
{
    std::lock_guard lk(m_sockLock);
    if (!m_socket.IsOpen())
        return stDisconnecting;
    ++m_generation;
    return m_socket.Close() ? stDisconnecting : stSocketError;
}

TLinkWait TConnTCPfun::Pause(int ms, bool untilReadable)
{
    TLinkWait w;
    w.deadline = After(ms);
    m_untilReadable = untilReadable;
    WatchSocket(w);
    return w;
}

void TConnTCPfun::WatchSocket(TLinkWait& w) const
{
    w.fd = -1;
    w.events = 0;
    if (!m_socket.IsOpen())
        return;
    w.fd = m_socket.Handle();
    w.fdToken = m_generation;
    const auto state = m_socket.ConnectState();
    if (state == TTcpSocket::TConnectState::csPending)
        w.events = EPOLLOUT;
    else if (state == TTcpSocket::TConnectState::csEstablished && !m_closeSeen)
        w.events = uint32_t(EPOLLRDHUP) | (m_untilReadable ? uint32_t(EPOLLIN) : 0u);
}

bool TConnTCPfun::Fired(uint32_t revents, TLinkWait& wait)
{
    const auto state = m_socket.ConnectState();
    if (state == TTcpSocket::TConnectState::csPending) {
        // A completion with an error is ignored; the next attempt reports it.
        if (m_socket.CheckConnect(0) == TTcpSocket::TConnectState::csEstablished)
            QueueNotification(true);
        WatchSocket(wait);
        return false;
    }
    if (state != TTcpSocket::TConnectState::csEstablished) {
        WatchSocket(wait);
        return false;
    }
    if (!(revents & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)))
        return m_untilReadable; // bytes to read
    if (m_socket.Available() > 0) {
        if (m_untilReadable)
            return true;
        // Left for the reading phase; the close is seen once they are read.
        wait.fd = -1;
        wait.events = 0;
        return false;
    }
    if (m_socket.PeerClosed()) {
        m_closeSeen = true;
        QueueNotification(false);
        if (m_untilReadable)
            return true;
        WatchSocket(wait);
        return false;
    }
    // A hang-up the socket does not confirm: not watched again for this wait, which would
    // only report it over and over.
    wait.fd = -1;
    wait.events = 0;
    return false;
}

void TConnTCPfun::QueueNotification(bool connected)
{
    uint64_t generation;
    {
        std::lock_guard lk(m_sockLock);
        generation = m_generation;
    }
    auto target = m_notify;
    auto run = [target, connected, generation] {
        std::lock_guard lk(target->lock);
        if (!target->conn)
            return;
        if (connected)
            target->conn->ConnectCompleted(generation);
        else
            target->conn->ConnectionClosed(generation);
    };
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, run, Qt::QueuedConnection);
    else
        run();
}

void TConnTCPfun::ConnectCompleted(uint64_t generation)
{
    {
        std::lock_guard lk(m_sockLock);
        if (generation != m_generation || !m_socket.IsOpen() || m_connectReported)
            return; // the socket it was about is gone, or the thread reported it
        m_connectReported = true;
        PostStatus(stConnected);
        m_connecting = false;
        m_connected = true;
    }
    WakeUp(); // reading starts now rather than after the connecting pause
}

void TConnTCPfun::ConnectionClosed(uint64_t generation)
{
    {
        std::lock_guard lk(m_sockLock);
        if (generation != m_generation || !m_socket.IsOpen())
            return;
    }
    Disconnect(stDisconnected);
}
