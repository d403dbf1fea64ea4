// Log downloads through the log manager window: N simulated Logger receivers (a qm7100-sim
// child process), each holding D daily log files, downloaded at once from the window's
// Download command into an empty log database. Reports the largest stall of the main thread
// while the jobs run (a 2 ms timer that should fire on time), the files and bytes stored per
// second, and the CPU of this process and of the simulator. A stall is split into the main
// thread's own CPU time within it (work of the program) and the rest (waiting: for a lock, or
// for a core on a machine busy with other work).
//   bench_download_ui [--devices N] [--days D] [--interval S] [--bin DIR]
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include "bench/common/EventLoop.h"
#include "bench/common/ProcessCpu.h"
#include "bench/common/SimPorts.h"
#include "logs/TDMLogMgr.h"
#include "logs/TSchList.h"
#include "logs/ui/TDownloaderPage.h"
#include "logs/ui/TLogManagerForm.h"
#include "monitor/ui/TDeviceFormServices.h"
#include "registry/DatabaseSetup.h"
#include "registry/TDev.h"
#include "registry/TDeviceConfig.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

double ThreadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Notes how late a fast timer fires: the main thread's stalls, and how much of each the main
// thread itself was running.
class TStallMeter {
public:
    explicit TStallMeter(int intervalMs)
        : m_interval(intervalMs)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double now = m_clock.nsecsElapsed() / 1e6, cpu = ThreadCpuMs();
            if (m_last >= 0) {
                m_gaps.push_back(now - m_last - m_interval);
                m_busy.push_back(cpu - m_lastCpu);
            }
            m_last = now;
            m_lastCpu = cpu;
        });
    }
    void Start()
    {
        m_gaps.clear();
        m_busy.clear();
        m_last = -1;
        m_clock.start();
        m_timer.start();
    }
    void Stop() { m_timer.stop(); }
    double Max() const { return m_gaps.empty() ? 0 : *std::max_element(m_gaps.begin(), m_gaps.end()); }
    // The largest main-thread CPU time spent between two ticks.
    double MaxBusy() const { return m_busy.empty() ? 0 : *std::max_element(m_busy.begin(), m_busy.end()); }
    int BusyOver(double ms) const { return int(std::count_if(m_busy.begin(), m_busy.end(), [ms](double g) { return g > ms; })); }
    double Percentile(double p) const
    {
        if (m_gaps.empty())
            return 0;
        std::vector<double> g = m_gaps;
        std::sort(g.begin(), g.end());
        return g[std::min(g.size() - 1, size_t(double(g.size()) * p))];
    }
    int Over(double ms) const { return int(std::count_if(m_gaps.begin(), m_gaps.end(), [ms](double g) { return g > ms; })); }

private:
    int m_interval;
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = -1;
    double m_lastCpu = 0;
    std::vector<double> m_gaps;
    std::vector<double> m_busy;
};

std::unique_ptr<TDev> Device(const qmbench::SimReceiver& r, const QString& ftpPassword)
{
    auto cfg = std::make_unique<TDeviceConfig>();
    cfg->SetAlias(QStringLiteral("Bench ") + QString::fromLatin1(r.serial));
    cfg->SetSerial(QString::fromLatin1(r.serial));
    cfg->SetIP(0x7F000001);
    cfg->SetStatusPort(r.statusPort);
    cfg->SetMode(1);
    cfg->SetFTPUser(QStringLiteral("logs"));
    cfg->SetFTPPassword(ftpPassword);
    auto dev = std::make_unique<TDev>();
    dev->SetConfig(std::move(cfg));
    return dev;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int devices = 20, days = 365, interval = 300;
    QString bin = QCoreApplication::applicationDirPath();
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--devices"))
            devices = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--days"))
            days = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--interval"))
            interval = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--bin"))
            bin = args[i + 1];
    }

    QTemporaryDir dir;
    const QString ftpPassword = QStringLiteral("bench-ftp");
    const QString ports = dir.filePath(QStringLiteral("ports"));
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(bin + QStringLiteral("/qm7100-sim"),
              {QStringLiteral("--count"), QString::number(devices), QStringLiteral("--quiet"), QStringLiteral("--ports-file"), ports,
               QStringLiteral("--set"), QStringLiteral("mode=logger"), QStringLiteral("--set"), QStringLiteral("log_days=%1").arg(days),
               QStringLiteral("--set"), QStringLiteral("log_interval=%1").arg(interval), QStringLiteral("--set"),
               QStringLiteral("ftp_password=") + ftpPassword});
    if (!sim.waitForStarted(10000)
        || !qmbench::SpinUntil([&] { return int(qmbench::ReadSimPorts(ports).size()) == devices; }, 60000)) {
        std::fprintf(stderr, "bench_download_ui: qm7100-sim did not start\n");
        return 1;
    }

    const QString configDb = DatabaseSetup::ConfigDbFile(dir.path());
    DatabaseSetup::CreateLogDb(DatabaseSetup::LogDbFile(dir.path()), DatabaseSetup::Login(DatabaseSetup::IniFileFor(configDb)),
                               DatabaseSetup::ReadScript(DatabaseSetup::SchemaFile(QStringLiteral("logmgr.sql"))));

    // Message boxes would stop the run; a benchmark only notes them.
    TDeviceFormServices services;
    services.MessageBox = [](const QString& text, TFormMsgKind, int) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return int(fbOK);
    };
    TDeviceFormServices::Install(services);

    int result = 0;
    {
        TLogManagerForm form(dir.path());
        form.Prepare();
        form.ShowAndFront();
        std::vector<std::unique_ptr<TDev>> devs;
        for (const qmbench::SimReceiver& r : qmbench::ReadSimPorts(ports))
            devs.push_back(Device(r, ftpPassword));
        int files = 0, failed = 0;
        int64_t bytes = 0;
        QObject::connect(&form.Jobs(), &TSchList::FileDone, [&](const QString&, const TSchFile& f) {
            files += f.Result == sfFetched;
            failed += f.Result == sfFailed;
            bytes += f.Result == sfFetched ? f.Size : 0;
        });
        QStringList endings;
        QObject::connect(&form.Jobs(), &TSchList::JobFinished, [&](const TSchStatus& s) { endings << s.ResultText; });

        qmbench::Spin(500); // the window settles
        TStallMeter stalls(2);
        const qint64 self = QCoreApplication::applicationPid();
        const double cpuSelf0 = qmbench::ProcessCpuSeconds(self), cpuSim0 = qmbench::ProcessCpuSeconds(sim.processId());
        QElapsedTimer wall;
        wall.start();
        stalls.Start();
        for (const auto& d : devs)
            form.DownloadDevice(d.get(), 1);
        const bool done = qmbench::SpinUntil([&] { return form.Jobs().Running() == 0 && form.Downloader()->RowCount() == 0; },
                                             30 * 60 * 1000);
        stalls.Stop();
        const double s = wall.elapsed() / 1000.0;
        const double cpuSelf = (qmbench::ProcessCpuSeconds(self) - cpuSelf0) / s;
        const double cpuSim = (qmbench::ProcessCpuSeconds(sim.processId()) - cpuSim0) / s;
        const size_t stored = form.Db()->SelectLogs(TWhereClause {}).size();

        std::printf("%d receivers x %d daily files (log interval %d s), platform %s\n", devices, days, interval,
                    qPrintable(QGuiApplication::platformName()));
        std::printf("downloaded %d files (%.1f MB) in %.2f s: %.1f files/s, %.2f MB/s; %zu rows stored, %d failed%s\n", files,
                    double(bytes) / 1e6, s, files / s, double(bytes) / 1e6 / s, stored, failed, done ? "" : " (TIMED OUT)");
        std::printf("main thread: largest stall %.1f ms, p99 %.2f ms, %d stalls over 50 ms; largest own work between ticks %.1f ms, "
                    "%d over 50 ms\n",
                    stalls.Max(), stalls.Percentile(0.99), stalls.Over(50), stalls.MaxBusy(), stalls.BusyOver(50));
        double load[3] = {};
        if (getloadavg(load, 3) > 0)
            std::printf("machine load average %.1f (%d cores)\n", load[0], QThread::idealThreadCount());
        std::printf("CPU: this process %.0f%% of one core, qm7100-sim %.0f%%\n", 100 * cpuSelf, 100 * cpuSim);
        endings.removeDuplicates();
        std::printf("job endings: %s\n", qPrintable(endings.join(QStringLiteral(" | "))));
        if (!done || int(stored) != devices * days)
            result = 1;
    }
    sim.terminate();
    sim.waitForFinished(10000);
    return result;
}
