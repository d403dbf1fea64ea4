/*
 * Drives one receiver's session from its window's device events. A connect action starts a status
 * check, in which a fresh port scanner probes the status port; a 100 ms timer and the scanner's
 * idle report end it, and a mode byte of 0 or 1 lets the device get a TCP data connection. Once
 * connected the session requests the serial, logs in when it matches, asks for the version when
 * the last channel record arrives and gates on the firmware. Any disconnection ends in SessionEnd,
 * which resets the session and reports an outcome taken from m_pending or m_closeRequested.
 */
#include "monitor/TDeviceSession.h"
#include "link/CodePage.h"
#include "link/Packets.h"
#include "link/TConnTCPfun.h"
#include "link/TStatusPortScanner.h"
#include "monitor/IpText.h"
#include "monitor/VersionField.h"
#include "registry/TDev.h"
#include "registry/TDeviceConfig.h"
#include <QObject>
#include <QTimer>

namespace {

// A channel section covering this record index triggers the version request in HandleChannels.
constexpr int kChannelVersionTrigger = PacketSize::ChannelCount - 1; // the last channel's record

// Code 2 (logged in) is handled before this; codes 3..7 are refusals, anything else asNone, which
// the caller ignores.
TAuthState RefusalState(uint8_t code)
{
    switch (code) {
    case 3: return asWrongPassword;
    case 4: return asGsmSession;
    case 5: return asSnmpSession;
    case 6: return asUnknownReason;
    case 7: return asBadSequence;
    default: return asNone;
    }
}

} // namespace

// An empty translator falls back to Tr. The timer and every queued call hang on m_context, so
// destroying it stops the timer and drops calls that would reach a dead session.
TDeviceSession::TDeviceSession(TTranslator tr)
    : m_tr(tr ? std::move(tr) : TTranslator(Tr)), m_context(std::make_unique<QObject>())
{
    m_checkTimer = new QTimer(m_context.get());
    QObject::connect(m_checkTimer, &QTimer::timeout, m_context.get(), [this] { PollCheck(); });
}

TDeviceSession::~TDeviceSession()
{
    // Order matters: the scanner first, whose end waits for its thread; then m_context, cancelling
    // the timer and queued calls, including a pending clear of m_retired; then the retired
    // connections.
    ReleaseScanner();
    m_context.reset();
    m_retired.clear();
}

void TDeviceSession::SetDevice(TDev* dev)
{
    m_dev = dev;
    TStatusBarText idle;
    if (dev && LinkStatusText(stIdle, asNone, Alias(), m_tr, idle))
        SetStatus(idle);
}

QString TDeviceSession::Alias() const
{
    return m_dev && m_dev->Config() ? m_dev->Config()->Alias() : QString();
}

void TDeviceSession::SetScannerTimes(int limitMs, int pollMs)
{
    m_scanLimitMs = limitMs;
    m_scanPollMs = pollMs;
}

bool TDeviceSession::Checking() const
{
    return m_check != TCheck::None;
}

void TDeviceSession::SetStatus(const TStatusBarText& text)
{
    // Stored before the event, so a handler reading StatusText() already sees the new text.
    m_statusText = text;
    if (OnStatusText)
        OnStatusText(text);
}

void TDeviceSession::SetAuth(TAuthState auth)
{
    if (auth == m_auth)
        return;
    m_auth = auth;
    if (OnSessionChange)
        OnSessionChange();
}

void TDeviceSession::Finish(TSessionOutcome outcome)
{
    m_outcome = outcome;
    if (OnOutcome)
        OnOutcome(outcome);
}

void TDeviceSession::Send(const QByteArray& payload)
{
    if (m_dev)
        m_dev->SendBytes(payload, true);
}

void TDeviceSession::RequestSerial()
{
    Send(BuildRequest(::RequestSerial));
}

void TDeviceSession::Login()
{
    if (!m_dev || !m_dev->Config())
        return;
    Send(TLoginPacket{ToCodePage(m_dev->Config()->Password())}.Build());
}

void TDeviceSession::Tune(int kHz)
{
    Send(TTunePacket{kHz}.Build());
}

// ---- Connecting -------------------------------------------------------------------------

void TDeviceSession::DeviceAction(TDev* dev, TdAction action)
{
    if (dev != m_dev || !m_dev)
        return;
    switch (action) {
    case daConnect:
        if (OnConnectButton)
            OnConnectButton(T("Disconnect"), false);
        StartConnect();
        break;
    case daDisconnect:
        // A disconnection the session raises itself is not a user request; any other marks the
        // close as requested, so SessionEnd reports Closed, and ends a running check.
        if (!m_ownDisconnect) {
            m_closeRequested = true;
            CancelCheck();
        }
        if (OnConnectButton)
            OnConnectButton(T("Connect"), m_dev->Connection() == nullptr);
        break;
    default:
        break;
    }
}

void TDeviceSession::StartConnect()
{
    if (!m_dev->Config())
        return;
    // A connection already given since the last disconnection is reconnected without a new check.
    if (m_connectionSetUp) {
        GiveConnection();
        return;
    }
    if (m_check != TCheck::None)
        return; // the check under way decides
    m_outcome = TSessionOutcome::None;
    m_closeRequested = false;
    // The device would start a connection it already has as soon as this handler returns, before
    // the check has answered; a new one is set up once it has.
    RetireConnection();
    // A scanner of its own for each check: idle from the start, so there is nothing to stop and
    // wait for.
    m_scanner = std::make_unique<TStatusPortScanner>();
    // The times are read here, which is why SetScannerTimes applies from the next check.
    m_scanner->SetTimeLimit(m_scanLimitMs);
    m_scanner->SetPollInterval(m_scanPollMs);
    m_scanner->OnStateChange = [this](TStatusPortScanner*, uint8_t state, int) { ScannerStateChanged(state); };
    BeginCheck();
    // Polls every 100 ms; together with the scanner's queued idle report, whichever finds the
    // scanner done first ends the check.
    m_checkTimer->start(100);
}

void TDeviceSession::RetireConnection()
{
    TConn* old = m_dev->Connection();
    if (!old)
        return;
    m_dev->DetachConnection();
    Retire(old);
}

void TDeviceSession::Retire(TConn* conn)
{
    // Takes ownership; one queued clear frees every connection retired before it runs.
    m_retired.emplace_back(conn);
    // Queued: this may run inside a hand-over of that very connection, which its end waits for.
    QMetaObject::invokeMethod(m_context.get(), [this] { m_retired.clear(); }, Qt::QueuedConnection);
}

// Stops a running check and reports Closed; without a check it does nothing.
void TDeviceSession::CancelCheck()
{
    if (m_check == TCheck::None)
        return;
    m_check = TCheck::None;
    m_checkTimer->stop();
    ReleaseScanner();
    Finish(TSessionOutcome::Closed);
}

void TDeviceSession::ReleaseScanner()
{
    // Its end waits for its thread; a state report still pending then goes nowhere.
    m_scanner.reset();
}

void TDeviceSession::BeginCheck()
{
    const TDeviceConfig* c = m_dev->Config();
    m_scanner->ClearNodes();
    m_scanner->AddNode(m_dev->ID, IpToText(c->IP(), false), "Status", c->StatusPort());
    m_scanner->StartScan();
    m_check = TCheck::Running;
}

void TDeviceSession::ScannerStateChanged(uint8_t state)
{
    if (m_check != TCheck::Running)
        return;
    // Busy states are shown as they come; idle ends the check through a queued PollCheck, because
    // FinishCheck destroys the scanner and must not run inside its own callback.
    if (state != ssIdle)
        SetStatus(StatusCheckText(state, m_tr));
    else
        QMetaObject::invokeMethod(m_context.get(), [this] { PollCheck(); }, Qt::QueuedConnection);
}

void TDeviceSession::PollCheck()
{
    // Later calls after the check has finished see TCheck::None and do nothing.
    if (m_dev && m_check == TCheck::Running && !m_scanner->Busy())
        FinishCheck();
}

void TDeviceSession::FinishCheck()
{
    m_check = TCheck::None;
    m_checkTimer->stop();
    // Copied before ReleaseScanner destroys the scanner that holds it.
    const TTCPNode node = m_scanner->Node(0);
    // The scanner's thread polls even while idle; a window waits for its next check without it.
    ReleaseScanner();
    if (node.Result != stConnected || node.Reply.isEmpty()) {
        CheckFailed(TSessionOutcome::Unreachable, UnreachableText(m_tr));
        return;
    }
    // The reply's first byte is the receiver's mode: 0 and 1 let the connection go ahead, anything
    // higher is reported as busy.
    const uint8_t mode = uint8_t(node.Reply[0]);
    if (mode > 1) {
        CheckFailed(TSessionOutcome::Busy, BusyText(mode, m_tr));
        return;
    }
    GiveConnection();
}

void TDeviceSession::CheckFailed(TSessionOutcome outcome, const TStatusBarText& text)
{
    SetStatus(text);
    if (OnMessage)
        OnMessage(TMessageKind::Information, text.Text);
    // An existing connection is told to end; otherwise the device is disconnected with
    // m_ownDisconnect set, so the daDisconnect it raises is not taken as a user close.
    if (TConn* conn = m_dev->Connection()) {
        conn->Disconnect(stDisconnected);
    } else {
        m_ownDisconnect = true;
        m_dev->Disconnect();
        m_ownDisconnect = false;
    }
    Finish(outcome);
}

void TDeviceSession::GiveConnection()
{
    const TDeviceConfig* c = m_dev->Config();
    // An existing TConnTCPfun is reused; a connection of any other kind is replaced and retired.
    auto* conn = dynamic_cast<TConnTCPfun*>(m_dev->Connection());
    if (!conn) {
        auto fresh = std::make_unique<TConnTCPfun>(true);
        if (OnConnectionCreated)
            OnConnectionCreated(fresh.get());
        conn = fresh.get();
        TConn* old = m_dev->Connection();
        // The registry ends and frees a device's connection; a replaced one is ours to free.
        m_dev->SetConnection(fresh.release());
        if (old)
            Retire(old);
    }
    conn->SetParams({IpToText(c->IP(), false).toLatin1(), QByteArray::number(c->DataPort())});
    m_dev->SetSilent(false);
    conn->SetSilent(m_dev->Silent());
    // Set before Connect, so a later connect action goes straight back to GiveConnection.
    m_connectionSetUp = true;
    conn->Connect();
}

// ---- Session ----------------------------------------------------------------------------

void TDeviceSession::DeviceStatus(TDev* dev, TConnStatus status)
{
    if (dev != m_dev || !m_dev)
        return;
    if (status == stConnected) {
        // Each connection counts its own version requests; the serial request starts the serial,
        // login and version chain.
        m_versionRequests = 0;
        RequestSerial();
        if (OnLinkConnected)
            OnLinkConnected();
        if (OnConnectButton)
            OnConnectButton(T("Disconnect"), true);
    } else if (status == stDisconnected) {
        SessionEnd();
        return;
    }
    TStatusBarText text;
    if (LinkStatusText(status, m_auth, Alias(), m_tr, text))
        SetStatus(text);
}

void TDeviceSession::SessionEnd()
{
    if (OnFrequencyDisplay)
        OnFrequencyDisplay(false);
    // Raised by the session itself, so DeviceAction does not take it as a user close.
    m_ownDisconnect = true;
    m_dev->Disconnect();
    m_ownDisconnect = false;
    if (OnConnectButton)
        OnConnectButton(T("Connect"), true);
    if (OnLinkDisconnected)
        OnLinkDisconnected();
    if (OnControlsEnabled)
        OnControlsEnabled(false);
    // The plain text first; a refusal reason replaces it.
    TStatusBarText text;
    LinkStatusText(stDisconnected, asNone, Alias(), m_tr, text);
    SetStatus(text);
    if (m_auth != asNone && m_auth != asLoggedIn && LinkStatusText(stDisconnected, m_auth, Alias(), m_tr, text))
        SetStatus(text);

    // A reason from DisconnectFor wins, then a user close, then a lost link. E.g. LoginReply code
    // 3 sets asWrongPassword and LoginRefused, so the refusal text replaces the plain one and the
    // outcome is LoginRefused.
    TSessionOutcome outcome = m_pending;
    if (outcome == TSessionOutcome::None)
        outcome = m_closeRequested ? TSessionOutcome::Closed : TSessionOutcome::LinkLost;
    m_pending = TSessionOutcome::None;
    m_closeRequested = false;
    // Cleared so the next connect runs a new status check.
    m_connectionSetUp = false;
    const bool changed = m_auth != asNone || m_versionKnown || !m_firmware.isEmpty() || !m_second.isEmpty();
    m_auth = asNone;
    m_versionKnown = false;
    m_firmware.clear();
    m_second.clear();
    if (changed && OnSessionChange)
        OnSessionChange();
    Finish(outcome);
}

void TDeviceSession::DisconnectFor(TSessionOutcome outcome)
{
    m_pending = outcome;
    m_ownDisconnect = true;
    m_dev->Disconnect();
    m_ownDisconnect = false;
}

void TDeviceSession::DevicePackets(TDev* dev, const TChangeArray& packets, int32_t count)
{
    if (dev != m_dev || !m_dev)
        return;
    // A negative count handles nothing; a count beyond the array stops at its end.
    const int n = qBound(0, int(count), int(packets.size()));
    for (int i = 0; i < n; ++i)
        HandlePacket(packets[size_t(i)]);
}

void TDeviceSession::HandlePacket(const TChange& change)
{
    const QByteArray& p = change.Data;
    if (change.Flag != 0 || p.isEmpty())
        return;
    const auto id = uint8_t(p[0]);
    const TPacketSpec* layout = FindPacket(TPacketDir::FromDevice, id);
    if (!layout || p.size() < layout->MinLength)
        return; // unknown ids and packets shorter than their layout
    // Before login only the serial and login replies pass; the rest are neither handled nor passed
    // on.
    if (id != SerialReply && id != LoginReply && m_auth != asLoggedIn)
        return;
    switch (id) {
    case SerialReply: HandleSerial(p); break;
    case LoginReply: HandleLoginReply(p); break;
    case SectionDataChannels: HandleChannels(p); break;
    case VersionBlock: HandleVersion(p); break;
    case NetworkConfig:
        if (OnControlsEnabled)
            OnControlsEnabled(true);
        break;
    default: break;
    }
    if (OnPacket)
        OnPacket(change);
}

void TDeviceSession::HandleSerial(const QByteArray& p)
{
    const auto reply = TSerialReplyPacket::Parse(p);
    if (!reply || !m_dev->Config())
        return;
    // A mismatch disconnects with SerialMismatch before any login; a match logs in, even when
    // already logged in, after an error message.
    if (reply->Serial != ToCodePage(m_dev->Config()->Serial())) {
        DisconnectFor(TSessionOutcome::SerialMismatch);
        if (OnMessage)
            OnMessage(TMessageKind::Error, T("Device Serial Mismatch! Please Check Device!"));
        return;
    }
    if (m_auth == asLoggedIn && OnMessage)
        OnMessage(TMessageKind::Error, T("Get Serial While Authenticated!"));
    Login();
}

void TDeviceSession::HandleLoginReply(const QByteArray& p)
{
    const auto reply = TLoginReplyPacket::Parse(p);
    if (!reply)
        return;
    if (reply->Code == 2) {
        SetAuth(asLoggedIn);
        if (OnFrequencyDisplay)
            OnFrequencyDisplay(true);
        return;
    }
    const TAuthState refused = RefusalState(reply->Code);
    if (refused == asNone)
        return; // codes 0, 1 and above 7 change nothing
    // Recorded before SetAuth, so an OnSessionChange handler already reads the new RefusalCode().
    m_refusal = reply->Code;
    SetAuth(refused);
    DisconnectFor(TSessionOutcome::LoginRefused);
}

void TDeviceSession::HandleChannels(const QByteArray& p)
{
    // Once the version is known no requests go out; until then every section covering the trigger
    // record sends one, counted in m_versionRequests.
    if (m_versionKnown)
        return;
    const auto section = TSectionPacket::Parse(TPacketDir::FromDevice, p);
    if (!section || section->Index < 0)
        return;
    // A trailing partial record is not counted; the section covers Index .. Index + records − 1.
    const int records = int(section->Bytes.size()) / PacketSize::ChannelRecord;
    if (section->Index <= kChannelVersionTrigger && kChannelVersionTrigger < section->Index + records) {
        ++m_versionRequests;
        Send(BuildRequest(RequestVersion));
    }
}

void TDeviceSession::HandleVersion(const QByteArray& p)
{
    const auto block = TVersionBlockPacket::Parse(p);
    if (!block)
        return;
    m_versionKnown = true;
    m_firmware = FromCodePage(block->Firmware);
    m_second = FromCodePage(block->Second);
    const int major = VersionField(m_firmware, 0);
    const int minor = VersionField(m_firmware, 1);
    // Raised before the gate, so listeners see the versions even of refused firmware.
    if (OnSessionChange)
        OnSessionChange();
    // Major 2 with minor 7, and any major 3, are refused; 2.8 and up is accepted and asked for its
    // network configuration; major 4 and up is accepted without that request.
    if (major < 4 && !(major == 2 && minor >= 8)) {
        SetAuth(asIncompatibleHardware);
        DisconnectFor(TSessionOutcome::Incompatible);
    } else if (major == 2 && minor >= 8) {
        Send(BuildRequest(RequestNetwork));
    }
}
