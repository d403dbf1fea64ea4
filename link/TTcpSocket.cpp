/*
 * TFd holds one POSIX descriptor, closes it when destroyed or Reset, and passes it on when moved.
 * TTcpSocket creates a non-blocking IPv4 socket and starts one connect per Open. After that,
 * callers poll it: CheckConnect moves csPending to csEstablished or csFailed, Available, Read and
 * PeerClosed look at incoming data without waiting, and WriteAll waits only for room to send.
 * Failing calls keep their errno in m_error.
 */
#include "link/TTcpSocket.h"
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

TFd& TFd::operator=(TFd&& o) noexcept
{
    // Self-assignment is skipped, because Reset would otherwise close the very descriptor it then
    // takes.
    if (this != &o)
        Reset(o.Release());
    return *this;
}

int TFd::Release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

bool TFd::Reset(int fd)
{
    bool ok = true;
    if (m_fd >= 0)
        ok = ::close(m_fd) == 0;
    // The new descriptor is taken even when closing the old one failed.
    m_fd = fd;
    return ok;
}

bool TTcpSocket::Open(int bufferSize)
{
    Close();
    // m_fd is set only after creation succeeded.
    TFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.Valid())
        return false;
    if (bufferSize > 0) {
        ::setsockopt(fd.Get(), SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof bufferSize);
        ::setsockopt(fd.Get(), SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize);
    }
    m_fd = std::move(fd);
    m_connect = TConnectState::csNone;
    return true;
}

bool TTcpSocket::Close()
{
    m_connect = TConnectState::csNone;
    // With no descriptor open, this returns true.
    return m_fd.Reset();
}

bool TTcpSocket::Resolve(const QString& host, uint32_t& addr)
{
    const QByteArray h = host.trimmed().toLatin1();
    if (h.isEmpty())
        return false;
    in_addr a{};
    // Dotted text is used without a lookup. A name goes to getaddrinfo, and its first IPv4 address
    // is used.
    if (::inet_pton(AF_INET, h.constData(), &a) == 1) {
        addr = a.s_addr;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (::getaddrinfo(h.constData(), nullptr, &hints, &res) != 0 || !res)
        return false;
    addr = reinterpret_cast<const sockaddr_in*>(res->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(res);
    return true;
}

bool TTcpSocket::StartConnect(const QString& host, uint16_t port)
{
    // A socket accepts one connect, so a retry needs Close and Open first.
    if (!IsOpen() || m_connect != TConnectState::csNone)
        return false;
    uint32_t addr = 0;
    if (!Resolve(host, addr))
        return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = addr;
    int rc;
    do {
        rc = ::connect(m_fd.Get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    } while (rc != 0 && errno == EINTR);
    // An immediate success is also marked pending. CheckConnect then finds the socket writable
    // with no error and reports csEstablished.
    if (rc == 0 || errno == EINPROGRESS) {
        m_connect = TConnectState::csPending;
        return true;
    }
    // Failures the peer or the network report come later, as for any pending connect.
    m_error = errno;
    if (errno == ECONNREFUSED || errno == ENETUNREACH || errno == EHOSTUNREACH || errno == ETIMEDOUT) {
        m_connect = TConnectState::csFailed;
        return true;
    }
    return false;
}

TTcpSocket::TConnectState TTcpSocket::CheckConnect(int timeoutMs)
{
    // Settled states are returned without a system call.
    if (m_connect != TConnectState::csPending)
        return m_connect;
    pollfd p{m_fd.Get(), POLLOUT, 0};
    const int rc = ::poll(&p, 1, timeoutMs);
    // A poll error or a time-out leaves the connect pending.
    if (rc < 0)
        return m_connect;
    if (rc == 0)
        return m_connect;
    int err = 0;
    socklen_t len = sizeof err;
    // Being writable does not by itself mean connected, so SO_ERROR tells success apart from
    // refusal.
    if (::getsockopt(m_fd.Get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
        m_error = err ? err : errno;
        m_connect = TConnectState::csFailed;
    }
    else
        m_connect = TConnectState::csEstablished;
    return m_connect;
}

int TTcpSocket::Available() const
{
    if (!IsOpen())
        return -1;
    int n = 0;
    if (::ioctl(m_fd.Get(), FIONREAD, &n) != 0)
        return -1;
    return n;
}

bool TTcpSocket::PeerClosed() const
{
    if (!IsOpen())
        return true;
    pollfd p{m_fd.Get(), POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    // After a hang-up, data may still be waiting, so the close counts only once that data has been
    // read.
    if (p.revents & (POLLHUP | POLLERR | POLLRDHUP))
        return Available() <= 0;
    char c;
    // A readable socket with a zero-byte peek means an orderly close, and a hard error means the
    // connection is gone.
    const ssize_t n = ::recv(m_fd.Get(), &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

int TTcpSocket::Read(char* data, int n)
{
    if (!IsOpen())
        return -1;
    ssize_t r;
    do {
        r = ::recv(m_fd.Get(), data, size_t(n), MSG_DONTWAIT);
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
        // 0 is returned both when nothing is waiting and when the peer has closed; PeerClosed
        // tells the two apart.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        m_error = errno;
        return -1;
    }
    return int(r);
}

bool TTcpSocket::WriteAll(const char* data, int n, int timeoutMs)
{
    if (!IsOpen())
        return false;
    // One deadline covers the whole write, not each wait for room.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int done = 0;
    while (done < n) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a signal.
        const ssize_t w = ::send(m_fd.Get(), data + done, size_t(n - done), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0) {
            done += int(w);
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            m_error = errno;
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            m_error = ETIMEDOUT;
            return false;
        }
        pollfd p{m_fd.Get(), POLLOUT, 0};
        // Waits for room for up to the time left, then tries again; an interrupted poll simply
        // loops.
        if (::poll(&p, 1, int(left)) < 0 && errno != EINTR)
            return false;
    }
    return true;
}
