// qm7100-config set --scheduler against one qm7100-sim: the wall time to push one scheduler
// (one channel and the hold time, uploaded, read back and compared) to N receivers, against
// 1 receiver in the same run. Both programs run as child processes; the goal is that the
// receivers are served side by side, so N receivers take well under N times one.
//   bench_config_push [--receivers N] [--bin DIR]
#include "bench/common/EventLoop.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using qmbench::SpinUntil;

// The outcome of one push: how many receivers, whether all of them succeeded, why not, the wall
// time and how many receivers the tool reported done.
struct Result {
    int receivers = 0;
    bool ok = false;
    QString why;
    double seconds = 0;
    int done = 0;
};

// Starts a simulator with the given number of receivers in logger mode, writes the list and plan
// files the tool reads, times one qm7100-config run against them, and stops the simulator.
Result Run(const QString& bin, int receivers)
{
    Result r;
    r.receivers = receivers;
    QTemporaryDir dir;
    const QString ports = dir.filePath(QStringLiteral("ports"));
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(bin + QStringLiteral("/qm7100-sim"), {QStringLiteral("--count"), QString::number(receivers), QStringLiteral("--quiet"),
                                                   QStringLiteral("--ports-file"), ports, QStringLiteral("--set"), QStringLiteral("mode=logger")});
    // Waits up to 60 s for the simulator to create its ports file.
    if (!sim.waitForStarted(10000) || !SpinUntil([&] { return QFile::exists(ports); }, 60000)) {
        r.why = QStringLiteral("qm7100-sim did not start");
        return r;
    }
    QFile pw(dir.filePath(QStringLiteral("password")));
    pw.open(QIODevice::WriteOnly);
    pw.write("demo1234\n"); // the generated receivers' password
    pw.close();
    QFile in(ports);
    in.open(QIODevice::ReadOnly);
    QFile list(dir.filePath(QStringLiteral("list")));
    list.open(QIODevice::WriteOnly);
    for (const QByteArray& line : in.readAll().trimmed().split('\n')) {
        const QList<QByteArray> f = line.split(' '); // serial host data status ftp
        list.write(f.value(1) + ' ' + f.value(2) + ' ' + f.value(3) + ' ' + f.value(0) + " password\n");
    }
    list.close();
    QFile plan(dir.filePath(QStringLiteral("plan.json")));
    plan.open(QIODevice::WriteOnly);
    // Section 4.7 holds the one channel at 101.5 MHz with its limits and alarm times; section 1
    // holds the hold time.
    plan.write(R"({"sections": {"4.7": {"frequency_mhz": 101.5, "active": true, "rf_min": 30, "rf_max": 70,
        "mpx_min": 20, "mpx_max": 80, "alarm_after": "45 sec", "recovery_time": "2 min"}, "1": {"hold_time": 20}}})");
    plan.close();

    QProcess tool;
    // The clock starts here, so the simulator's start-up and the file writing are not part of the
    // measured time.
    QElapsedTimer wall;
    wall.start();
    tool.start(bin + QStringLiteral("/qm7100-config"), {QStringLiteral("set"), QStringLiteral("--list"), list.fileName(),
                                                       QStringLiteral("--scheduler"), plan.fileName()});
    if (!tool.waitForStarted(10000)) {
        r.why = QStringLiteral("qm7100-config did not start");
        return r;
    }
    // Keeps the event loop running for up to 10 minutes until the tool exits; the time is read
    // whether or not it finished.
    SpinUntil([&] { return tool.state() == QProcess::NotRunning; }, 600000);
    r.seconds = wall.elapsed() / 1000.0;
    // The tool prints one JSON object per line; each object whose outcome is "done" counts as one
    // receiver.
    for (const QByteArray& line : tool.readAllStandardOutput().split('\n'))
        if (QJsonDocument::fromJson(line).object().value(QStringLiteral("outcome")).toString() == QLatin1String("done"))
            ++r.done;
    sim.terminate();
    sim.waitForFinished(20000);
    // Success needs a normal exit, exit code 0 and one done line for each receiver.
    r.ok = tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0 && r.done == receivers;
    if (!r.ok)
        r.why = QStringLiteral("exit %1, %2 of %3 receivers done: %4")
                    .arg(tool.exitCode())
                    .arg(r.done)
                    .arg(receivers)
                    .arg(QString::fromUtf8(tool.readAllStandardError()).trimmed());
    return r;
}

void Print(const Result& r)
{
    if (!r.ok) {
        std::printf("%4d receivers: FAILED (%s)\n", r.receivers, qPrintable(r.why));
        return;
    }
    std::printf("%4d receivers: %6.2f s wall, all %d pushed and read back\n", r.receivers, r.seconds, r.done);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int receivers = 100;
    QString bin = QCoreApplication::applicationDirPath();
    const QStringList args = app.arguments();
    // The bound i + 1 < size means an option always has a value after it; a last option given
    // without a value is ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--receivers"))
            receivers = args[++i].toInt();
        else if (args[i] == QLatin1String("--bin"))
            bin = args[++i];
    }
    // The one-receiver run is the baseline for the ratio below.
    const Result one = Run(bin, 1);
    Print(one);
    const Result many = Run(bin, receivers);
    Print(many);
    if (!one.ok || !many.ok)
        return 1;
    // A run of 2 s for one receiver and 5 s for 100 gives 2.50x, which meets the goal; the exit
    // code is 0 when met, 2 when not met and 1 when either run failed.
    const double ratio = many.seconds / one.seconds;
    std::printf("ratio %d:1 = %.2fx (goal < 3x) %s\n", receivers, ratio, ratio < 3.0 ? "met" : "NOT MET");
    return ratio < 3.0 ? 0 : 2;
}
