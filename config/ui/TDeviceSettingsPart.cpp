/*
 * Joins one device window to the receiver's remote settings: a TSettingsLink over the window's
 * session feeds a TRemoteSettings store, and a TSchedulerPage placed in tabScheduler edits that
 * store directly. Wire chains this part's handlers after the session's existing ones, so the
 * window sees packets and link events first and then the link. It turns link events (retrieval
 * attempts and results, upload confirmation, the auto-save countdown) into status text, message
 * boxes and page refreshes. The window's pending-edit hooks, the upload button and tab switches
 * all work on the same store, and each Commit or Reset here is followed by RefreshSchedulerView.
 * The part is found again by its object name, so Attach makes at most one per window.
 */
#include "config/ui/TDeviceSettingsPart.h"
#include "config/SchedulerRules.h"
#include "config/SettingsFields.h"
#include "config/ui/DeviceSettingsDialog.h"
#include "config/ui/TSchedulerPage.h"
#include "map/ui/TBalloon.h"
#include "monitor/VersionField.h"
#include "monitor/ui/TDeviceForm.h"
#include "monitor/ui/TDeviceFormServices.h"
#include "monitor/ui/TMetersPage.h"
#include "monitor/ui/TTuningPanel.h"
#include "monitor/ui/WidgetHelpers.h"
#include "registry/TDev.h"
#include "registry/TDeviceConfig.h"
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Program-wide replacement for the auto-save question, shared by every window's part; as a
// function-local static it is built on first use. While it stays empty, AutoSaveDue falls back to
// the window's message box.
std::function<bool(QWidget*, const QString&)>& AutoSaveQuestion()
{
    static std::function<bool(QWidget*, const QString&)> ask;
    return ask;
}

} // namespace

void TDeviceSettingsPart::SetAutoSaveQuestion(std::function<bool(QWidget*, const QString&)> ask)
{
    // Applies at once to all parts, including those already attached, because AutoSaveDue reads it
    // at each prompt; an empty function brings back the message box.
    AutoSaveQuestion() = std::move(ask);
}

TDeviceSettingsPart* TDeviceSettingsPart::Attach(TDeviceForm& form)
{
    // Returning the existing part keeps a second Attach from chaining the session handlers a
    // second time.
    if (TDeviceSettingsPart* existing = Of(form))
        return existing;
    return new TDeviceSettingsPart(form); // owned by the window (Qt parent)
}

TDeviceSettingsPart* TDeviceSettingsPart::Of(TDeviceForm& form)
{
    // Searches only the form's direct QObject children for the name the constructor sets; the
    // static_cast relies on no other direct child of the form carrying that object name.
    return static_cast<TDeviceSettingsPart*>(form.findChild<QObject*>(QStringLiteral("DeviceSettingsPart"), Qt::FindDirectChildrenOnly));
}

TDeviceSettingsPart::TDeviceSettingsPart(TDeviceForm& form)
    : QObject(&form), m_form(form), m_link(form.Session())
{
    setObjectName(QStringLiteral("DeviceSettingsPart"));
    // The page writes into the link's own store, so its edits are exactly what Store().Commit and
    // Reset act on.
    m_page = new TSchedulerPage(m_link.Store(), TDeviceFormServices::Get().Translate, form.tabScheduler);
    auto* layout = new QVBoxLayout(form.tabScheduler);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    // Wire runs before StartKeepAlive, so the link's callbacks are already in place when it starts
    // working.
    Wire();
    m_link.StartKeepAlive();
    // Captures the form rather than this part; OpenDeviceSettings is called without an object, as
    // a helper that takes the form.
    form.OnSettingsClick = [&form] { OpenDeviceSettings(form); };
}

QString TDeviceSettingsPart::T(const char* s) const { return TDeviceFormServices::Get().Translate(s); }

void TDeviceSettingsPart::Wire()
{
    TDeviceSession& s = m_form.Session();
    // The window's own handlers run first; the settings follow.
    const auto chain = [](std::function<void()>& slot, std::function<void()> more) {
        slot = [first = slot, more = std::move(more)] {
            if (first)
                first();
            more();
        };
    };
    // OnPacket takes an argument, so it is chained by hand the same way: the window's handler
    // first, then the link.
    auto packet = s.OnPacket;
    s.OnPacket = [this, packet](const TChange& c) {
        if (packet)
            packet(c);
        m_link.HandlePacket(c);
    };
    chain(s.OnLinkConnected, [this] {
        m_link.LinkConnected();
        // A fresh link leaves the page read-only; only OnSessionChange turns editing on, once the
        // session reports asLoggedIn.
        m_page->SetEditable(false);
    });
    chain(s.OnLinkDisconnected, [this] {
        m_link.LinkDown();
        m_page->SetEditable(false);
    });
    chain(s.OnSessionChange, [this] {
        TDeviceSession& ss = m_form.Session();
        if (ss.VersionKnown())
            m_page->SetOldFirmware(VersionField(ss.FirmwareVersion(), 0) < 4);
        m_page->SetEditable(ss.AuthState() == asLoggedIn);
    });

    m_link.OnCheckSet = [this](const QString& text) { TDeviceFormServices::Get().MessageBox(text, fmError, fbOK); };
    m_link.OnSectionsChanged = [this] {
        ApplyIfMuteZones(); // the "IFM" section comes first in a retrieval
        // Partial deliveries only update the RF zones; the scheduler view waits until every
        // section is in.
        if (m_link.Store().AllReceived())
            RefreshSchedulerView();
    };
    // Each attempt locks the window's pages and controls and shows a magenta status carrying the
    // attempt number, e.g. "Retrieve Remote Settings (Attempt 2)".
    m_link.OnRetrieveAttempt = [this](int n) {
        m_form.SetPagesEnabled(false);
        m_form.SetControlsEnabled(false);
        m_form.SetStatus(T("Retrieve Remote Settings") + QLatin1Char(' ') + QLatin1Char('(') + T("Attempt") + QLatin1Char(' ')
                             + QString::number(n) + QLatin1Char(')'),
                         Qt::magenta, true, Qt::white);
    };
    m_link.OnRetrieveFinished = [this](TRetrieveResult) {
        const TStatusBarText& t = m_form.Session().StatusText();
        // Puts back the session's own status text. QRgb is 0xAARRGGBB, so OR-ing 0xFF000000 makes
        // the stored bar and text colours fully opaque.
        m_form.SetStatus(t.Text, QColor::fromRgb(QRgb(0xFF000000u | t.Bar)), t.Blink, QColor::fromRgb(QRgb(0xFF000000u | t.Color)));
        // Unlocks only for a logged-in session whose transfer made at least one attempt; otherwise
        // pages and controls stay as they were left.
        if (m_form.Session().AuthState() == asLoggedIn && m_link.Transfer().Attempts() > 0) {
            m_form.SetPagesEnabled(true);
            m_form.SetControlsEnabled(true);
        }
        m_page->SetEditable(m_form.Session().AuthState() == asLoggedIn);
        RefreshSchedulerView();
    };
    m_link.OnRetrieveFailed = [this] {
        // The device link is dropped before the modal box opens, so the connection is already
        // closed while the user reads it.
        if (TDev* dev = m_form.GetDevice())
            dev->Disconnect();
        TDeviceFormServices::Get().MessageBox(T("Failed to retrieve Remote Settings!"), fmError, fbOK);
    };
    m_link.OnRefresh = [this] { RefreshSchedulerView(); };
    // Sections being uploaded count as changed until the receiver has them; then "Upload
    // Changes" goes grey again.
    m_link.Transfer().OnUploadDone = [this](const QStringList& notConfirmed) {
        RefreshSchedulerView();
        // A link lost mid-upload: the next connection starts from the receiver's bytes, so say
        // which sections it never got.
        if (!notConfirmed.isEmpty() && m_form.isVisible())
            TDeviceFormServices::Get().MessageBox(
                T("Upload interrupted, not confirmed by the receiver") + QStringLiteral(": ") + notConfirmed.join(QStringLiteral(", ")),
                fmError, fbOK);
    };
    m_link.OnAutoSaveLabel = [this](const QString& left) {
        // An empty countdown clears the label instead of leaving a bare "Auto Save After: ".
        m_page->SetAutoSaveText(left.isEmpty() ? QString() : T("Auto Save After") + QStringLiteral(": ") + left);
    };
    m_link.OnAutoSaveDue = [this] { AutoSaveDue(); };

    m_form.OnDeviceRecordApplied = [this] { ApplyIfMuteZones(); };
    // The window's pending-edit hooks all act on the link's store. Validate shows the same balloon
    // as the upload button, and Commit and Drop redraw afterwards so the table and the upload
    // button match the store.
    m_form.PendingEdits.Any = [this] { return m_link.Store().AnyChanged(); };
    m_form.PendingEdits.Validate = [this] { return ValidateScheduler(); };
    m_form.PendingEdits.Commit = [this] {
        m_link.Store().Commit();
        RefreshSchedulerView();
    };
    m_form.PendingEdits.Drop = [this] {
        m_link.Store().Reset();
        RefreshSchedulerView();
    };

    connect(m_page, &TSchedulerPage::UploadClicked, this, [this] {
        // Commits only when the scheduler check passes; an ambiguous plan keeps the edits pending
        // and leaves the warning balloon showing.
        if (ValidateScheduler()) {
            m_link.Store().Commit();
            RefreshSchedulerView();
        }
    });
    connect(m_form.pcMain, &QTabWidget::currentChanged, this, [this] {
        // m_lastPage is updated before any early return, so the switch back to the scheduler is
        // also recorded. m_switchingBack stops that programmatic switch from running the leave
        // check a second time.
        QWidget* now = m_form.pcMain->currentWidget();
        QWidget* before = m_lastPage;
        m_lastPage = now;
        if (m_switchingBack)
            return;
        // If the user moves away from the scheduler and answers Cancel, or a Yes that fails
        // validation, the tab goes straight back to tabScheduler.
        if (before == m_form.tabScheduler && now != m_form.tabScheduler && !LeaveScheduler()) {
            m_switchingBack = true;
            m_form.pcMain->setCurrentWidget(m_form.tabScheduler);
            m_switchingBack = false;
            return;
        }
        // Showing the scheduler may start a retrieval; see SchedulerShown for when.
        if (now == m_form.tabScheduler)
            SchedulerShown();
    });
}

void TDeviceSettingsPart::RefreshSchedulerView()
{
    TRemoteSettings& store = m_link.Store();
    // Nothing is drawn from a partial store.
    if (!store.AllReceived())
        return;
    // Passes the negation of RBDS mode, so a store in RBDS mode gives false and any other store
    // gives true.
    m_form.SetDeviationUnit(!SettingsFields::RbdsMode(store));
    ApplyIfMuteZones();
    m_page->RefreshSchedulerView();
}

void TDeviceSettingsPart::ApplyIfMuteZones()
{
    // The store's IF mute threshold wins. Without it the device record's ThrRFLow is used, and
    // with neither the zones keep whatever they last had.
    double floor = 0;
    if (const std::optional<int> mute = SettingsFields::IfMuteThreshold(m_link.Store()))
        floor = *mute;
    else if (const TDeviceConfig* c = m_form.GetDevice() ? m_form.GetDevice()->Config() : nullptr)
        floor = c->ThrRFLow();
    else
        return;
    // Both RF displays get the same floor, so the tuning panel bar and the meter agree.
    SetFloorZones(*m_form.Panel->ledTRF, floor);
    SetFloorZones(*m_form.Meters->ledRF, floor);
}

bool TDeviceSettingsPart::ValidateScheduler()
{
    const TSchedulerCheck check = SchedulerRules::Validate(m_link.Store());
    // Only an Ambiguous result blocks; any other check result counts as valid.
    if (check != TSchedulerCheck::Ambiguous)
        return true;
    // Switching to the scheduler tab first makes cbScheduler, the balloon's anchor, visible.
    // Coming from another tab, this does not trigger the leave check.
    m_form.pcMain->setCurrentWidget(m_form.tabScheduler);
    m_form.WarningBalloon->SetCaption(T(SchedulerRules::kAmbiguousHeading));
    m_form.WarningText->setText(T(SchedulerRules::kAmbiguousText) + T("!"));
    m_form.WarningBalloon->SetAnchorControl(m_page->cbScheduler);
    m_form.WarningBalloon->show();
    return false;
}

bool TDeviceSettingsPart::LeaveScheduler()
{
    // With settings incomplete or unchanged there is nothing to ask, and the tab simply changes.
    if (!m_link.Store().AllReceived() || !m_link.Store().AnyChanged())
        return true;
    const TDeviceConfig* c = m_form.GetDevice() ? m_form.GetDevice()->Config() : nullptr;
    // Yes validates and commits, No resets the store, and any other answer, such as Cancel, keeps
    // the page.
    const int answer = TDeviceFormServices::Get().MessageBox(
        T("Upload Changes to Device") + QLatin1Char(' ') + (c ? c->Alias() : QString()) + T("?"), fmConfirmation, fbYes | fbNo | fbCancel);
    if (answer == fbYes) {
        if (!ValidateScheduler())
            return false; // the warning points at the scheduler page
        m_link.Store().Commit();
        RefreshSchedulerView();
        return true;
    }
    if (answer == fbNo) {
        m_link.Store().Reset(); // fetched again on the next tick
        RefreshSchedulerView();
        return true;
    }
    return false;
}

void TDeviceSettingsPart::SchedulerShown()
{
    const TDeviceConfig* c = m_form.GetDevice() ? m_form.GetDevice()->Config() : nullptr;
    // Only a device whose config is in logger mode retrieves on showing the page, and only while
    // the store is still incomplete; a device without a config never does.
    if (!c || c->Mode() != dmLogger || m_link.Store().AllReceived())
        return;
    // Editing stays off until OnRetrieveFinished sets it again from the session's login state.
    m_page->SetEditable(false);
    // Only a Failed result is reported here.
    m_link.Retrieve([this](TRetrieveResult r) {
        if (r == TRetrieveResult::Failed)
            TDeviceFormServices::Get().MessageBox(T("Failed to retrieve Remote Settings!"), fmError, fbOK);
    });
}

void TDeviceSettingsPart::AutoSaveDue()
{
    const TDeviceConfig* c = m_form.GetDevice() ? m_form.GetDevice()->Config() : nullptr;
    const QString text = T("Upload Changes to Device") + QLatin1Char(' ') + (c ? c->Alias() : QString()) + T("?");
    // The window is raised only when no modal dialog is open, so it does not come up in front of
    // one.
    if (!QApplication::activeModalWidget())
        m_form.raise();
    bool upload = true;
    // A set question function decides. Otherwise the message box uploads on any answer except
    // Cancel.
    if (AutoSaveQuestion())
        upload = AutoSaveQuestion()(&m_form, text);
    else
        upload = TDeviceFormServices::Get().MessageBox(text, fmWarning, fbOK | fbCancel) != fbCancel;
    // An accepted auto-save hides the ambiguity balloon when the plan is still ambiguous, before
    // the link acts on the answer.
    if (upload && SchedulerRules::Validate(m_link.Store()) == TSchedulerCheck::Ambiguous)
        m_form.WarningBalloon->hide();
    m_link.AutoSaveAnswer(upload);
    // Reloads the editor from the store after the link has handled the answer.
    m_page->ShowSelectedChannel();
}
