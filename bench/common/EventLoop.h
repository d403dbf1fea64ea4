#pragma once
// Waits that keep the benchmark's event loop running, so its sockets and child processes are
// serviced while it waits.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

namespace qmbench {

inline bool SpinUntil(const std::function<bool()>& pred, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline void Spin(int ms)
{
    SpinUntil([] { return false; }, ms);
}

} // namespace qmbench
