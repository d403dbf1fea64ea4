// qm7100-monitor: a headless session with a receiver for scripts and field engineers, or a
// whole fleet of sessions measured in one process.
#include "FleetMonitor.h"
#include "MonitorArgs.h"
#include "MonitorSession.h"
#include "link/TTcpSocket.h"
#include "registry/PasswordLine.h"
#include "registry/TDevManager.h"
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Self-pipe for signals: the handler only writes one byte to the second end, and the notifier on
// the first end runs the stop from the event loop. Both ends stay -1 until socketpair succeeds,
// which happens before any handler is installed.
int g_signalFds[2] = {-1, -1};

void OnSignal(int)
{
    const char c = 1;
    // The result is ignored because there is nothing a handler can do about a failed write. If the
    // buffer is full, a stop byte is already waiting to be read.
    [[maybe_unused]] const ssize_t n = ::write(g_signalFds[1], &c, 1);
}

// Prints to stderr under the program name and returns the code for main to exit with; the code
// defaults to a usage error.
int Fail(const QString& text, int code = MonitorExit::Usage)
{
    std::fprintf(stderr, "qm7100-monitor: %s\n", qPrintable(text));
    return code;
}

// Flushes after every line, so a script reading a pipe sees each JSON line as soon as it is made
// rather than when the buffer fills.
void PrintLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const MonitorArgs args = MonitorArgs::Parse(app.arguments().mid(1));
    if (args.help) {
        std::fputs(kMonitorUsage, stdout);
        return 0;
    }
    if (!args.error.isEmpty()) {
        std::fprintf(stderr, "qm7100-monitor: %s\n%s", qPrintable(args.error), kMonitorUsage);
        return MonitorExit::Usage;
    }

    std::vector<MonitorTarget> targets;
    QString error;
    if (!args.fleetFile.isEmpty()) {
        if (!LoadFleetFile(args.fleetFile, targets, &error))
            return Fail(error);
    } else {
        MonitorTarget t;
        t.host = args.host;
        uint32_t addr = 0;
        if (!TTcpSocket::Resolve(args.host, addr))
            return Fail(QStringLiteral("cannot resolve %1").arg(args.host), MonitorExit::Unreachable);
        // ntohl puts the resolved address in host order, so the first octet ends up in the top
        // byte as MonitorTarget::ip expects.
        t.ip = ntohl(addr);
        t.dataPort = args.dataPort;
        t.statusPort = args.statusPort;
        t.serial = args.serial;
        if (!ReadPasswordLine(args.passwordFile, t.password, &error))
            return Fail(error);
        targets.push_back(t);
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0)
        return Fail(QStringLiteral("socketpair failed"));
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // With SIGPIPE ignored, writing to a closed stdout or socket returns an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    int rc = 0;
    {
        TDevManager registry;
        std::unique_ptr<MonitorSession> single;
        std::unique_ptr<FleetMonitor> fleet;
        std::function<void()> stop;
        qint64 measurements = 0;
        if (args.fleetFile.isEmpty()) {
            single = std::make_unique<MonitorSession>(registry, targets.front(), args.tuneMHz, args.table, PrintLine);
            single->SetMeasurementLimit(args.count);
            // Stop is queued with a zero timer rather than called inside the session's own
            // measurement callback. With --count 3, the third measurement queues it, and
            // SetMeasurementLimit drops any measurements that arrive before it runs.
            single->OnMeasurement = [&] {
                if (args.count > 0 && ++measurements == args.count)
                    QTimer::singleShot(0, &app, [&] { single->Stop(); });
            };
            // The normal way out: exits with the session's own code once its link has ended.
            single->OnFinished = [&](MonitorSession* s) { QCoreApplication::exit(s->ExitCode()); };
            stop = [&] { single->Stop(); };
            single->Start();
        } else {
            fleet = std::make_unique<FleetMonitor>(registry, targets, args.tuneMHz, args.table, args.count, PrintLine);
            fleet->OnDone = [&] { QCoreApplication::exit(fleet->ExitCode()); };
            stop = [&] { fleet->Stop(); };
            fleet->Start();
        }
        // A stop asked for by time or signal waits for the links to close, within bounds.
        const auto stopAndLeave = [&] {
            stop();
            // If the links do not close within 5 s, the process leaves anyway. In single mode it
            // then uses Stopped, not the session's code. An earlier OnFinished or OnDone exit
            // wins, because exit only ends the loop once.
            QTimer::singleShot(5000, &app, [&] { QCoreApplication::exit(fleet ? fleet->ExitCode() : MonitorExit::Stopped); });
        };
        if (args.seconds > 0)
            QTimer::singleShot(args.seconds * 1000, &app, stopAndLeave);
        QSocketNotifier notifier(g_signalFds[0], QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
            char c;
            // Reads one byte per activation. Each further signal runs stopAndLeave again and
            // starts another 5 s timer.
            [[maybe_unused]] const ssize_t n = ::read(g_signalFds[0], &c, 1);
            stopAndLeave();
        });
        rc = app.exec();
        // Sessions leave the registry before it goes.
        fleet.reset();
        // The unique_ptrs are reset here because the registry they refer to is destroyed when this
        // block closes.
        single.reset();
    }
    ::close(g_signalFds[0]);
    ::close(g_signalFds[1]);
    return rc;
}
