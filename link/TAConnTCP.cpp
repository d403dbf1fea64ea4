/*
 * Host and port share one mutex, so a reader on another thread never sees a half-written value.
 */
#include "link/TAConnTCP.h"

QString TAConnTCP::Host() const
{
    std::lock_guard lk(m_addrLock);
    return m_host;
}

int TAConnTCP::Port() const
{
    std::lock_guard lk(m_addrLock);
    return m_port;
}

void TAConnTCP::StoreHost(const QString& host)
{
    std::lock_guard lk(m_addrLock);
    m_host = host;
}

void TAConnTCP::StorePort(int port)
{
    std::lock_guard lk(m_addrLock);
    m_port = port;
}
