/*
 * Turns SIGTERM and SIGINT into the Requested signal on the Qt thread through a self-pipe. The
 * handler writes one byte into a socket pair, and a QSocketNotifier on the read end wakes the
 * event loop, which drains the socket and emits. The socket pair is file-global and is created
 * once for all instances.
 */
#include "app/TTermSignal.h"
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};

void OnSignal(int)
{
    const char c = 1;
    // Only async-signal-safe work here: the main thread reads the byte.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &c, 1);
}
} // namespace

TTermSignal::TTermSignal(QObject* parent)
    : QObject(parent)
{
    // If socketpair fails, no notifier or handler is installed and both signals keep their default
    // action. Non-blocking ends keep the handler's write from blocking and end the drain loop.
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char buf[16];
        // Draining every byte makes several quick signals yield one Requested per wake-up.
        while (::read(g_pipe[0], buf, sizeof buf) > 0) {
        }
        Q_EMIT Requested();
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

TTermSignal::~TTermSignal()
{
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
}
