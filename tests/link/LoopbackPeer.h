#pragma once
// A real listening TCP peer on 127.0.0.1 for link tests. It accepts connections on its own
// thread and runs OnAccept for each; the test can then send to, read from or close the last
// accepted connection from its own thread.
#include <QByteArray>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qmtest {

class LoopbackPeer {
public:
    // Runs on the peer's thread for every accepted connection; return false to close it.
    using TOnAccept = std::function<bool(LoopbackPeer& peer, int fd)>;

    explicit LoopbackPeer(TOnAccept onAccept = {}) : m_onAccept(std::move(onAccept))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(m_listen, 16);
        socklen_t len = sizeof sa;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
        m_port = ntohs(sa.sin_port);
        m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        m_thread = std::thread([this] { Run(); });
    }

    ~LoopbackPeer()
    {
        m_stopping = true;
        const uint64_t one = 1;
        (void)!::write(m_wake, &one, sizeof one);
        m_thread.join();
        std::lock_guard lk(m_lock);
        for (int fd : m_conns)
            if (fd >= 0)
                ::close(fd);
        ::close(m_listen);
        ::close(m_wake);
    }

    uint16_t Port() const { return m_port; }
    int Accepted() const { return m_accepted; }
    bool Stopping() const { return m_stopping; }

    // A port on which nothing listens (bound, then closed again), for refused connects.
    static uint16_t ClosedPort()
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        socklen_t len = sizeof sa;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
        ::close(s);
        return ntohs(sa.sin_port);
    }

    bool SendLast(const QByteArray& bytes) { return SendAll(LastFd(), bytes); }
    void CloseLast()
    {
        WaitAccepted();
        std::lock_guard lk(m_lock);
        if (!m_conns.empty() && m_conns.back() >= 0) {
            ::close(m_conns.back());
            m_conns.back() = -1;
        }
    }
    // Aborts the last connection: the client gets a reset instead of an orderly close.
    void ResetLast()
    {
        WaitAccepted();
        std::lock_guard lk(m_lock);
        if (!m_conns.empty() && m_conns.back() >= 0) {
            const linger abort{1, 0};
            ::setsockopt(m_conns.back(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            ::close(m_conns.back());
            m_conns.back() = -1;
        }
    }
    // Reads what the client sent on the last connection, up to n bytes or ms.
    QByteArray ReadLast(int n, int ms) { return ReadUpTo(LastFd(), n, ms); }

    static bool SendAll(int fd, const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (fd >= 0 && done < bytes.size()) {
            const ssize_t w = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            done += w;
        }
        return fd >= 0;
    }

    static QByteArray ReadUpTo(int fd, int n, int ms)
    {
        QByteArray out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (fd >= 0 && out.size() < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                break;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, int(left)) <= 0)
                continue;
            char buf[4096];
            const ssize_t r = ::recv(fd, buf, size_t(std::min<qsizetype>(qsizetype(sizeof buf), n - out.size())), 0);
            if (r <= 0)
                break;
            out.append(buf, r);
        }
        return out;
    }

    // Sleeps up to ms, or until the peer is being destroyed.
    bool Hold(int ms)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!m_stopping && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !m_stopping;
    }

private:
    // A client's connect completes before this thread accepts it: wait for the accept.
    int LastFd()
    {
        WaitAccepted();
        std::lock_guard lk(m_lock);
        return m_conns.empty() ? -1 : m_conns.back();
    }
    void WaitAccepted()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_accepted == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void Run()
    {
        while (!m_stopping) {
            pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake, POLLIN, 0}};
            if (::poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN))
                continue;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            {
                std::lock_guard lk(m_lock);
                m_conns.push_back(fd);
            }
            ++m_accepted;
            if (m_onAccept && !m_onAccept(*this, fd)) {
                std::lock_guard lk(m_lock);
                for (int& c : m_conns)
                    if (c == fd) {
                        ::close(c);
                        c = -1;
                    }
            }
        }
    }

    TOnAccept m_onAccept;
    int m_listen = -1;
    int m_wake = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_accepted{0};
    std::mutex m_lock;
    std::vector<int> m_conns;
    std::thread m_thread;
};

} // namespace qmtest
