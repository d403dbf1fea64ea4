#pragma once
// An eventfd that a worker thread polls beside its sockets, so another thread can wake it at
// once (new work, a disconnect request, termination) instead of waiting for the next poll.
#include "link/TTcpSocket.h"
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

class TWakeEvent {
public:
    TWakeEvent() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

    int Handle() const { return m_fd.Get(); }
    void Signal()
    {
        const uint64_t one = 1;
        if (m_fd.Valid())
            (void)!::write(m_fd.Get(), &one, sizeof one);
    }
    // Clears the event so the next poll blocks again.
    void Drain()
    {
        uint64_t count;
        if (m_fd.Valid())
            (void)!::read(m_fd.Get(), &count, sizeof count);
    }

private:
    TFd m_fd;
};
