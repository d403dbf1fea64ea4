#pragma once
// A non-blocking IPv4 TCP client socket (POSIX), owned RAII. The connection and the scanner
// threads observe connect completion, arriving bytes and peer close by polling it.
#include <QByteArray>
#include <QString>
#include <cstdint>

// An owned file descriptor.
class TFd {
public:
    TFd() = default;
    explicit TFd(int fd) : m_fd(fd) {}
    ~TFd() { Reset(); }
    TFd(TFd&& o) noexcept : m_fd(o.Release()) {}
    TFd& operator=(TFd&& o) noexcept;
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    int Release();
    // Closes the descriptor; returns false when close reported an error.
    bool Reset(int fd = -1);

private:
    int m_fd = -1;
};

class TTcpSocket {
public:
    enum class TConnectState { csNone, csPending, csEstablished, csFailed };

    TTcpSocket() = default;
    ~TTcpSocket() = default;
    TTcpSocket(TTcpSocket&&) = default;
    TTcpSocket& operator=(TTcpSocket&&) = default;

    // Creates the socket; bufferSize > 0 sets the send and receive buffer sizes.
    bool Open(int bufferSize = 0);
    bool IsOpen() const { return m_fd.Valid(); }
    int Handle() const { return m_fd.Get(); }
    // Closes the socket; false when close reported an error.
    bool Close();

    // Resolves host (dotted IPv4, or a name) to an IPv4 address in network order.
    static bool Resolve(const QString& host, uint32_t& addr);

    // Starts a non-blocking connect. A refusal that is known at once is kept for
    // CheckConnect, as a pending connect that fails. Returns false on any other error, and
    // when a connect was already issued on this socket.
    bool StartConnect(const QString& host, uint16_t port);
    TConnectState ConnectState() const { return m_connect; }
    // Waits up to timeoutMs for a pending connect to complete and returns the state.
    TConnectState CheckConnect(int timeoutMs = 0);

    // Bytes readable without waiting; -1 on error.
    int Available() const;
    // True when the peer has closed the connection (or reset it) and nothing is left to read.
    bool PeerClosed() const;
    // Reads up to n bytes; -1 on error.
    int Read(char* data, int n);
    // Writes all bytes, waiting up to timeoutMs for room; false on error or time-out.
    bool WriteAll(const char* data, int n, int timeoutMs);
    // The system's error number of the last failed call (ETIMEDOUT for a write that timed out).
    int LastError() const { return m_error; }

private:
    TFd m_fd;
    TConnectState m_connect = TConnectState::csNone;
    int m_error = 0;
};
