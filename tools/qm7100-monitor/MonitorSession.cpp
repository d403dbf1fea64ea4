/*
 * Drives one receiver session without a window. The constructor adds a device to the registry
 * through a headless form and wires the session's callbacks to JSON printers, and Start and Stop
 * connect and disconnect it. HandlePacket passes packets to the measurement decoder and the RDS
 * decoder. Measurement lines are printed for each decoded measurement, RDS lines carry only fields
 * that changed, and session lines appear only when they differ from the last one. With an empty
 * sink nothing is printed, but OnChunk, OnMeasurement and OnFinished still fire. SessionEnded
 * records the first outcome.
 */
#include "MonitorSession.h"
#include "JsonLine.h"
#include "MonitorArgs.h"
#include "link/PacketIds.h"
#include "link/TProtocolAutomata.h"
#include "monitor/FrequencyRule.h"
#include "monitor/THeadlessDeviceForm.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"

namespace {

// The difference of two TDateTime values is multiplied by this to give milliseconds.
constexpr double kMsPerDay = 86400000.0;

// Formats a colour as "#RRGGBB", zero-padded to six digits and upper-cased: 0xff gives "#0000FF".
QString Hex(uint32_t rgb)
{
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// Any outcome not listed, such as Closed, maps to Stopped (0).
int MonitorSession::ExitCodeOf(TSessionOutcome outcome)
{
    switch (outcome) {
    case TSessionOutcome::Unreachable: return MonitorExit::Unreachable;
    case TSessionOutcome::Busy: return MonitorExit::Busy;
    case TSessionOutcome::SerialMismatch: return MonitorExit::SerialMismatch;
    case TSessionOutcome::LoginRefused: return MonitorExit::LoginRefused;
    case TSessionOutcome::Incompatible: return MonitorExit::Incompatible;
    case TSessionOutcome::LinkLost: return MonitorExit::LinkLost;
    default: return MonitorExit::Stopped;
    }
}

MonitorSession::MonitorSession(TDevManager& registry, const MonitorTarget& target, double tuneMHz, int table, TSink sink)
    : m_registry(registry), m_sink(std::move(sink)), m_serial(target.serial), m_tuneMHz(tuneMHz)
{
    // m_printedRds starts from the decoder's initial texts, so the first RdsLine reports only the
    // fields that differ from them.
    m_rds.SetTable(table);
    m_printedRds = m_rds.Texts();
    auto config = std::make_unique<TDeviceConfig>();
    config->SetAlias(target.serial);
    config->SetSerial(target.serial);
    config->SetPassword(target.password);
    config->SetIP(target.ip);
    config->SetDataPort(target.dataPort);
    config->SetStatusPort(target.statusPort);
    // The window binds first, so the session's first text is the idle one.
    m_dev = THeadlessDeviceForm::AddDevice(m_registry, std::move(config), &m_form);
    TDeviceSession& s = m_form->Session();
    // Texts a link status sets are written with that status, once the session has handled it.
    s.OnStatusText = [this](const TStatusBarText& t) {
        if (!m_form->InLinkStatus())
            StatusLine(nullptr, t);
    };
    s.OnMessage = [this](TMessageKind kind, const QString& text) {
        if (m_sink)
            Print(JsonLine("message").Str("kind", kind == TMessageKind::Error ? "error" : "information").Str("text", text).Text());
    };
    s.OnSessionChange = [this] {
        SessionLine();
        // m_tuned makes Tune go out only on the first login of this object, not again after a
        // later re-login.
        if (m_form->Session().AuthState() == asLoggedIn && m_tuneMHz > 0 && !m_tuned) {
            m_tuned = true;
            m_form->Session().Tune(MHzToKHz(0, m_tuneMHz));
        }
    };
    // A new link clears the measurement history and the RDS fields, and an rds line reports the
    // cleared values.
    s.OnLinkConnected = [this] {
        m_measurements.Forget();
        m_rds.Clear(m_measurements.RbdsMode());
        RdsLine();
    };
    s.OnPacket = [this](const TChange& c) { HandlePacket(c.Data); };
    s.OnOutcome = [this](TSessionOutcome o) { SessionEnded(o); };
    m_form->OnLinkStatus = [this](TConnStatus st) {
        StatusLine(ConnStatusName(st), m_form->Session().StatusText());
    };
    // Reports the delay from a chunk's arrival to the end of its handling, in milliseconds, only
    // for chunks that held packets.
    m_form->OnChunkHandled = [this](TDateTime arrival, int packets) {
        if (OnChunk && packets > 0)
            OnChunk((NowDateTime() - arrival) * kMsPerDay, packets);
    };
    if (m_sink)
        StatusLine(ConnStatusName(m_dev->Status()), s.StatusText());
}

MonitorSession::~MonitorSession()
{
    // The registry frees the window (and the session in it) before the connection.
    m_registry.Remove(m_dev);
}

bool MonitorSession::LoggedIn() const
{
    return m_form->Session().AuthState() == asLoggedIn;
}

void MonitorSession::Start()
{
    m_dev->Connect();
}

void MonitorSession::Stop()
{
    // Stops once. While the link is up, the end comes later through OnOutcome.
    if (m_finished || m_stopping)
        return;
    m_stopping = true;
    const bool linkUp = m_dev->IsConnected();
    m_dev->Disconnect();
    // A link that never came up ends no session; nothing will follow.
    if (!linkUp && !m_finished)
        SessionEnded(TSessionOutcome::Closed);
}

void MonitorSession::Print(const QByteArray& line)
{
    if (m_sink)
        m_sink(line);
}

void MonitorSession::StatusLine(const char* status, const TStatusBarText& t)
{
    if (!m_sink)
        return;
    JsonLine line("status");
    if (status)
        line.Str("status", QString::fromLatin1(status));
    else
        line.Null("status");
    Print(line.Str("text", t.Text).Str("bar", Hex(t.Bar)).Str("color", Hex(t.Color)).Bool("blink", t.Blink).Text());
}

void MonitorSession::SessionLine()
{
    if (!m_sink)
        return;
    const TDeviceSession& s = m_form->Session();
    const QByteArray line = JsonLine("session")
                                .Str("auth", QString::fromLatin1(AuthStateName(s.AuthState())))
                                .Str("firmware", s.FirmwareVersion())
                                .Str("second", s.SecondVersion())
                                .Text();
    // Repeated session changes with the same auth state and versions print nothing.
    if (line == m_lastSession)
        return;
    m_lastSession = line;
    Print(line);
}

void MonitorSession::HandlePacket(const QByteArray& p)
{
    // The first byte selects the handler. The RDS packets share the id range
    // RdsPiPty..RdsAltFreqs.
    const auto id = uint8_t(p[0]);
    if (id == Measurement) {
        HandleMeasurement(p);
    } else if (id >= RdsPiPty && id <= RdsAltFreqs) {
        if (m_rds.Handle(p, m_measurements.RbdsMode()))
            RdsLine();
    } else if (id == SectionData1 && p.size() > 1) {
        // Bit 4 of the general section's first byte: the receiver reports in RBDS mode.
        const bool rbds = (uint8_t(p[1]) & 0x10) != 0;
        // When this returns true, the RDS fields are cleared for the new mode and reported again.
        if (m_measurements.SetDeviationUnit(!rbds)) {
            m_rds.Clear(rbds);
            RdsLine();
        }
    }
}

void MonitorSession::HandleMeasurement(const QByteArray& p)
{
    // Once a positive m_limit is reached, further measurements are neither counted nor printed.
    if (m_limit > 0 && m_handled >= m_limit)
        return;
    // The previous frequency is read before Handle, so a first frequency (previous below 0) does
    // not clear RDS and only a real change does.
    const int previous = m_measurements.LastFrequencyKHz();
    const auto u = m_measurements.Handle(p);
    if (!u)
        return;
    // Counting and OnMeasurement happen even without a sink, which is what the fleet totals rely
    // on.
    ++m_handled;
    if (OnMeasurement)
        OnMeasurement();
    if (!m_sink)
        return;
    const TMeasurement& m = u->Values;
    Print(JsonLine("measurement")
              .Int("uptime_ms", m.DeviceTimeMs())
              .Int("freq_khz", m.FrequencyKHz)
              .Num("mpx", m.Value(mcMpx))
              .Num("mpx_pos", m.Value(mcMpxPositive))
              .Num("mpx_neg", m.Value(mcMpxNegative))
              .Num("mpx_mean", m.Value(mcMpxMean))
              .Num("mpx_min", m.Value(mcMpxMinimum))
              .Num("left", m.Value(mcLeft))
              .Num("right", m.Value(mcRight))
              .Num("rf", m.Value(mcRf))
              .Num("pilot", m.Value(mcPilot))
              .Num("rds", m.Value(mcRds))
              .Num("multipath", m.Value(mcMultipath))
              .Num("rds_quality", m.RdsQuality)
              .Num("ber", m.Ber)
              .Bool("stereo", m.Stereo)
              .Bool("rds_flag", m.RdsFlag)
              .Str("unit", m_measurements.UnitText())
              .Text());
    // A new frequency empties what was read from the old one.
    if ((u->Changed & TMeasurementDecoder::mfFrequency) && previous >= 0) {
        m_rds.Clear(m_measurements.RbdsMode());
        RdsLine();
    }
}

void MonitorSession::RdsLine()
{
    if (!m_sink)
        return;
    const TRdsTexts& t = m_rds.Texts();
    TRdsTexts& was = m_printedRds;
    JsonLine line("rds");
    bool any = false;
    // Adds the key and updates the remembered value only when the text has changed.
    const auto text = [&](const char* key, const QString& now, QString& before) {
        if (now == before)
            return;
        before = now;
        line.Str(key, now);
        any = true;
    };
    text("pi", t.Pi, was.Pi);
    text("pty", t.Pty, was.Pty);
    text("tp", t.Tp, was.Tp);
    text("ta", t.Ta, was.Ta);
    text("ms", t.Ms, was.Ms);
    // DI is printed as a number, or as null when it does not parse, and di_text is always added
    // with it.
    if (t.Di != was.Di || t.DiAll != was.DiAll) {
        was.Di = t.Di;
        was.DiAll = t.DiAll;
        bool ok = false;
        const int di = t.Di.toInt(&ok);
        ok ? line.Int("di", di) : line.Null("di");
        line.Str("di_text", t.DiAll);
        any = true;
    }
    text("ps", t.Ps, was.Ps);
    text("rt_a", t.RtA, was.RtA);
    text("rt_b", t.RtB, was.RtB);
    text("clock", t.Clock.Full, was.Clock.Full);
    // The whole AF list is printed again when the method or any entry changes.
    if (t.AfMethod != was.AfMethod || t.AfList != was.AfList) {
        was.AfMethod = t.AfMethod;
        was.AfList = t.AfList;
        line.Str("af_method", t.AfMethod);
        line.List("af", t.AfList);
        any = true;
    }
    if (any)
        Print(line.Text());
}

// Only the first outcome counts; later calls return without changing the exit status.
void MonitorSession::SessionEnded(TSessionOutcome outcome)
{
    if (m_finished)
        return;
    m_finished = true;
    m_outcome = outcome;
    m_exit = ExitCodeOf(outcome);
    if (OnFinished)
        OnFinished(this);
}
