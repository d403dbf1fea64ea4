// Device windows on simulated receivers: the program's CPU share and the largest LatencyMs
// (smoothed delay from a packet's arrival to its handling) with N windows open and visible,
// each receiver streaming 10 measurements a second, and then with the same windows minimised,
// in one run. The receivers are a qm7100-sim child process, so this process holds only what the
// program would: the windows, their sessions and their connection threads. The windows cycle
// through the four live pages (Main, RDS, FM Spectrum, MPX Deviation).
// Besides LatencyMs, which counts from the moment the main thread cut a packet out of its
// chunk, it reports the delay from the connection thread's read of each chunk to the end of
// its handling: the figure that grows when the main thread falls behind.
// Run it on a display (scripts/bench-device-windows starts a virtual one):
//   bench_device_windows [--windows N] [--seconds S] [--settle S] [--bin DIR]
#include "bench/common/EventLoop.h"
#include "bench/common/ProcessCpu.h"
#include "bench/common/SimPorts.h"
#include "link/TProtocolAutomata.h"
#include "monitor/ui/TDeviceForm.h"
#include "monitor/ui/TDeviceFormServices.h"
#include "registry/TDev.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using qmbench::SpinUntil;

// Runs the event loop for ms without spinning: the measured process must be idle between its
// events, as the program is.
void Run(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Phase {
    double cpu = 0;           // share of one core
    double maxLatencyMs = 0;  // largest LatencyMs of any window seen during the phase
    double chunkP99Ms = 0;    // read by the connection thread -> handled on the main thread
    double chunkMaxMs = 0;
    double chartDrawsPerSecond = 0;
    int sessionsUp = 0;
};

// The program's window, noting when each received chunk has been handled.
class TTimedForm : public TDeviceForm {
public:
    std::vector<double>* Delays = nullptr;
    void ConnectionDataReceived(TConn*, const QByteArray&, int32_t, TDateTime arrival, uint32_t) override
    {
        // The device, listening first, has handled the chunk's packets by now.
        if (Delays)
            Delays->push_back((NowDateTime() - arrival) * 86400000.0);
    }
};

class Bench {
public:
    explicit Bench(std::vector<TTimedForm*> windows) : m_windows(std::move(windows))
    {
        for (TTimedForm* w : m_windows)
            w->Delays = &m_delays;
        m_poll.setInterval(50);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            for (TDeviceForm* w : m_windows)
                m_maxLatency = std::max(m_maxLatency, w->LatencyMs());
        });
        m_poll.start();
    }

    int SessionsUp() const
    {
        int n = 0;
        for (TDeviceForm* w : m_windows)
            n += w->Session().AuthState() == asLoggedIn && w->Session().VersionKnown();
        return n;
    }

    Phase Measure(int seconds)
    {
        m_maxLatency = 0;
        m_delays.clear();
        const qint64 pid = QCoreApplication::applicationPid();
        const int draws0 = Draws();
        const double cpu0 = qmbench::ProcessCpuSeconds(pid);
        QElapsedTimer wall;
        wall.start();
        Run(seconds * 1000);
        const double cpu1 = qmbench::ProcessCpuSeconds(pid);
        const double s = wall.elapsed() / 1000.0;
        Phase p;
        p.cpu = (cpu1 - cpu0) / s;
        p.maxLatencyMs = m_maxLatency;
        p.chartDrawsPerSecond = (Draws() - draws0) / s;
        std::sort(m_delays.begin(), m_delays.end());
        if (!m_delays.empty()) {
            p.chunkP99Ms = m_delays[std::min(m_delays.size() - 1, size_t(double(m_delays.size()) * 0.99))];
            p.chunkMaxMs = m_delays.back();
        }
        p.sessionsUp = SessionsUp();
        return p;
    }

private:
    int Draws() const
    {
        int n = 0;
        for (TDeviceForm* w : m_windows)
            n += w->ChartDraws();
        return n;
    }

    std::vector<TTimedForm*> m_windows;
    std::vector<double> m_delays;
    QTimer m_poll;
    double m_maxLatency = 0;
};

void Print(const char* what, const Phase& p, int windows)
{
    std::printf("%-10s %2d windows: CPU %6.1f%% of one core, largest LatencyMs %6.2f ms, chunk delay p99 %6.2f ms max %6.2f ms, "
                "%6.1f chart draws/s, %d/%d sessions up\n",
                what, windows, 100.0 * p.cpu, p.maxLatencyMs, p.chunkP99Ms, p.chunkMaxMs, p.chartDrawsPerSecond, p.sessionsUp, windows);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int count = 20, seconds = 20, settle = 5;
    QString bin = QCoreApplication::applicationDirPath();
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--windows"))
            count = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--seconds"))
            seconds = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--settle"))
            settle = qMax(0, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--bin"))
            bin = args[i + 1];
    }
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));

    QTemporaryDir dir;
    const QString ports = dir.filePath(QStringLiteral("ports"));
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(bin + QStringLiteral("/qm7100-sim"), {QStringLiteral("--count"), QString::number(count), QStringLiteral("--quiet"),
                                                   QStringLiteral("--ports-file"), ports, QStringLiteral("--set"), QStringLiteral("rate=10")});
    if (!sim.waitForStarted(10000) || !SpinUntil([&] { return QFile::exists(ports) && int(qmbench::ReadSimPorts(ports).size()) == count; }, 60000)) {
        std::fprintf(stderr, "bench_device_windows: qm7100-sim did not start\n");
        return 1;
    }

    // Message boxes would stop the run; a benchmark only notes them.
    TDeviceFormServices services;
    services.MessageBox = [](const QString& text, TFormMsgKind, int) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return int(fbOK);
    };
    TDeviceFormServices::Install(services);

    int result = 0;
    {
        TDevManager registry;
        std::vector<TTimedForm*> windows;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        int n = 0;
        for (const qmbench::SimReceiver& rx : qmbench::ReadSimPorts(ports)) {
            auto dev = std::make_unique<TDev>();
            auto config = std::make_unique<TDeviceConfig>();
            SetDeviceDefaults(*config);
            config->SetAlias(QStringLiteral("Receiver %1").arg(n + 1));
            config->SetSerial(QString::fromLatin1(rx.serial));
            config->SetPassword(QStringLiteral("demo1234"));
            config->SetIP(0x7F000001);
            config->SetDataPort(rx.dataPort);
            config->SetStatusPort(rx.statusPort);
            dev->SetConfig(std::move(config));
            dev->SetAutomaton(std::make_unique<TPAQM7100>());
            dev->FormFactory = [](TDev*) { return new TTimedForm; }; // the device owns it
            TDev* d = registry.Add(std::move(dev));
            auto* w = static_cast<TTimedForm*>(d->GetForm());
            // Cascaded over the screen, each on one of the four live pages.
            const int step = 28;
            w->move(screen.left() + (n * step) % std::max(step, screen.width() - w->width()),
                    screen.top() + (n * step) % std::max(step, screen.height() - w->height()));
            w->show();
            windows.push_back(w);
            d->Connect();
            ++n;
        }
        Bench bench(windows);
        if (!SpinUntil([&] { return bench.SessionsUp() == count; }, 120000)) {
            std::fprintf(stderr, "bench_device_windows: only %d of %d sessions came up\n", bench.SessionsUp(), count);
            result = 1;
        } else {
            QWidget* pages[4];
            for (size_t i = 0; i < windows.size(); ++i) {
                TTimedForm* w = windows[i];
                pages[0] = w->tabMain, pages[1] = w->tabRDS, pages[2] = w->tabFMSpectrum, pages[3] = w->tabMPXDev;
                w->pcMain->setCurrentWidget(pages[i % 4]);
            }
            Run(settle * 1000 + 3000); // past the buffering period, charts filling
            const Phase visible = bench.Measure(seconds);
            for (TTimedForm* w : windows)
                w->showMinimized();
            Run(2000);
            const Phase minimised = bench.Measure(seconds);
            for (TTimedForm* w : windows)
                w->hide();
            Run(2000);
            const Phase hidden = bench.Measure(seconds);
            Print("visible", visible, count);
            Print("minimised", minimised, count);
            Print("hidden", hidden, count);
            std::printf("ratio visible / minimised CPU: %.1f x\n", minimised.cpu > 0 ? visible.cpu / minimised.cpu : 0.0);
            std::printf("goal: visible at most one core %s; LatencyMs below 20 ms %s; no chart draws minimised %s\n",
                        visible.cpu <= 1.0 ? "yes" : "NO", std::max(visible.maxLatencyMs, minimised.maxLatencyMs) < 20 ? "yes" : "NO",
                        minimised.chartDrawsPerSecond == 0 ? "yes" : "NO");
        }
        // The registry closes every window and ends every link here.
    }
    sim.terminate();
    sim.waitForFinished(20000);
    return result;
}
