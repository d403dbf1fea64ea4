// Log downloads from a fleet at once: qm7100-sim in a child process serves N Logger receivers
// with D daily files each; one download job per receiver (TSchList, as the log manager and
// qm7100-logs run them) fetches and stores every file into a fresh log database with the
// shipped settings. Reports files and bytes per second, the CPU of both processes, how many
// signals reached the owner's thread, and the longest gap in the owner's event loop.
// Usage: bench_download [receivers, default 20] [days, default 365] [interval s, default 300]
//        [nosync: the log database without forced writes]
#include "../common/ProcessCpu.h"
#include "logs/TLogMgrSettings.h"
#include "logs/TSchList.h"
#include "registry/DatabaseSetup.h"
#include "registry/FbDatabase.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

struct Receiver {
    QString serial;
    int statusPort = 0;
};

// Each line with at least five space-separated words yields one receiver: the serial from the
// first word and the status port from the fourth. A missing file yields an empty list, which the
// caller treats as not yet written.
QList<Receiver> ReadPorts(const QString& file)
{
    QList<Receiver> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // simplified() collapses runs of whitespace, so split(' ') gives no empty words. A blank
        // line gives one word and is skipped.
        const QList<QByteArray> w = line.simplified().split(' ');
        if (w.size() >= 5)
            out.append({QString::fromLatin1(w[0]), w[3].toInt()});
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Arguments are positional; a non-numeric value becomes 0 through toInt, and "nosync" may
    // appear at any position.
    const int receivers = args.size() > 1 ? args[1].toInt() : 20;
    const int days = args.size() > 2 ? args[2].toInt() : 365;
    const int interval = args.size() > 3 ? args[3].toInt() : 300;
    const bool nosync = args.contains(QStringLiteral("nosync"));

    // The temporary directory holds both the simulator's ports file and the log database, and it
    // is removed when main returns.
    QTemporaryDir dir;
    const QString portsFile = dir.filePath(QStringLiteral("ports.txt"));
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The ftp_password given here must match the FTPPassword set on each job below, or every
    // download fails.
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/qm7100-sim"),
              {QStringLiteral("--count"), QString::number(receivers), QStringLiteral("--prefix"), QStringLiteral("BEN"), QStringLiteral("--set"),
               QStringLiteral("mode=1"), QStringLiteral("--set"), QStringLiteral("log_days=%1").arg(days), QStringLiteral("--set"),
               QStringLiteral("log_interval=%1").arg(interval), QStringLiteral("--set"), QStringLiteral("log_clock=2013-12-31T23:30:00"),
               QStringLiteral("--set"), QStringLiteral("ftp_password=bench-pw"), QStringLiteral("--ports-file"), portsFile,
               QStringLiteral("--quiet")});
    if (!sim.waitForStarted(10000)) {
        std::fprintf(stderr, "qm7100-sim did not start\n");
        return 1;
    }
    QList<Receiver> fleet;
    // Polls every 50 ms for at most 600 tries, about 30 s. The file is re-read whole on each try,
    // since it may list only some receivers at first.
    for (int i = 0; i < 600 && fleet.size() < receivers; ++i) {
        QThread::msleep(50);
        fleet = ReadPorts(portsFile);
    }
    if (fleet.size() < receivers) {
        std::fprintf(stderr, "qm7100-sim did not report its ports\n");
        return 1;
    }

    const TLogDbLocation db = TLogDbLocation::Embedded(dir.path());
    DatabaseSetup::CreateLogDb(db.Name, db.Login, DatabaseSetup::ReadScript(DatabaseSetup::SchemaFile(QStringLiteral("logmgr.sql"))));
    // Forced writes are switched off before TSchList receives the database location.
    if (nosync)
        FbDatabase::SetForcedWrites(db.Name, db.Login, false);
    TSchList list;
    list.SetOptions(TSchOptions::FromSettings(dir.path(), db, TLogMgrSettings()));

    int files = 0, failed = 0, finished = 0, signalsSeen = 0;
    int64_t bytes = 0;
    // Every handler on the list bumps signalsSeen, so the report can give signals per stored file.
    // Only fetched files add to files and bytes.
    QObject::connect(&list, &TSchList::FileDone, [&](const QString&, const TSchFile& f) {
        ++signalsSeen;
        files += f.Result == sfFetched;
        failed += f.Result == sfFailed;
        if (f.Result == sfFetched)
            bytes += f.Size;
    });
    QObject::connect(&list, &TSchList::JobChanged, [&](const TSchStatus&) { ++signalsSeen; });
    QObject::connect(&list, &TSchList::Message, [&](const QString&) { ++signalsSeen; });
    QObject::connect(&list, &TSchList::JobFinished, [&](const TSchStatus& s) {
        ++signalsSeen;
        ++finished;
        if (s.Outcome != soDone)
            std::fprintf(stderr, "%s: %s %s\n", qPrintable(s.Caption), SchOutcomeText(s.Outcome), qPrintable(s.ResultText));
    });
    // app.exec below returns once AllFinished is emitted.
    QObject::connect(&list, &TSchList::AllFinished, &app, &QCoreApplication::quit);

    // The owner's loop: a timer every 5 ms; the longest time between two of its ticks.
    QElapsedTimer gap;
    qint64 longestGap = 0;
    QTimer probe;
    // restart() returns the milliseconds since the previous tick, or since gap.start() for the
    // first tick.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, gap.restart());
    });

    // The CPU baselines are taken before the jobs are queued, so the differences cover the whole
    // run.
    const double selfCpu0 = qmbench::ProcessCpuSeconds(::getpid());
    const double simCpu0 = qmbench::ProcessCpuSeconds(sim.processId());
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < receivers; ++i) {
        TSchJob j;
        j.ID = i + 1;
        // The loopback address 127.0.0.1.
        j.IP = 0x7F000001;
        j.StatusPort = fleet[i].statusPort;
        j.Serial = fleet[i].serial;
        j.FTPUser = QStringLiteral("logs");
        j.FTPPassword = QStringLiteral("bench-pw");
        j.Mode = 1;
        j.Alias = QStringLiteral("Bench %1").arg(i + 1);
        // Each receiver gets one manual job, with IDs running from 1 to N in the order of the
        // ports file.
        list.DownloadDevice(j, drManual);
    }
    // The gap clock starts after queuing, so the time spent creating jobs never counts as a loop
    // gap, though the wall time includes it.
    gap.start();
    probe.start(5);
    app.exec();
    const double seconds = wall.elapsed() / 1000.0;
    const double selfCpu = qmbench::ProcessCpuSeconds(::getpid()) - selfCpu0;
    const double simCpu = qmbench::ProcessCpuSeconds(sim.processId()) - simCpu0;
    sim.terminate();
    sim.waitForFinished(10000);

    std::printf("receivers %d, days %d, log interval %d s, forced writes %s\n", receivers, days, interval, nosync ? "off" : "on");
    // The expected total is receivers times days. For example, the defaults give 20 × 365 = 7300
    // files.
    std::printf("files stored   %d of %d (%d failed), %.1f MB\n", files, receivers * days, failed, bytes / 1e6);
    std::printf("wall time      %.2f s\n", seconds);
    std::printf("throughput     %.1f files/s, %.2f MB/s\n", files / seconds, bytes / 1e6 / seconds);
    std::printf("CPU program    %.2f s (%.0f%% of one core)\n", selfCpu, 100 * selfCpu / seconds);
    std::printf("CPU simulator  %.2f s (%.0f%% of one core)\n", simCpu, 100 * simCpu / seconds);
    std::printf("owner thread   %d signals (%.1f per stored file), longest loop gap %lld ms\n", signalsSeen,
                files ? double(signalsSeen) / files : 0.0, longestGap);
    // The exit code is 0 only when every job finished, none failed, and all receivers × days files
    // were fetched.
    return finished == receivers && failed == 0 && files == receivers * days ? 0 : 1;
}
