/*
 * Runs one receiver's health check over a headless device session. The constructor registers a
 * device with a copy of the record and hooks the session's packet and outcome callbacks. Every
 * packet is fed to m_state, which produces the answers that are sent back. After the version
 * block, one settings request is sent, and its first section gives the receiver's zone. The check
 * ends when Complete holds, the session fails, or the timeout fires. Finish then closes a live
 * link and waits for the outcome, or for the 5-second guard, before setting Done and calling
 * OnDone.
 */
#include "HealthProbe.h"
#include "link/PacketCommands.h"
#include "monitor/IpText.h"
#include "monitor/THeadlessDeviceForm.h"
#include "registry/TDev.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include <QJsonArray>

namespace {

QString OutcomeText(TSessionOutcome o)
{
    switch (o) {
    case TSessionOutcome::Unreachable: return QStringLiteral("device unreachable");
    case TSessionOutcome::Busy: return QStringLiteral("device busy");
    case TSessionOutcome::SerialMismatch: return QStringLiteral("serial mismatch");
    case TSessionOutcome::LoginRefused: return QStringLiteral("login refused");
    case TSessionOutcome::Incompatible: return QStringLiteral("incompatible firmware");
    // Every other outcome is reported as a lost link.
    default: return QStringLiteral("link lost");
    }
}

} // namespace

// The address is the IP text and the data port joined by a colon.
HealthProbe::HealthProbe(TDevManager& registry, const TDeviceConfig& record, int timeoutSeconds)
    : m_registry(registry), m_serial(record.Serial()), m_alias(record.Alias()),
      m_address(QStringLiteral("%1:%2").arg(IpToText(record.IP(), false)).arg(record.DataPort()))
{
    auto config = std::make_unique<TDeviceConfig>();
    // The round trip through the byte form gives the probe's device its own config object.
    config->FromBytes(record.ToBytes());
    m_dev = THeadlessDeviceForm::AddDevice(m_registry, std::move(config), &m_form);

    TDeviceSession& s = m_form->Session();
    s.OnPacket = [this](const TChange& c) {
        // Packets that arrive after the probe has ended are ignored.
        if (m_done)
            return;
        for (const QByteArray& answer : m_state.Handle(c.Data))
            m_dev->SendBytes(answer, true);
        // The status block's clock is in the receiver's zone, which its general section holds;
        // asked for once the session is through its version gate.
        const uint8_t id = c.Data.isEmpty() ? 0 : uint8_t(c.Data[0]);
        if (id == VersionBlock && !m_askedGeneral) {
            m_askedGeneral = true;
            m_dev->SendBytes(BuildRequest(RequestSettings), true);
        } else if (id == SectionData1 && !m_hasGeneral) {
            // Only the first SectionData1 packet that parses sets the zone.
            if (const auto section = TSectionPacket::Parse(TPacketDir::FromDevice, c.Data)) {
                m_hasGeneral = true;
                m_zone = ReceiverZone(section->Bytes);
            }
        }
        if (Complete())
            Finish(QString());
    };
    s.OnOutcome = [this](TSessionOutcome o) {
        // An outcome during closing is the expected end of the link. Any other outcome before the
        // end is a failed session, and its reason becomes the problem.
        if (m_closing) {
            m_closing = false;
            m_closeGuard.stop();
            m_done = true;
            if (OnDone)
                OnDone();
        } else if (!m_done) {
            Finish(OutcomeText(o));
        }
    };
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeoutSeconds * 1000);
    QObject::connect(&m_timeout, &QTimer::timeout, [this] { Finish(QStringLiteral("readings incomplete after the timeout")); });
    m_close.setSingleShot(true);
    m_close.setInterval(0);
    QObject::connect(&m_close, &QTimer::timeout, [this] { m_dev->Disconnect(); });
    m_closeGuard.setSingleShot(true);
    m_closeGuard.setInterval(5000);
    // If OnOutcome has already ended the close, m_closing is false and this does nothing, so
    // OnDone runs once.
    QObject::connect(&m_closeGuard, &QTimer::timeout, [this] {
        if (!m_closing)
            return;
        m_closing = false;
        m_done = true;
        if (OnDone)
            OnDone();
    });
}

HealthProbe::~HealthProbe()
{
    // The registry frees the window (and its session) before the connection.
    m_registry.Remove(m_dev);
}

void HealthProbe::Start()
{
    // The timeout is armed before Connect, so a connection attempt that never reports still ends
    // the check.
    m_timeout.start();
    m_dev->Connect();
}

bool HealthProbe::Complete() const
{
    // The MAC is only needed when the state has a WAN editor. The general section is needed for
    // the receiver's zone.
    return m_state.Status() && m_state.Network() && m_state.Uptime() && !m_state.FirmwareVersion().isEmpty()
           && (m_state.Mac() || !m_state.HasWanEditor()) && m_hasGeneral;
}

void HealthProbe::Finish(const QString& problem)
{
    // The first call wins. Later calls while closing or after the end change neither the problem
    // nor the time.
    if (m_done || m_closing)
        return;
    m_timeout.stop();
    m_problem = problem;
    // The check time is recorded here, and JudgeHealth later uses it with the zone for the clock
    // drift.
    m_at = QDateTime::currentDateTime();
    // A link still up is closed first; its end reports back through OnOutcome.
    if (m_dev->IsConnected()) {
        m_closing = true;
        m_close.start();
        m_closeGuard.start();
        return;
    }
    m_done = true;
    if (OnDone)
        OnDone();
}

THealthLevel HealthProbe::Level(const THealthLimits& limits) const
{
    // Any problem makes the level Unknown, whatever the limits are.
    if (!m_problem.isEmpty())
        return THealthLevel::Unknown;
    return JudgeHealth(m_state, limits, m_at, m_zone).Level;
}

QJsonObject HealthProbe::Report(const THealthLimits& limits) const
{
    QJsonObject o{{"serial", m_serial}, {"alias", m_alias}, {"address", m_address}};
    QJsonArray reasons;
    THealthLevel level = THealthLevel::Unknown;
    if (!m_problem.isEmpty()) {
        reasons.append(QStringLiteral("UNKNOWN: ") + m_problem);
    } else {
        const THealthVerdict v = JudgeHealth(m_state, limits, m_at, m_zone);
        level = v.Level;
        for (const QString& r : v.Reasons)
            reasons.append(r);
    }
    o["status"] = QLatin1String(HealthLevelName(level));
    o["reasons"] = reasons;
    // The readings are included even when a problem made the level Unknown.
    o["readings"] = HealthReadings(m_state, m_at, m_zone);
    return o;
}
