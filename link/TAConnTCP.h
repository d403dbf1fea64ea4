#pragma once
// A connection addressed by host and port.
#include "link/TConn.h"
#include <QString>
#include <mutex>

class TAConnTCP : public TConn {
public:
    using TConn::TConn;

    virtual void SetHost(const QString& host) = 0;
    virtual void SetPort(int port) = 0;
    QString Host() const;
    int Port() const;

protected:
    // Written on the main thread, read by the connection thread.
    void StoreHost(const QString& host);
    void StorePort(int port);

private:
    mutable std::mutex m_addrLock;
    QString m_host;
    int32_t m_port = 0;
};
