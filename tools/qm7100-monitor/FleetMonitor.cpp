/*
 * Runs one MonitorSession per fleet target in a single process and adds up their handling delays,
 * measurement counts and CPU use instead of printing each session's lines. Each session's
 * callbacks feed the per-second counters. A one-second precise timer calls Tick, which writes a
 * "summary" line, resets those counters, and adds them to the totals only once the steady state
 * has begun. Stop writes the "total" line, chooses the exit status and disconnects the sessions.
 * Finished calls Stop itself once every session has ended on its own. Start must be called after
 * construction, and OnDone is called from Stop or Finished when Done holds.
 */
#include "FleetMonitor.h"
#include "JsonLine.h"
#include "MonitorArgs.h"
#include "link/TTcpSocket.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <sys/resource.h>

// Appends one target per usable line to out. On failure it sets *error with the path and line
// number and returns false, and out may already hold the earlier lines' targets. Hosts are
// resolved while loading, so one unresolvable host fails the whole file.
bool LoadFleetFile(const QString& path, std::vector<MonitorTarget>& out, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    const QDir base = QFileInfo(path).absoluteDir();
    int lineNo = 0;
    while (!f.atEnd()) {
        ++lineNo;
        QString line = QString::fromUtf8(f.readLine());
        line = line.left(line.indexOf('#')).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")));
        const auto fail = [&](const QString& why) {
            *error = QStringLiteral("%1 line %2: %3").arg(path).arg(lineNo).arg(why);
            return false;
        };
        if (fields.size() != 5)
            return fail(QStringLiteral("want host, data port, status port, serial and password file"));
        MonitorTarget t;
        t.host = fields[0];
        uint32_t addr = 0;
        if (!TTcpSocket::Resolve(t.host, addr))
            return fail(QStringLiteral("cannot resolve %1").arg(t.host));
        // The value from Resolve is passed through ntohl, so t.ip is stored in host byte order.
        t.ip = ntohl(addr);
        bool ok1 = false, ok2 = false;
        t.dataPort = fields[1].toInt(&ok1);
        t.statusPort = fields[2].toInt(&ok2);
        if (!ok1 || !ok2 || t.dataPort < 1 || t.dataPort > 65535 || t.statusPort < 1 || t.statusPort > 65535)
            return fail(QStringLiteral("ports are 1-65535"));
        t.serial = fields[3];
        // Serials longer than 8 characters are refused here as well as for --serial.
        if (t.serial.size() > 8)
            return fail(QStringLiteral("a serial has 8 characters at most"));
        // absoluteFilePath keeps an absolute name as it is and puts a relative one under the fleet
        // file's folder. Only the first line is used, with its trailing CR and LF removed, so an
        // empty file gives an empty password.
        QFile pw(base.absoluteFilePath(fields[4]));
        if (!pw.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("password file %1: %2").arg(fields[4], pw.errorString()));
        t.password = QString::fromUtf8(pw.readLine()).remove(QRegularExpression(QStringLiteral("[\\r\\n]+$")));
        out.push_back(t);
    }
    if (out.empty()) {
        *error = QStringLiteral("%1: no receivers").arg(path);
        return false;
    }
    return true;
}

// Each packet of a chunk gets its own sample, so a 3-packet chunk delayed 2 ms counts three times
// in the percentiles.
void DelaySamples::Add(double ms, int packets)
{
    for (int i = 0; i < packets; ++i)
        m_ms.push_back(float(ms));
}

double DelaySamples::Percentile(double p)
{
    if (m_ms.empty())
        return 0;
    // Nearest rank.
    const double rank = std::ceil(p / 100.0 * double(m_ms.size()));
    const size_t k = size_t(std::clamp(rank - 1.0, 0.0, double(m_ms.size() - 1)));
    std::nth_element(m_ms.begin(), m_ms.begin() + ptrdiff_t(k), m_ms.end());
    return m_ms[k];
}

// Sessions get an empty sink, so they print nothing, and their callbacks feed this monitor
// instead. m_count limits measurements across all sessions together.
FleetMonitor::FleetMonitor(TDevManager& registry, const std::vector<MonitorTarget>& targets, double tuneMHz, int table, qint64 count,
                           TSink sink)
    : m_sink(std::move(sink)), m_count(count), m_timer(std::make_unique<QTimer>())
{
    for (const MonitorTarget& t : targets) {
        auto s = std::make_unique<MonitorSession>(registry, t, tuneMHz, table, MonitorSession::TSink{});
        s->OnChunk = [this](double ms, int packets) {
            m_second.Add(ms, packets);
            m_packets += packets;
        };
        s->OnMeasurement = [this] {
            ++m_measurements;
            // m_allMeasurements is never reset, and == makes the stop trigger once. The zero-delay
            // single shot runs Stop from the event loop after the current packet handling returns,
            // not from inside the session's callback.
            if (m_count > 0 && ++m_allMeasurements == m_count)
                QTimer::singleShot(0, m_timer.get(), [this] { Stop(); });
        };
        s->OnFinished = [this](MonitorSession* session) { Finished(session); };
        m_sessions.push_back(std::move(s));
    }
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { Tick(); });
}

// Members are destroyed in reverse order, so m_sessions would otherwise go last. Clearing it here
// destroys the sessions while the sink, timer and counters their callbacks use still exist.
FleetMonitor::~FleetMonitor()
{
    m_timer->stop();
    m_sessions.clear();
}

double FleetMonitor::CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // User plus system CPU time of the whole process, in seconds.
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void FleetMonitor::Start()
{
    m_clock.start();
    // The clock and CPU baselines are taken before any session connects, so the first summary
    // covers the connecting time.
    m_lastCpu = CpuSeconds();
    for (auto& s : m_sessions)
        s->Start();
    m_timer->start(1000);
}

void FleetMonitor::Tick()
{
    const qint64 now = m_clock.elapsed();
    const double cpu = CpuSeconds();
    // Divides by the measured interval, not an assumed second, with a floor of 1 ms. A tick 1012
    // ms after the previous one gives 1.012.
    const double seconds = std::max<qint64>(1, now - m_lastTickMs) / 1000.0;
    const int loggedIn = int(std::count_if(m_sessions.begin(), m_sessions.end(), [](const auto& s) { return s->LoggedIn(); }));
    // m_steady is set only after the summary, so the second in which the last session logged in is
    // left out of the totals.
    if (m_steady) {
        m_total.Append(m_second);
        m_totalPackets += m_packets;
        m_totalMeasurements += m_measurements;
    }
    // The percentiles reorder m_second before it is cleared. cpu_pct is CPU seconds over wall
    // seconds, so it can go above 100 when several threads are busy.
    m_sink(JsonLine("summary")
               .Num("elapsed_s", now / 1000.0)
               .Int("sessions", qint64(m_sessions.size()))
               .Int("logged_in", loggedIn)
               .Num("packets_per_s", double(m_packets) / seconds)
               .Num("measurements_per_s", double(m_measurements) / seconds)
               .Num("p50_ms", m_second.Percentile(50))
               .Num("p99_ms", m_second.Percentile(99))
               .Num("max_ms", m_second.Percentile(100))
               .Num("cpu_pct", 100.0 * (cpu - m_lastCpu) / seconds)
               .Text());
    m_second.Clear();
    m_packets = 0;
    m_measurements = 0;
    m_lastTickMs = now;
    m_lastCpu = cpu;
    // The steady state starts with the first second that begins with every session logged in.
    if (!m_steady && loggedIn == int(m_sessions.size())) {
        m_steady = true;
        m_steadyStartMs = now;
        m_steadyCpu = cpu;
    }
}

// m_stopping makes a second call, such as the count limit arriving after the sessions have ended,
// do nothing. The partial current second is added to the totals when steady.
void FleetMonitor::Stop()
{
    if (m_stopping)
        return;
    m_stopping = true;
    m_timer->stop();
    const qint64 now = m_clock.elapsed();
    const double cpu = CpuSeconds();
    if (m_steady) {
        m_total.Append(m_second);
        m_totalPackets += m_packets;
        m_totalMeasurements += m_measurements;
    }
    // steady_s is 0 when every session was never logged in at one tick. The rate and percentile
    // keys are then left out, so nothing is divided by zero.
    const double seconds = m_steady ? std::max<qint64>(1, now - m_steadyStartMs) / 1000.0 : 0;
    JsonLine total("total");
    total.Int("sessions", qint64(m_sessions.size()))
        .Int("logged_in", qint64(std::count_if(m_sessions.begin(), m_sessions.end(), [](const auto& s) { return s->LoggedIn(); })))
        .Num("steady_s", seconds);
    if (m_steady)
        total.Num("packets_per_s", double(m_totalPackets) / seconds)
            .Num("measurements_per_s", double(m_totalMeasurements) / seconds)
            .Num("p50_ms", m_total.Percentile(50))
            .Num("p99_ms", m_total.Percentile(99))
            .Num("max_ms", m_total.Percentile(100))
            .Num("cpu_pct", 100.0 * (cpu - m_steadyCpu) / seconds);
    m_sink(total.Text());

    // The first session in order that is not logged in decides the status: its own non-zero exit
    // if it has finished, else LinkLost (for example, still connecting). When all are logged in,
    // m_exit stays 0.
    for (auto& s : m_sessions) {
        if (s->LoggedIn())
            continue;
        // Ended with its reason, or never got as far as a login.
        m_exit = s->Finished() && s->ExitCode() != 0 ? s->ExitCode() : MonitorExit::LinkLost;
        break;
    }
    // A session whose link never came up finishes immediately and calls Finished. Since m_stopping
    // is already set, that call cannot re-enter Stop.
    for (auto& s : m_sessions)
        s->Stop();
    if (Done() && OnDone)
        OnDone();
}

bool FleetMonitor::Done() const
{
    return std::all_of(m_sessions.begin(), m_sessions.end(), [](const auto& s) { return s->Finished(); });
}

// Outcome lines are written only for failures before a stop. When every session has ended on its
// own, Stop is called to write the total and the exit status.
void FleetMonitor::Finished(MonitorSession* s)
{
    if (!m_stopping && s->ExitCode() != 0) {
        m_sink(JsonLine("outcome").Str("serial", s->Serial()).Int("exit", s->ExitCode()).Text());
    }
    if (m_stopping && Done() && OnDone)
        OnDone();
    else if (!m_stopping && Done())
        Stop();
}
