// Simulator CPU use: qm7100-sim serving 200 receivers, each streaming to its own logged-in
// client, against 1 receiver in the same run. Only the simulator's CPU counts: it runs as a
// child process and its user + system time is read from /proc/<pid>/stat over a fixed interval.
//   bench_sim [--receivers N] [--seconds S] [--sim PATH]
#include "bench/common/EventLoop.h"
#include "bench/common/ProcessCpu.h"
#include "link/Packets.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using qmbench::Spin;
using qmbench::SpinUntil;

// A client that logs in and counts the measurements it receives, cutting frames by hand.
struct Client {
    // One connection per simulated receiver.
    QTcpSocket socket;
    // Bytes received but not yet forming a whole frame; they are kept across readyRead calls.
    QByteArray pending;
    bool loggedIn = false;
    qint64 measurements = 0;

    // Handlers are connected before connectToHost, so neither signal is missed. On connect it
    // sends a serial request and then the login, each behind one length byte; char(p.size()) only
    // holds lengths below 256.
    void Start(uint16_t port, const QByteArray& password)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { Read(); });
        QObject::connect(&socket, &QTcpSocket::connected, [this, password] {
            for (const QByteArray& p : {BuildRequest(RequestSerial), TLoginPacket{password}.Build()}) {
                socket.putChar(char(p.size()));
                socket.write(p);
            }
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    // Frames are one length byte n followed by n bytes, the first being the packet id. For
    // example, 03 id x y is consumed as 4 bytes. A frame cut off at the end stays in pending for
    // the next read.
    void Read()
    {
        pending += socket.readAll();
        int pos = 0;
        while (pos < pending.size()) {
            const int n = uint8_t(pending[pos]);
            // A zero length byte carries no packet and is skipped alone.
            if (n == 0) {
                ++pos;
                continue;
            }
            if (pos + 1 + n > pending.size())
                break;
            const uint8_t id = uint8_t(pending[pos + 1]);
            // Login counts as successful only when the byte after the reply id is 2.
            if (id == LoginReply && n >= 2 && pending[pos + 2] == 2)
                loggedIn = true;
            // Adds 1 for each Measurement frame and 0 for any other.
            measurements += id == Measurement;
            pos += 1 + n;
        }
        // Drops only whole frames, so a partial frame is joined with the next bytes read.
        pending.remove(0, pos);
    }
};

// One measured interval; ok stays false unless both CPU readings succeeded.
struct Result {
    int receivers = 0;
    double cpuSeconds = 0;
    double wallSeconds = 0;
    qint64 measurements = 0;
    bool ok = false;
};

// Starts the simulator, waits for its ports file, then opens one client per line of it. After
// every client has logged in and a settling pause has passed, it measures the child's CPU time and
// the measurements received over the interval, then stops the child.
Result Run(const QString& sim, int receivers, int seconds)
{
    Result r;
    r.receivers = receivers;
    QTemporaryDir dir;
    const QString ports = dir.filePath(QStringLiteral("ports"));
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(sim, {QStringLiteral("--count"), QString::number(receivers), QStringLiteral("--quiet"), QStringLiteral("--ports-file"), ports});
    // If start fails or the ports file never appears within 30 s, r returns with ok false.
    if (!p.waitForStarted(10000) || !SpinUntil([&] { return QFile::exists(ports); }, 30000)) {
        std::fprintf(stderr, "bench_sim: %s did not start\n", qPrintable(sim));
        return r;
    }
    QFile f(ports);
    f.open(QIODevice::ReadOnly);
    std::vector<std::unique_ptr<Client>> clients;
    for (const QByteArray& line : f.readAll().trimmed().split('\n')) {
        clients.push_back(std::make_unique<Client>());
        // The port is the third space-separated field of the line; a missing or non-numeric field
        // gives port 0.
        clients.back()->Start(line.split(' ').value(2).toUShort(), "demo1234");
    }
    // True only when every client has logged in; with no clients it is true at once.
    const auto all = [&] {
        for (auto& c : clients)
            if (!c->loggedIn)
                return false;
        return true;
    };
    // On a login timeout the child is stopped before returning, so it does not outlive the run.
    if (!SpinUntil(all, 60000)) {
        std::fprintf(stderr, "bench_sim: not every client logged in\n");
        p.terminate();
        p.waitForFinished(10000);
        return r;
    }
    Spin(2000); // settings delivery and start-up are not what is measured
    // The count before the interval is subtracted later, so only measurements inside the window
    // count.
    qint64 before = 0;
    for (auto& c : clients)
        before += c->measurements;
    // A negative value marks a failed reading; ok below checks for it.
    const double cpu0 = qmbench::ProcessCpuSeconds(p.processId());
    QElapsedTimer wall;
    wall.start();
    Spin(seconds * 1000);
    const double cpu1 = qmbench::ProcessCpuSeconds(p.processId());
    // The measured elapsed time is used for every rate, not the requested seconds.
    r.wallSeconds = wall.elapsed() / 1000.0;
    for (auto& c : clients)
        r.measurements += c->measurements;
    r.measurements -= before;
    r.cpuSeconds = cpu1 - cpu0;
    r.ok = cpu0 >= 0 && cpu1 >= 0;
    // Clients are destroyed before the simulator is stopped, so their sockets close first.
    clients.clear();
    p.terminate();
    p.waitForFinished(10000);
    return r;
}

// CPU share is CPU seconds over wall seconds, e.g. 0.5 s in 10 s prints 5.00%. Rates are per wall
// second, overall and per receiver.
void Print(const Result& r)
{
    std::printf("%4d receivers: simulator CPU %6.2f%% of one core (%.2f s in %.1f s), %8.0f measurements/s received (%.1f per receiver)\n",
                r.receivers, 100.0 * r.cpuSeconds / r.wallSeconds, r.cpuSeconds, r.wallSeconds, r.measurements / r.wallSeconds,
                r.measurements / r.wallSeconds / r.receivers);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int receivers = 200, seconds = 10;
    QString sim = QCoreApplication::applicationDirPath() + QStringLiteral("/qm7100-sim");
    const QStringList args = app.arguments();
    // Options are read in flag/value pairs. An unknown flag is skipped with its value, and a last
    // flag with no value is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--receivers"))
            receivers = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--seconds"))
            seconds = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--sim"))
            sim = args[i + 1];
    }
    // The runs are sequential, each with its own simulator, so the baseline does not share the CPU
    // with the fleet.
    const Result base = Run(sim, 1, seconds);
    const Result fleet = Run(sim, receivers, seconds);
    if (!base.ok || !fleet.ok)
        return 1;
    Print(base);
    Print(fleet);
    // CPU share per wall second for each run; the ratio prints 0 when the baseline used no
    // measurable CPU.
    const double baseCpu = base.cpuSeconds / base.wallSeconds, fleetCpu = fleet.cpuSeconds / fleet.wallSeconds;
    std::printf("ratio: %d receivers use %.1f x the CPU of 1 receiver (%.2f x per receiver)\n", receivers,
                baseCpu > 0 ? fleetCpu / baseCpu : 0.0, baseCpu > 0 ? fleetCpu / baseCpu / receivers : 0.0);
    return 0;
}
