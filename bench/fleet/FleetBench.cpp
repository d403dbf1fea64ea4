// qm7100-monitor --fleet against one qm7100-sim: the monitor's CPU share, its thread count and
// its p99 handling delay (chunk read by the link -> its packets handled on the main thread)
// with 200 and with 1000 receivers streaming 10 measurements a second, in one run, and how the
// CPU grows from the first size to the last (linear growth: the ratio of the sizes). Thread
// wakes per measurement show how well the link batches: each wake costs more the busier the
// cores, so their count per measurement must not grow with the fleet.
// Both programs run as child processes; CPU is read from /proc/<pid>/stat over a fixed window
// that starts once every session is logged in and has settled. With --baseline, another build's
// programs run each size right before this build's, so both meet the same machine load.
//   bench_fleet [--receivers N[,N...]] [--seconds S] [--settle S] [--bin DIR] [--baseline DIR]
#include "bench/common/EventLoop.h"
#include "bench/common/ProcessCpu.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using qmbench::SpinUntil;

constexpr int kRate = 10; // measurements a second per receiver

struct Result {
    int receivers = 0;
    bool ok = false;
    QString why;
    double monitorCpu = 0;   // share of one core
    double simCpu = 0;
    int monitorThreads = 0;
    double monitorWakes = 0; // per second, all threads
    double wallSeconds = 0;
    int loggedIn = 0;
    double packetsPerSecond = 0, measurementsPerSecond = 0;
    double p50 = 0, p99 = 0, max = 0, worstSecondP99 = 0;
};

// The monitor's JSON lines, as they arrive.
struct LineReader {
    QProcess* process;
    QByteArray pending;
    std::function<void(const QJsonObject&)> onLine;

    void Read()
    {
        pending += process->readAllStandardOutput();
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QJsonObject o = QJsonDocument::fromJson(pending.left(nl)).object();
            pending.remove(0, nl + 1);
            if (!o.isEmpty() && onLine)
                onLine(o);
        }
    }
};

Result Run(const QString& bin, int receivers, int seconds, int settle)
{
    Result r;
    r.receivers = receivers;
    QTemporaryDir dir;
    const QString ports = dir.filePath(QStringLiteral("ports"));
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(bin + QStringLiteral("/qm7100-sim"), {QStringLiteral("--count"), QString::number(receivers), QStringLiteral("--quiet"),
                                                   QStringLiteral("--ports-file"), ports, QStringLiteral("--set"), QStringLiteral("rate=%1").arg(kRate)});
    if (!sim.waitForStarted(10000) || !SpinUntil([&] { return QFile::exists(ports); }, 60000)) {
        r.why = QStringLiteral("qm7100-sim did not start");
        return r;
    }
    // One session per receiver; every one shares the generated receivers' password.
    QFile pw(dir.filePath(QStringLiteral("password")));
    pw.open(QIODevice::WriteOnly);
    pw.write("demo1234\n");
    pw.close();
    QFile in(ports);
    in.open(QIODevice::ReadOnly);
    QFile fleet(dir.filePath(QStringLiteral("fleet")));
    fleet.open(QIODevice::WriteOnly);
    for (const QByteArray& line : in.readAll().trimmed().split('\n')) {
        const QList<QByteArray> f = line.split(' '); // serial host data status ftp
        fleet.write(f.value(1) + ' ' + f.value(2) + ' ' + f.value(3) + ' ' + f.value(0) + " password\n");
    }
    fleet.close();

    QProcess monitor;
    monitor.setProcessChannelMode(QProcess::SeparateChannels);
    monitor.setReadChannel(QProcess::StandardOutput);
    LineReader reader{&monitor, {}, {}};
    int steadyLines = 0;
    bool measuring = false;
    QJsonObject total;
    reader.onLine = [&](const QJsonObject& o) {
        const QString type = o.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("total")) {
            total = o;
        } else if (type == QLatin1String("summary")) {
            if (o.value(QStringLiteral("logged_in")).toInt() == receivers)
                ++steadyLines;
            if (measuring)
                r.worstSecondP99 = std::max(r.worstSecondP99, o.value(QStringLiteral("p99_ms")).toDouble());
        }
    };
    QObject::connect(&monitor, &QProcess::readyReadStandardOutput, [&] { reader.Read(); });
    monitor.start(bin + QStringLiteral("/qm7100-monitor"), {QStringLiteral("--fleet"), fleet.fileName()});
    if (!monitor.waitForStarted(10000)) {
        r.why = QStringLiteral("qm7100-monitor did not start");
        return r;
    }
    if (!SpinUntil([&] { return steadyLines > settle; }, 120000)) {
        r.why = QStringLiteral("not every session logged in within 120 s");
        monitor.terminate();
        monitor.waitForFinished(20000);
        return r;
    }
    measuring = true;
    const double mon0 = qmbench::ProcessCpuSeconds(monitor.processId());
    const double sim0 = qmbench::ProcessCpuSeconds(sim.processId());
    const qint64 wakes0 = qmbench::ProcessWakes(monitor.processId());
    QElapsedTimer wall;
    wall.start();
    qmbench::Spin(seconds * 1000);
    const double mon1 = qmbench::ProcessCpuSeconds(monitor.processId());
    const double sim1 = qmbench::ProcessCpuSeconds(sim.processId());
    r.monitorThreads = qmbench::ProcessThreads(monitor.processId());
    const qint64 wakes1 = qmbench::ProcessWakes(monitor.processId());
    r.wallSeconds = wall.elapsed() / 1000.0;
    measuring = false;
    monitor.terminate(); // SIGTERM: the monitor writes its total line and closes its sessions
    SpinUntil([&] { return !total.isEmpty(); }, 20000);
    monitor.waitForFinished(20000);
    sim.terminate();
    sim.waitForFinished(20000);
    if (mon0 < 0 || mon1 < 0 || total.isEmpty()) {
        r.why = QStringLiteral("the monitor ended early");
        return r;
    }
    r.monitorCpu = (mon1 - mon0) / r.wallSeconds;
    r.simCpu = (sim1 - sim0) / r.wallSeconds;
    r.monitorWakes = wakes0 >= 0 && wakes1 >= wakes0 ? double(wakes1 - wakes0) / r.wallSeconds : 0;
    r.loggedIn = total.value(QStringLiteral("logged_in")).toInt();
    r.packetsPerSecond = total.value(QStringLiteral("packets_per_s")).toDouble();
    r.measurementsPerSecond = total.value(QStringLiteral("measurements_per_s")).toDouble();
    r.p50 = total.value(QStringLiteral("p50_ms")).toDouble();
    r.p99 = total.value(QStringLiteral("p99_ms")).toDouble();
    r.max = total.value(QStringLiteral("max_ms")).toDouble();
    r.ok = true;
    return r;
}

void Print(const char* build, const Result& r)
{
    std::printf("%s%4d receivers: %d logged in; monitor CPU %6.2f%% of one core, %d threads, %.2f thread wakes per measurement; "
                "handling delay p50 %.3f ms, p99 %.3f ms (worst second %.3f), max %.3f ms; %.0f packets/s, %.0f measurements/s; "
                "simulator CPU %.1f%%\n",
                build, r.receivers, r.loggedIn, 100.0 * r.monitorCpu, r.monitorThreads,
                r.measurementsPerSecond > 0 ? r.monitorWakes / r.measurementsPerSecond : 0.0, r.p50, r.p99, r.worstSecondP99, r.max,
                r.packetsPerSecond, r.measurementsPerSecond, 100.0 * r.simCpu);
    std::fflush(stdout);
}

// CPU of the largest size over the smallest; linear growth gives the ratio of the sizes.
double Growth(const std::vector<Result>& rs)
{
    return rs.front().monitorCpu > 0 ? rs.back().monitorCpu / rs.front().monitorCpu : 0.0;
}

// Share of one core per 1000 measurements a second: on a loaded machine the simulator falls
// behind its rate, and this stays comparable where the plain CPU share does not.
double CpuPerThousand(const Result& r)
{
    return r.measurementsPerSecond > 0 ? 100.0 * r.monitorCpu * 1000.0 / r.measurementsPerSecond : 0.0;
}

void Summary(const char* build, const std::vector<Result>& rs)
{
    const Result& first = rs.front();
    const Result& last = rs.back();
    std::printf("%s%d/%d receivers: monitor CPU %.2f x (linear %.2f x); per 1000 measurements/s %.2f%% and %.2f%% of one core "
                "(%.2f x)\n",
                build, last.receivers, first.receivers, Growth(rs), double(last.receivers) / first.receivers, CpuPerThousand(first),
                CpuPerThousand(last), CpuPerThousand(first) > 0 ? CpuPerThousand(last) / CpuPerThousand(first) : 0.0);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QList<int> sizes{200, 1000};
    int seconds = 20, settle = 10;
    QString bin = QCoreApplication::applicationDirPath();
    QString baseline;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--receivers")) {
            sizes.clear();
            for (const QString& n : args[i + 1].split(QLatin1Char(',')))
                sizes.append(qMax(1, n.toInt()));
        } else if (args[i] == QLatin1String("--seconds"))
            seconds = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--settle"))
            settle = qMax(0, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--bin"))
            bin = args[i + 1];
        else if (args[i] == QLatin1String("--baseline"))
            baseline = args[i + 1];
    }
    std::vector<Result> base, mine;
    for (int n : sizes) {
        if (!baseline.isEmpty()) {
            base.push_back(Run(baseline, n, seconds, settle));
            if (!base.back().ok) {
                std::fprintf(stderr, "bench_fleet: baseline, %d receivers: %s\n", n, qPrintable(base.back().why));
                return 1;
            }
            Print("baseline ", base.back());
        }
        mine.push_back(Run(bin, n, seconds, settle));
        if (!mine.back().ok) {
            std::fprintf(stderr, "bench_fleet: %d receivers: %s\n", n, qPrintable(mine.back().why));
            return 1;
        }
        Print(baseline.isEmpty() ? "" : "this     ", mine.back());
    }
    if (!base.empty()) {
        Summary("baseline ", base);
        for (size_t i = 0; i < mine.size(); ++i)
            std::printf("this/baseline at %d receivers: monitor CPU %.2f x, threads %d vs %d, p99 %.3f vs %.3f ms\n", mine[i].receivers,
                        base[i].monitorCpu > 0 ? mine[i].monitorCpu / base[i].monitorCpu : 0.0, mine[i].monitorThreads,
                        base[i].monitorThreads, mine[i].p99, base[i].p99);
    }
    Summary(base.empty() ? "" : "this     ", mine);
    const Result& last = mine.back();
    const double linear = double(last.receivers) / mine.front().receivers;
    const int wanted = kRate * last.receivers;
    std::printf("goal at %d receivers: all logged in %s; monitor below 30%% of one core %s; p99 below 5 ms %s; "
                "CPU growth at most %.2f x %s; simulator kept its rate (%.0f of %d measurements/s) %s\n",
                last.receivers, last.loggedIn == last.receivers ? "yes" : "NO", last.monitorCpu < 0.30 ? "yes" : "NO",
                last.p99 < 5.0 ? "yes" : "NO", 1.1 * linear, mine.size() > 1 && Growth(mine) <= 1.1 * linear ? "yes" : "NO",
                last.measurementsPerSecond, wanted, last.measurementsPerSecond >= 0.95 * wanted ? "yes" : "NO (machine too busy)");
    return 0;
}
