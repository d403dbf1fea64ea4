/*
 * Drives one receiver through a fixed order of steps: Start connects and arms an overall timer,
 * VersionReady starts the retrieval once login and version are known, Retrieved hands the full
 * store to OnRetrieved and the edit, Edit records the bytes each changed section should hold and
 * commits, UploadDone reads everything back, and Verify compares. Each step handler first checks
 * m_step, so a callback arriving after the session has moved on or is closing does nothing. Stop
 * and LinkEnded both settle the outcome, and the first outcome set is the one kept. MaybeFinish
 * reports only when the outcome is known and the link is down.
 */
#include "config/TConfigSession.h"
#include "link/TProtocolAutomata.h"
#include "monitor/THeadlessDeviceForm.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include <QObject>
#include <QTimer>

// Gives each outcome a fixed lowercase name for reports; a value outside the listed ones yields
// "?".
const char* ConfigOutcomeName(TConfigOutcome o)
{
    switch (o) {
    case TConfigOutcome::Pending: return "pending";
    case TConfigOutcome::Done: return "done";
    case TConfigOutcome::Unreachable: return "unreachable";
    case TConfigOutcome::Busy: return "busy";
    case TConfigOutcome::SerialMismatch: return "serial-mismatch";
    case TConfigOutcome::LoginRefused: return "login-refused";
    case TConfigOutcome::Incompatible: return "incompatible";
    case TConfigOutcome::LinkLost: return "link-lost";
    case TConfigOutcome::RetrieveFailed: return "retrieve-failed";
    case TConfigOutcome::Refused: return "refused";
    case TConfigOutcome::NotConfirmed: return "not-confirmed";
    case TConfigOutcome::TimedOut: return "timed-out";
    }
    return "?";
}

// Builds a fresh registry device from the target, with a headless window as its form. m_form's
// static_cast relies on FormFactory always producing a THeadlessDeviceForm.
TConfigSession::TConfigSession(TDevManager& registry, const TConfigTarget& target)
    : m_registry(registry), m_target(target), m_context(std::make_unique<QObject>())
{
    auto config = std::make_unique<TDeviceConfig>();
    config->SetAlias(target.Alias.isEmpty() ? target.Serial : target.Alias);
    config->SetSerial(target.Serial);
    config->SetPassword(target.Password);
    config->SetIP(target.IP);
    config->SetDataPort(target.DataPort);
    config->SetStatusPort(target.StatusPort);
    auto dev = std::make_unique<TDev>();
    dev->SetConfig(std::move(config));
    dev->SetAutomaton(std::make_unique<TPAQM7100>());
    dev->FormFactory = [](TDev*) { return std::make_unique<THeadlessDeviceForm>().release(); };
    m_dev = m_registry.Add(std::move(dev));
    m_form = static_cast<THeadlessDeviceForm*>(m_dev->GetForm());
    m_link = std::make_unique<TSettingsLink>(m_form->Session());

    TDeviceSession& s = m_form->Session();
    // Every session hook is routed here: packets and link state go to the settings link, while
    // version changes and the session's end go to this object's step handlers.
    s.OnPacket = [this](const TChange& c) { m_link->HandlePacket(c); };
    s.OnLinkConnected = [this] {
        m_linkUp = true;
        m_link->LinkConnected();
    };
    s.OnLinkDisconnected = [this] { m_link->LinkDown(); };
    s.OnSessionChange = [this] { VersionReady(); };
    s.OnOutcome = [this](TSessionOutcome o) { LinkEnded(o); };
    m_link->Transfer().OnUploadDone = [this](const QStringList& lost) { UploadDone(lost); };
}

TConfigSession::~TConfigSession()
{
    // m_link was built on the form's session, so it is destroyed before the registry frees that
    // form.
    m_link.reset();
    // The registry frees the window (and the session in it) before the connection.
    m_registry.Remove(m_dev);
}

TDeviceSession& TConfigSession::Session() { return m_form->Session(); }

void TConfigSession::SetTimes(const TSettingsTransfer::TTimes& t, int scanLimitMs, int scanPollMs)
{
    m_link->Transfer().SetTimes(t);
    Session().SetScannerTimes(scanLimitMs, scanPollMs);
}

void TConfigSession::Start(TEdit edit, int overallMs)
{
    m_edit = std::move(edit);
    m_step = TStep::Login;
    // The timer is tied to m_context and so cannot fire after this object is gone. It only forces
    // TimedOut while no outcome has been set yet.
    QTimer::singleShot(overallMs, m_context.get(), [this] {
        if (m_outcome == TConfigOutcome::Pending)
            Stop(TConfigOutcome::TimedOut);
    });
    m_dev->Connect();
}

void TConfigSession::VersionReady()
{
    // The hook fires on every session change, but the retrieval starts only once: in the Login
    // step, after login succeeds and the version is known.
    if (m_step != TStep::Login || Session().AuthState() != asLoggedIn || !Session().VersionKnown())
        return;
    m_step = TStep::Retrieve;
    // The version rules run on the same packet: let them finish before asking.
    QTimer::singleShot(0, m_context.get(), [this] { m_link->Retrieve([this](TRetrieveResult r) { Retrieved(r); }); });
}

void TConfigSession::Retrieved(TRetrieveResult r)
{
    if (m_step != TStep::Retrieve)
        return;
    // Failed maps to RetrieveFailed; any other incomplete result means the link went away.
    if (r != TRetrieveResult::Complete)
        return Stop(r == TRetrieveResult::Failed ? TConfigOutcome::RetrieveFailed : TConfigOutcome::LinkLost);
    if (OnRetrieved)
        OnRetrieved(*this);
    // OnRetrieved may itself call Stop, in which case the edit is skipped.
    if (m_outcome != TConfigOutcome::Pending)
        return;
    // Without an edit the session is a plain read and ends here.
    if (!m_edit)
        return Stop(TConfigOutcome::Done);
    Edit();
}

void TConfigSession::Edit()
{
    TRemoteSettings& store = m_link->Store();
    const QString why = m_edit(store);
    if (!why.isEmpty()) {
        m_detail = why;
        // A refused edit discards every working change, so nothing is sent and the outcome is
        // Refused.
        store.Reset();
        return Stop(TConfigOutcome::Refused);
    }
    // In the order they go out.
    m_expected.clear();
    // Records, in upload order, each section's Working bytes as they stand before Commit; Verify
    // later expects the receiver to return exactly these. Every name also starts out in
    // m_uploaded.
    for (const auto& [name, payload] : TSettingsTransfer::UploadPackets(store)) {
        m_expected.append({name, store.Find(name)->Working});
        m_uploaded << name;
    }
    // Nothing changed, so there is nothing to commit, and the session is done without writing.
    if (m_expected.isEmpty())
        return Stop(TConfigOutcome::Done);
    m_step = TStep::Upload;
    store.Commit();
}

void TConfigSession::UploadDone(const QStringList& notConfirmed)
{
    if (m_step != TStep::Upload)
        return;
    // Sections that were not confirmed are removed from m_uploaded, so Uploaded lists only the
    // confirmed ones. A link still up means the receiver did not confirm (NotConfirmed); otherwise
    // the result is LinkLost.
    if (!notConfirmed.isEmpty()) {
        m_detail = QStringLiteral("not written: %1").arg(notConfirmed.join(QStringLiteral(", ")));
        for (const QString& n : notConfirmed)
            m_uploaded.removeAll(n);
        return Stop(m_dev->IsConnected() ? TConfigOutcome::NotConfirmed : TConfigOutcome::LinkLost);
    }
    // Read everything back from a fresh state: the receiver's bytes, not ours.
    m_step = TStep::Verify;
    m_link->Store().Reset();
    m_link->Retrieve([this](TRetrieveResult r) { Verify(r); });
}

void TConfigSession::Verify(TRetrieveResult r)
{
    if (m_step != TStep::Verify)
        return;
    if (r != TRetrieveResult::Complete) {
        m_detail = QStringLiteral("written but not read back");
        return Stop(r == TRetrieveResult::Failed ? TConfigOutcome::NotConfirmed : TConfigOutcome::LinkLost);
    }
    QStringList differ;
    // A section that is missing after the read-back counts as differing; for example, a mismatch
    // in section "3" gives the detail "read back differs: 3".
    for (const auto& [name, bytes] : m_expected) {
        const TSettingsSection* s = m_link->Store().Find(name);
        if (!s || s->Working != bytes)
            differ << name;
    }
    if (!differ.isEmpty()) {
        m_detail = QStringLiteral("read back differs: %1").arg(differ.join(QStringLiteral(", ")));
        return Stop(TConfigOutcome::NotConfirmed);
    }
    Stop(TConfigOutcome::Done);
}

void TConfigSession::Stop(TConfigOutcome outcome)
{
    // The first outcome wins; a later Stop, such as the timer firing during closing, only
    // disconnects again.
    if (m_outcome == TConfigOutcome::Pending)
        m_outcome = outcome;
    m_step = TStep::Closing;
    m_dev->Disconnect();
    // While the link is still up this reports nothing; LinkEnded completes the finish once the
    // connection closes.
    MaybeFinish();
}

void TConfigSession::LinkEnded(TSessionOutcome o)
{
    m_linkUp = false;
    // A link that ends before any outcome was set gets its session reason; any reason not listed
    // becomes LinkLost.
    if (m_outcome == TConfigOutcome::Pending) {
        switch (o) {
        case TSessionOutcome::Unreachable: m_outcome = TConfigOutcome::Unreachable; break;
        case TSessionOutcome::Busy: m_outcome = TConfigOutcome::Busy; break;
        case TSessionOutcome::SerialMismatch: m_outcome = TConfigOutcome::SerialMismatch; break;
        case TSessionOutcome::LoginRefused: m_outcome = TConfigOutcome::LoginRefused; break;
        case TSessionOutcome::Incompatible: m_outcome = TConfigOutcome::Incompatible; break;
        default: m_outcome = TConfigOutcome::LinkLost; break;
        }
        m_step = TStep::Closing;
    }
    MaybeFinish();
}

void TConfigSession::MaybeFinish()
{
    // Finished needs a settled outcome and a down link, and m_finishedCalled keeps OnFinished to
    // one call even when MaybeFinish runs from both Stop and LinkEnded.
    if (!Finished() || m_finishedCalled)
        return;
    m_finishedCalled = true;
    // Out of the session's own call stack: the caller may free this object.
    QTimer::singleShot(0, m_context.get(), [this] {
        if (OnFinished)
            OnFinished(*this);
    });
}
