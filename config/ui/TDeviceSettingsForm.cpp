/*
 * Provides the device settings dialog: eight pages on the settings-form base, the fifth of them
 * the embedded device page. LoadSettings copies a device record into the controls and keeps it as
 * m_loaded; StoreSettings writes the controls back and keeps a stored value wherever the shown,
 * rounded one is unchanged. RestoreDefaults merges defaults for one page into the current values
 * through those two methods. Validate runs threshold rules, then the device entry rules, the
 * password rules and a trial write on the remote store that is undone afterwards. A 5-second timer
 * refreshes the UTC label, sends keep-alives and counts down to closing the dialog with reject.
 */
#include "config/ui/TDeviceSettingsForm.h"
#include "config/SettingsEntryRules.h"
#include "config/TRemoteSettings.h"
#include "config/ui/TColorSwatch.h"
#include "config/ui/TDevicePage.h"
#include "link/TextLocale.h"
#include "link/Translate.h"
#include "map/ui/TBalloon.h"
#include "monitor/ui/TDeviceFormServices.h"
#include "registry/ui/TIPEdit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

using TClosingWarning = std::function<void(QWidget*, const QString&, const QString&, int)>;
// One hook shared by every dialog, set by SetClosingWarning. While it is empty, Tick falls back to
// the services' message box.
TClosingWarning& ClosingWarning()
{
    static TClosingWarning warn;
    return warn;
}

constexpr int kAutoCloseSeconds = 300;
// Each tick takes kTickMs/1000 = 5 seconds off the countdown.
constexpr int kTickMs = 5000;

// A field shows a stored value rounded; while it still shows what the stored value rounds to,
// the stored value is written back unchanged (no drift from rounding), else the shown one.
int KeepKHz(double shownMHz, int32_t storedKHz)
{
    // Frequencies are stored in kHz and shown in MHz to two decimals. Example: stored 98765 rounds
    // to 9877 tens of kHz, and a shown 98.77 also gives 9877, so 98765 is kept. If the user enters
    // 98.80, the result is 98800.
    return std::lround(storedKHz / 10.0) == std::lround(shownMHz * 100.0) ? storedKHz : int(std::lround(shownMHz * 1000.0));
}

double KeepScaled(double shown, double stored, double scale, int decimals)
{
    // Example: stored 7.5, scale 0.75, 0 decimals. 7.5/0.75 = 10 matches a shown 10, so 7.5 is
    // kept; a shown 11 gives 8.25.
    const double f = std::pow(10.0, decimals);
    return std::llround(stored / scale * f) == std::llround(shown * f) ? stored : shown * scale;
}

// The time of day of a stored date-time, to the minute.
QTime TimeOfDay(TDateTime v)
{
    const double day = v - std::floor(v);
    // The fraction of the day is rounded to seconds, truncated to the minute and wrapped. Example:
    // 0.75 gives 64800 s, which is 18:00. A fraction that rounds to 86400 s wraps to 00:00.
    return QTime(0, 0).addSecs(int(std::lround(day * 86400.0) / 60 * 60) % 86400);
}

} // namespace

// Replaces the hook for every dialog, not only this one.
void TDeviceSettingsForm::SetClosingWarning(TClosingWarning warn) { ClosingWarning() = std::move(warn); }

TDeviceSettingsForm::TDeviceSettingsForm(TDev* device, const TMailDefaults& mail, QWidget* owner)
    : TCustomSettingsForm(owner), m_device(device)
{
    setObjectName(QStringLiteral("DeviceSettingsForm"));
    setWindowTitle(Tr("Settings"));
    // AddPage tags pages 1, 2, ... in this order, so the page constants used by RestoreDefaults,
    // HideDevicePage and the page-change handler must follow it.
    BuildPresets(AddPage(Tr("Presets")));
    BuildVisuals(AddPage(Tr("Common Visuals")));
    BuildSpectrum(AddPage(Tr("FM Spectrum")));
    BuildBandAnalyzer(AddPage(Tr("Band Analyzer")));
    QWidget* devicePage = AddPage(Tr("Device"));
    // The device page fills its page with no margins.
    Device = new TDevicePage(mail, devicePage);
    auto* dl = new QVBoxLayout(devicePage);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(Device);
    BuildScheduler(AddPage(Tr("Scheduler")));
    BuildAudio(AddPage(Tr("Audio Streamer")));
    BuildThresholds(AddPage(Tr("Thresholds")));
    RebuildTree();

    // Room for the countdown at the bottom left, so the buttons do not move when it changes.
    lbAutoClose = new QLabel(this);
    lbAutoClose->setObjectName(QStringLiteral("lbAutoClose"));
    lbAutoClose->setMinimumWidth(lbAutoClose->fontMetrics().horizontalAdvance(Tr("Auto Close After") + QStringLiteral(": 300")) + 4);
    // The label is added only when the base's last layout item is a box layout; it goes before the
    // buttons there.
    if (auto* buttons = qobject_cast<QBoxLayout*>(layout()->itemAt(layout()->count() - 1)->layout()))
        buttons->insertWidget(0, lbAutoClose);

    connect(pcPages, &QTabWidget::currentChanged, this, [this] {
        // Recorded once the Device page has been shown; the password rules take it into account.
        if (pcPages->currentWidget() == PageByTag(pgDevice))
            m_deviceVisited = true;
    });
    connect(Device->btnSync, &QPushButton::clicked, this, &TDeviceSettingsForm::SyncClick);

    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &TDeviceSettingsForm::Tick);
    m_timer.start();
    lbAutoClose->setText(Tr("Auto Close After") + QStringLiteral(": ") + QString::number(m_countdown));
    // Shown at once rather than after the first 5-second tick.
    ShowUtc();
    setMinimumSize(minimumSizeHint());
}

TDeviceSettingsForm::~TDeviceSettingsForm() = default;

// A unit of zero or less means the thresholds are shown unscaled, in kHz.
double TDeviceSettingsForm::Scale() const { return m_deviationUnit > 0 ? m_deviationUnit : 1.0; }

void TDeviceSettingsForm::HideDevicePage()
{
    // With this false, Validate skips every device check.
    m_devicePage = false;
    const int i = pcPages->indexOf(PageByTag(pgDevice));
    // The current page is moved away before its tab is hidden.
    if (pcPages->currentIndex() == i)
        pcPages->setCurrentIndex(0);
    pcPages->setTabVisible(i, false);
    // The tree node is found by the tab's caption.
    RemovePageNode(pcPages->tabText(i));
}

void TDeviceSettingsForm::LoadSettings(const TDeviceConfig& c)
{
    // Kept as the reference record for RestoreDefaults and the password check.
    m_loaded = c;
    for (int i = 0; i < TDeviceConfig::PresetCount; ++i) {
        // Presets are held in kHz and shown in MHz.
        edPreset[size_t(i)]->setValue(c.PresetFreq(i) / 1000.0);
        edAlias[size_t(i)]->setText(c.PresetAlias(i));
    }
    cbUsePS->setChecked(c.UsePS());

    // Themes outside 0..3 are clamped to that range.
    cbLedTheme->setCurrentIndex(std::clamp(int(c.LedTheme()), 0, 3));
    clBackground->SetColor(c.BackgroundColor());
    clGrid->SetColor(c.GridColor());
    clCursor->SetColor(c.CursorColor());
    clAxis->SetColor(c.AxisColor());
    edLineWidth->setValue(c.LineWidth());

    for (size_t i = 0; i < TraceOrder.size(); ++i) {
        clTrace[i]->SetColor(c.TraceColor(TraceOrder[i]));
        cbTrace[i]->setChecked(c.TraceVisible(TraceOrder[i]));
    }

    edScanFrom->setValue(c.ScanFrom() / 1000.0);
    edScanTo->setValue(c.ScanTo() / 1000.0);
    tbScanStep->setValue(std::clamp(int(c.ScanStep()), 1, 3));
    // The step slider runs 1..3 in units of 5 kHz, so 2 shows "10 kHz".
    lbScanStep->setText(TrFormat("%d kHz", tbScanStep->value() * 5));
    (c.ZoomMode() == 1 ? rbZoomMarker : rbZoomCenter)->setChecked(true);
    cbBandBorder->setChecked(c.BandBorder());
    clBandBorder->SetColor(c.BandBorderColor());
    cbBandFill->setChecked(c.BandFill());
    clBandFill->SetColor(c.BandFillColor());
    // Each of these two boxes can be changed only while the other is checked.
    cbBandBorder->setEnabled(cbBandFill->isChecked());
    cbBandFill->setEnabled(cbBandBorder->isChecked());
    cbSmooth->setChecked(c.Smooth());
    clBalloonBorder->SetColor(c.BalloonBorderColor());
    clBalloonText->SetColor(c.BalloonTextColor());
    clBalloonInactive->SetColor(c.BalloonInactiveColor());
    clBalloonActive->SetColor(c.BalloonActiveColor());
    cbShowBalloons->setChecked(c.ShowBalloons());
    cbShowValues->setChecked(c.ShowValues());
    cbShowDateTime->setChecked(c.ShowDateTime());

    // AutoDownload 1 means at a time of day, 2 means every interval, and any other value means
    // off; off still selects At.
    cbAutoDownload->setChecked(c.AutoDownload() == 1 || c.AutoDownload() == 2);
    (c.AutoDownload() == 2 ? rbEvery : rbAt)->setChecked(true);
    edAt->setTime(TimeOfDay(c.DownloadAt()));
    edEvery->setValue(c.DownloadEvery());

    cbAudio->setChecked(c.AudioEnabled());
    edAudioIP->SetText(c.AudioIP());
    edAudioPort->setValue(c.AudioPort());

    m_deviationUnit = c.DeviationUnit();
    const double s = Scale();
    // Thresholds are divided by the scale; the MPX limits are rounded to whole numbers, while the
    // pilot limits keep their fraction.
    edMPXMin->setValue(int(std::lround(c.ThrMPXMin() / s)));
    edMPXMax->setValue(int(std::lround(c.ThrMPXMax() / s)));
    edPilotMin->setValue(c.ThrPilotMin() / s);
    edPilotMax->setValue(c.ThrPilotMax() / s);
    for (QLabel* l : lbThrUnit)
        l->setText(s == 1.0 ? Tr("kHz") : QStringLiteral("%"));
    edRFLow->setValue(int(std::lround(c.ThrRFLow())));

    UpdateEnabling();
    ApplyPreview();
}

void TDeviceSettingsForm::StoreSettings(TDeviceConfig& c) const
{
    // The values already in c are the reference for the rounding checks, so c should hold the
    // record these controls were loaded from.
    for (int i = 0; i < TDeviceConfig::PresetCount; ++i) {
        c.SetPresetFreq(i, KeepKHz(edPreset[size_t(i)]->value(), c.PresetFreq(i)));
        c.SetPresetAlias(i, edAlias[size_t(i)]->text());
    }
    c.SetUsePS(cbUsePS->isChecked());

    c.SetLedTheme(cbLedTheme->currentIndex());
    c.SetBackgroundColor(clBackground->Color());
    c.SetGridColor(clGrid->Color());
    c.SetCursorColor(clCursor->Color());
    c.SetAxisColor(clAxis->Color());
    c.SetLineWidth(edLineWidth->value());

    for (size_t i = 0; i < TraceOrder.size(); ++i) {
        c.SetTraceColor(TraceOrder[i], clTrace[i]->Color());
        c.SetTraceVisible(TraceOrder[i], cbTrace[i]->isChecked());
    }

    c.SetScanFrom(KeepKHz(edScanFrom->value(), c.ScanFrom()));
    c.SetScanTo(KeepKHz(edScanTo->value(), c.ScanTo()));
    c.SetScanStep(tbScanStep->value());
    c.SetZoomMode(rbZoomMarker->isChecked() ? 1 : 0);
    c.SetBandBorder(cbBandBorder->isChecked());
    c.SetBandBorderColor(clBandBorder->Color());
    c.SetBandFill(cbBandFill->isChecked());
    c.SetBandFillColor(clBandFill->Color());
    c.SetSmooth(cbSmooth->isChecked());
    c.SetBalloonBorderColor(clBalloonBorder->Color());
    c.SetBalloonTextColor(clBalloonText->Color());
    c.SetBalloonInactiveColor(clBalloonInactive->Color());
    c.SetBalloonActiveColor(clBalloonActive->Color());
    c.SetShowBalloons(cbShowBalloons->isChecked());
    c.SetShowValues(cbShowValues->isChecked());
    c.SetShowDateTime(cbShowDateTime->isChecked());

    // Unchecked gives 0, At gives 1, and Every gives 2.
    c.SetAutoDownload(!cbAutoDownload->isChecked() ? 0 : rbAt->isChecked() ? 1 : 2);
    // An untouched time keeps the stored value whole (its date part and seconds).
    if (edAt->time() != TimeOfDay(c.DownloadAt()))
        c.SetDownloadAt(edAt->time().msecsSinceStartOfDay() / 86400000.0);
    c.SetDownloadEvery(edEvery->value());

    c.SetAudioEnabled(cbAudio->isChecked());
    c.SetAudioIP(edAudioIP->Text());
    c.SetAudioPort(edAudioPort->value());

    // Shown in percent when the unit is not 1; DeviationUnit itself is left as it is.
    const double s = Scale();
    c.SetThrMPXMin(KeepScaled(edMPXMin->value(), c.ThrMPXMin(), s, 0));
    c.SetThrMPXMax(KeepScaled(edMPXMax->value(), c.ThrMPXMax(), s, 0));
    c.SetThrPilotMin(KeepScaled(edPilotMin->value(), c.ThrPilotMin(), s, 1));
    c.SetThrPilotMax(KeepScaled(edPilotMax->value(), c.ThrPilotMax(), s, 1));
    // RF low is unscaled; with 0 decimals, a stored 12.4 shown as 12 is kept.
    c.SetThrRFLow(KeepScaled(edRFLow->value(), c.ThrRFLow(), 1.0, 0));
    // Every store clears the last download time.
    c.SetLastDownload(0.0);
}

void TDeviceSettingsForm::RestoreDefaults(int tag)
{
    // now holds the values currently shown, laid over the loaded record.
    TDeviceConfig now = m_loaded;
    StoreSettings(now);
    TDeviceConfig d = m_loaded;
    // d is the loaded record with device defaults applied, keeping the loaded deviation unit so
    // the thresholds rescale as shown.
    SetDeviceDefaults(d);
    d.SetDeviationUnit(m_loaded.DeviationUnit());
    switch (tag) {
    case pgPresets:
        for (int i = 0; i < TDeviceConfig::PresetCount; ++i) {
            now.SetPresetFreq(i, d.PresetFreq(i));
            now.SetPresetAlias(i, d.PresetAlias(i));
        }
        now.SetUsePS(d.UsePS());
        break;
    case pgVisuals:
        now.SetLedTheme(d.LedTheme());
        now.SetBackgroundColor(d.BackgroundColor());
        now.SetGridColor(d.GridColor());
        now.SetCursorColor(d.CursorColor());
        now.SetAxisColor(d.AxisColor());
        now.SetLineWidth(d.LineWidth());
        break;
    case pgSpectrum:
        for (TTrace t : TraceOrder) {
            now.SetTraceColor(t, d.TraceColor(t));
            now.SetTraceVisible(t, d.TraceVisible(t));
        }
        break;
    case pgBandAnalyzer:
        now.SetBandBorder(d.BandBorder());
        now.SetBandBorderColor(d.BandBorderColor());
        now.SetBandFill(d.BandFill());
        now.SetBandFillColor(d.BandFillColor());
        now.SetBalloonBorderColor(d.BalloonBorderColor());
        now.SetBalloonTextColor(d.BalloonTextColor());
        now.SetBalloonInactiveColor(d.BalloonInactiveColor());
        now.SetBalloonActiveColor(d.BalloonActiveColor());
        now.SetScanStep(d.ScanStep());
        now.SetScanFrom(d.ScanFrom());
        now.SetScanTo(d.ScanTo());
        now.SetSmooth(d.Smooth());
        now.SetShowBalloons(d.ShowBalloons());
        now.SetZoomMode(d.ZoomMode());
        now.SetShowValues(d.ShowValues());
        now.SetShowDateTime(d.ShowDateTime());
        break;
    case pgThresholds:
        now.SetThrMPXMin(d.ThrMPXMin());
        now.SetThrMPXMax(d.ThrMPXMax());
        now.SetThrPilotMin(d.ThrPilotMin());
        now.SetThrPilotMax(d.ThrPilotMax());
        now.SetThrRFLow(d.ThrRFLow());
        break;
    // Any other tag, -1 included, takes the whole default record.
    default:
        now = d;
        break;
    }
    // The loaded record stays the reference for the password and the next "Default".
    const TDeviceConfig loaded = m_loaded;
    // LoadSettings replaces m_loaded with now, so the loaded record is put back right after.
    LoadSettings(now);
    m_loaded = loaded;
}

void TDeviceSettingsForm::LoadDeviceSections(const TRemoteSettings& store)
{
    Device->LoadDeviceSections(store);
}

void TDeviceSettingsForm::StoreDeviceSections(TRemoteSettings& store) const
{
    // The reason for a refusal is dropped here; Validate has already tried the same writes.
    Device->StoreDeviceSections(store);
}

bool TDeviceSettingsForm::Validate()
{
    const TEntryRuleCheck thresholds =
        SettingsEntryRules::CheckThresholds(edMPXMin->value(), edMPXMax->value(), edPilotMin->value(), edPilotMax->value());
    if (!thresholds.Ok()) {
        // The error points at the MPX minimum when the rule names it, otherwise at the pilot
        // minimum.
        ShowError(thresholds.Field == TEntryRuleField::MPXMin ? static_cast<QWidget*>(edMPXMin) : edPilotMin, thresholds.TitleText(),
                  thresholds.MessageText());
        return false;
    }
    // The device checks run only while the device page is shown and its sections were loaded.
    if (!m_devicePage || !Device->Loaded())
        return true;

    const TRemoteEntry entry = Device->Entry();
    // Only the first failure that counts is shown.
    for (const TEntryRuleCheck& c : SettingsEntryRules::RemoteFailures(entry)) {
        // A value the receiver itself reported outside a field's range stays until it is changed.
        if (c.Range && SettingsEntryRules::SameValue(c.Field, Device->LoadedEntry(), entry))
            continue;
        ShowError(Device->FieldOf(c.Field), c.TitleText(), c.MessageText());
        return false;
    }
    // The current password is checked against the loaded record, not the restored or edited one.
    const QString recordPassword = m_loaded.Password();
    const TEntryRuleCheck pw = SettingsEntryRules::CheckPasswords(m_deviceVisited, Device->edCurPassword->text(), recordPassword,
                                                                  Device->edNewPassword->text(), Device->edConfirmPassword->text());
    if (!pw.Ok()) {
        ShowError(Device->FieldOf(pw.Field), pw.TitleText(), pw.MessageText());
        return false;
    }

    // Last, what the receiver's layouts take (texts in its code page, lengths), tried on the
    // working copies and undone, so nothing is written before the dialog closes.
    if (m_store) {
        // The working copies are saved before the trial write.
        std::vector<QByteArray> saved;
        for (int i = 0; i < m_store->Count(); ++i)
            saved.push_back(m_store->At(i).Working);
        QWidget* refused = nullptr;
        const QString why = Device->StoreDeviceSections(*m_store, &refused);
        // The working copies are put back whether the trial write succeeded or not.
        for (int i = 0; i < m_store->Count(); ++i)
            m_store->At(i).Working = saved[size_t(i)];
        if (!why.isEmpty()) {
            // Only the text after the first ": " is shown: "a: b: c" gives "b: c".
            ShowError(refused, Tr("Erroneous Input"), why.section(QStringLiteral(": "), 1));
            return false;
        }
    }
    return true;
}

void TDeviceSettingsForm::done(int result)
{
    // The timer is stopped so no tick fires on a closed dialog, and the balloon is hidden along
    // with it.
    m_timer.stop();
    ErrorBalloon->hide();
    TCustomSettingsForm::done(result);
}

void TDeviceSettingsForm::ShowUtc()
{
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    // The time is formatted with TextLocale, e.g. "05 March 2024 14:03:09".
    Device->lbUTC->setText(Tr("UTC: ") + TextLocale().toString(utc, QStringLiteral("dd MMMM yyyy hh:mm:ss")));
}

void TDeviceSettingsForm::Tick()
{
    ShowUtc();
    // Starting from 10, the countdown shows 5, then 0, and the third tick closes the dialog. The
    // remaining count is checked before it is decremented.
    if (m_countdown <= 0) {
        m_timer.stop();
        const QString text = Tr("Imperative closure! Changes will be discarded") + Tr("!");
        if (ClosingWarning())
            ClosingWarning()(this, Tr("Warning"), text, 10);
        else
            TDeviceFormServices::Get().MessageBox(text, fmWarning, fbOK);
        // reject closes the dialog without storing.
        reject();
        return;
    }
    m_countdown -= kTickMs / 1000;
    lbAutoClose->setText(Tr("Auto Close After") + QStringLiteral(": ") + QString::number(m_countdown));
    // Each tick that does not close the dialog sends a keep-alive when a handler is set.
    if (SendKeepAlive)
        SendKeepAlive();
}

void TDeviceSettingsForm::SyncClick()
{
    const int answer = TDeviceFormServices::Get().MessageBox(Tr("WARNING! This will ERASE ALL Log Files! Are You Sure"), fmConfirmation,
                                                             fbYes | fbNo | fbCancel);
    // Only Yes proceeds, and only when a clock sender is set.
    if (answer != fbYes || !SendClock)
        return;
    // The current Unix time in seconds is sent as an unsigned 32-bit value.
    SendClock(uint32_t(QDateTime::currentSecsSinceEpoch()));
}
