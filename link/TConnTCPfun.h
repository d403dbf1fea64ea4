#pragma once
// The data-port connection over a TCP client socket. Connect completion and peer close are
// observed by the link's poller while the link waits, and handled on the main thread, as
// asynchronous socket notifications would be.
#include "link/TAConnTCP.h"
#include "link/TTcpSocket.h"
#include <memory>
#include <mutex>

class TConnTCPfun : public TAConnTCP {
public:
    explicit TConnTCPfun(bool silent);
    ~TConnTCPfun() override;

    QString Name() const override { return QStringLiteral("TCP_Client_Fundamentals"); }
    int Kind() const override { return 2; }

    bool Connect() override;
    void Disconnect(TConnStatus status) override;
    // params[0] host (dotted IPv4 text), params[1] port as decimal text; the rest is ignored.
    void SetParams(const QList<QByteArray>& params) override;
    void SetHost(const QString& host) override;
    void SetPort(int port) override;

    // How long a send may wait for room in the socket before the link is given up.
    void SetSendTimeout(int ms) { m_sendTimeout = ms; }

protected:
    // Creates the socket: IPv4 TCP, 16384-byte buffers. Poller thread.
    virtual bool CreateSocket();

    void DoSend(const QByteArray& data, int high, int count) override;
    TConnStatus DoConnect() override;
    TConnStatus DoReceive(QByteArray& data, int& size) override;
    TConnStatus DoCheck() override { return stConnected; }
    TConnStatus DoDisconnect() override;
    TLinkWait Pause(int ms, bool untilReadable) override;
    bool Fired(uint32_t revents, TLinkWait& wait) override;

private:
    struct TNotifyTarget;
    void QueueNotification(bool connected);
    // Sets what the current wait watches on the socket.
    void WatchSocket(TLinkWait& wait) const;
    void ConnectCompleted(uint64_t generation);
    void ConnectionClosed(uint64_t generation);

    std::mutex m_sockLock;           // the socket and its generation, against sends and notifications
    TTcpSocket m_socket;
    uint64_t m_generation = 0;       // counts sockets, so a late notification finds its socket gone
    bool m_closeSeen = false;        // peer close already reported for this socket
    bool m_connectReported = false;  // stConnected already posted for this socket
    bool m_untilReadable = false;    // the current wait is an empty read's
    std::shared_ptr<TNotifyTarget> m_notify;
    std::atomic<int> m_sendTimeout{2000};
};
