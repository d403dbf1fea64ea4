/*
 * A device window made of tab pages, a tuning panel and a status bar. A TDeviceSession is bound to
 * callbacks for status, messages, link changes and packets. The DeviceStatus, DevicePackets and
 * DeviceAction slots feed it, and all three stop once destruction has begun. Measurement packets
 * go into m_readings, whose throttle decides per packet which meters and charts redraw. Charts
 * that are not showing are marked stale and replotted when a tab change, a show or a restore
 * reveals them. ApplyDeviceRecord reads the device record into the controls; user edits write to
 * the record and then call DoRequest(2).
 */
#include "monitor/ui/TDeviceForm.h"
#include "analysis/ui/FMCollectorChart.h"
#include "analysis/ui/TBandAnalyzerPage.h"
#include "config/ui/TMaintenanceForm.h"
#include "map/ui/TBalloon.h"
#include "link/PacketSession.h"
#include "link/Packets.h"
#include "monitor/DeviceFormTexts.h"
#include "monitor/FrequencyRule.h"
#include "monitor/ListenPlaylist.h"
#include "monitor/VersionField.h"
#include "monitor/ui/ChartHelpers.h"
#include "monitor/ui/DeviceFormGlyphs.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/ui/TDeviationPage.h"
#include "monitor/ui/TDeviceFormServices.h"
#include "monitor/ui/TDeviceStatusBar.h"
#include "monitor/ui/TDisplayImage.h"
#include "monitor/ui/TLedMatrix.h"
#include "monitor/ui/TMetersPage.h"
#include "monitor/ui/TRdsPage.h"
#include "monitor/ui/TTimeChartPage.h"
#include "monitor/ui/TStatusLogPage.h"
#include "monitor/ui/TTuningPanel.h"
#include "monitor/ui/WidgetHelpers.h"
#include "registry/TDev.h"
#include "registry/TDeviceConfig.h"
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Minimum client size; the constructor may widen it to fit the tuning panel.
constexpr int kClientWidth = 776;
constexpr int kClientHeight = 585;
constexpr double kAxisTop = 100;       // the time chart's left axis, kHz mode
constexpr double kMpxMeterTop = 100;   // MPX meters after a unit change
// Pilot and RDS meter tops before they are divided by the deviation scale in SetDeviationUnit.
constexpr double kPilotMeterTop = 12;
constexpr double kRdsMeterTop = 10;

// ORs in a full alpha byte, so a 24-bit colour from the session is drawn fully opaque.
QColor Rgb(uint32_t rgb)
{
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

// The record's deviation scale; a record that never had one set counts as kHz.
double Scale(const TDeviceConfig& c)
{
    const double s = c.DeviationUnit();
    return s > 0 ? s : 1.0;
}

} // namespace

TDeviceForm::TDeviceForm(QWidget* parent, const TClock& clock)
    : QWidget(parent, Qt::Window)
    , m_clock(clock)
    , m_session(TDeviceFormServices::Get().Translate)
    , m_readings(clock)
    , m_rds(TDeviceFormServices::Get().Translate)
{
    setObjectName(QStringLiteral("DeviceForm"));
    setMinimumSize(kClientWidth, kClientHeight);
    // The pages and panel must exist before the minimum width can be taken from the panel and
    // before any signals are wired.
    BuildPages();
    // The commands' longer captions in some languages (German) widen the panel: its presets
    // and buttons never overlap.
    setMinimumWidth(std::max(kClientWidth, Panel->minimumSizeHint().width()));
    resize(minimumSize());
    WireSession();
    WireControls();
    WireBandAnalyzer();

    // Creation: idle status, grey display at 87 MHz, meter scales, collectors, balloons.
    SetStatus(T("Idle") + T("."), Qt::cyan, false, Qt::black);
    m_display.AttachTo(Panel->imgDisplay, 3, 4);
    m_display.SetValue(FmBandLowKHz);
    m_display.SetEnabled(false);
    Spectrum->tbWindowSpan->setMaximum(m_readings.MaxWindowSpan());
    ResetMeasurements();
    ClearReadings();
    ShowRds(TRdsDecoder::rfAll);
    pcMain->setCurrentWidget(tabMain);
    // Pages and controls stay disabled until the session's OnControlsEnabled turns them on.
    SetPagesEnabled(false);
    SetControlsEnabled(false);
    Rds->cbCCT->setCurrentIndex(0);
}

TDeviceForm::~TDeviceForm()
{
    // The flag goes up first so that device slots called during the disconnect below are dropped.
    // The session callbacks are cleared so nothing reaches a half-destroyed form. The maintenance
    // page and base are detached before the session.
    m_destroying = true;
    m_session.OnStatusText = nullptr;
    m_session.OnMessage = nullptr;
    m_session.OnPacket = nullptr;
    if (TDev* dev = GetDevice()) {
        dev->Disconnect();
        Maintenance->SetDevice(nullptr);
        TDeviceFormBase::SetDevice(nullptr);
    }
    m_session.SetDevice(nullptr);
}

QString TDeviceForm::T(const char* english) const
{
    return TDeviceFormServices::Get().Translate(english);
}

TDeviceConfig* TDeviceForm::Config() const
{
    return GetDevice() ? GetDevice()->Config() : nullptr;
}

void TDeviceForm::BuildPages()
{
    // Captions in the pages table are translated with tr when each tab is added. names pairs with
    // the first four entries of pages only.
    const TTranslator& tr = TDeviceFormServices::Get().Translate;
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->setDocumentMode(false);

    Meters = new TMetersPage(tr, pcMain);
    tabMain = Meters;
    Rds = new TRdsPage(tr, pcMain);
    tabRDS = Rds;
    Spectrum = new TTimeChartPage(tr, pcMain);
    tabFMSpectrum = Spectrum;
    Deviation = new TDeviationPage(tr, pcMain);
    tabMPXDev = Deviation;
    // Filled by the band scan, scheduler and maintenance parts.
    const auto placeholder = [&](const char* name) {
        auto* page = new QWidget(pcMain);
        page->setObjectName(QLatin1String(name));
        return page;
    };
    BandAnalyzer = new TBandAnalyzerPage(tr, pcMain);
    tabBandAnalyzer = BandAnalyzer;
    tabScheduler = placeholder("tabScheduler");
    StatusLogView = new TStatusLogPage(m_statusLog, tr, pcMain);
    tabStatusLog = StatusLogView;
    Maintenance = new TMaintenanceForm(pcMain);
    tabMaintenance = Maintenance;
    tabMaintenance->setObjectName(QStringLiteral("tabMaintenance"));

    const std::pair<QWidget*, const char*> pages[] = {
        {tabMain, N_("Main")},          {tabRDS, N_("RDS")},           {tabFMSpectrum, N_("FM Spectrum")}, {tabMPXDev, N_("MPX Deviation")},
        {tabBandAnalyzer, N_("Band Analyzer")}, {tabScheduler, N_("Scheduler")}, {tabStatusLog, N_("Status Log")}, {tabMaintenance, N_("Maintenance")}};
    const char* names[] = {"tabMain", "tabRDS", "tabFMSpectrum", "tabMPXDev"};
    for (int i = 0; i < 4; ++i)
        pages[i].first->setObjectName(QLatin1String(names[i]));
    tabStatusLog->setObjectName(QStringLiteral("tabStatusLog"));
    for (auto [page, caption] : pages)
        pcMain->addTab(page, tr(caption));

    WarningBalloon = new TBalloon(this);
    WarningBalloon->SetIcon(QStringLiteral("WARNING"));
    WarningBalloon->SetHorzAnchor(1);
    WarningBalloon->SetVertAnchor(2);
    WarningBalloon->HideAfter = 5000;
    WarningText = new QLabel(WarningBalloon);
    WarningBalloon->AddControl(WarningText);
    WarningBalloon->hide();

    Panel = new TTuningPanel(tr, this);
    StatusImage = new TDeviceStatusBar(this);
    StatusImage->setObjectName(QStringLiteral("StatusImage"));

    // The tabs take the spare height; the panel and status bar keep their natural height.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pcMain, 1);
    layout->addWidget(Panel);
    layout->addWidget(StatusImage);
}

void TDeviceForm::WireSession()
{
    TDeviceSession& s = m_session;
    s.OnStatusText = [this](const TStatusBarText& t) { SetStatus(t.Text, Rgb(t.Bar), t.Blink, Rgb(t.Color)); };
    // A box runs its own event loop. It opens after the packet that raised it has been handled,
    // so the link keeps flowing meanwhile, and the same text raised again before it closes is
    // not stacked.
    s.OnMessage = [this](TMessageKind kind, const QString& text) {
        // A text whose box is still open is ignored rather than queued again.
        if (m_openMessages.contains(text))
            return;
        m_openMessages.insert(text);
        QTimer::singleShot(0, this, [this, kind, text] {
            // The form may be destroyed while the box's event loop runs, so the text is removed
            // only if the form is still alive.
            const QPointer<TDeviceForm> alive(this);
            TDeviceFormServices::Get().MessageBox(text, kind == TMessageKind::Error ? fmError : fmInformation, fbOK);
            if (alive)
                m_openMessages.remove(text);
        });
    };
    s.OnSessionChange = [this] {
        // The firmware version is remembered only when it is known, so ApplyPageVisibility keeps
        // using the last known version.
        if (m_session.VersionKnown())
            m_lastFirmware = m_session.FirmwareVersion();
        ApplyPageVisibility();
    };
    s.OnLinkConnected = [this] {
        // A new link starts from empty readings and an empty status log, on the Main tab.
        ResetMeasurements();
        ClearReadings();
        m_statusLog.Clear();
        pcMain->setCurrentWidget(tabMain);
        UpdateListen();
    };
    s.OnLinkDisconnected = [this] {
        // A lost link also ends any band scan, which re-tunes to the displayed frequency.
        EndOfScan();
        ClearReadings();
        UpdateListen();
    };
    s.OnControlsEnabled = [this](bool on) {
        SetPagesEnabled(on);
        SetControlsEnabled(on);
    };
    s.OnFrequencyDisplay = [this](bool on) { m_display.SetEnabled(on); };
    s.OnConnectButton = [this](const QString& caption, bool enabled) { ConnectButton(caption, enabled); };
    s.OnPacket = [this](const TChange& c) { HandlePacket(c); };
}

void TDeviceForm::WireControls()
{
    TTuningPanel* p = Panel;
    connect(p->btnSetFreq, &QPushButton::clicked, this, &TDeviceForm::SetFreqClick);
    connect(p, &TTuningPanel::FrequencyEntered, this, &TDeviceForm::SetFreqClick);
    for (int i = 0; i < TTuningPanel::PresetCount; ++i) {
        // Each preset's index is captured by value, so each button acts on its own slot.
        connect(p->pr[size_t(i)], &QPushButton::clicked, this, [this, i] { PresetClick(i); });
        connect(p->prs[size_t(i)], &QToolButton::clicked, this, [this, i] { StoreClick(i); });
    }
    connect(p->btnFreeze, &QPushButton::clicked, this, &TDeviceForm::FreezeClick);
    connect(p->btnViewMap, &QPushButton::clicked, this, [this] { DoRequest(1); });
    connect(p->btnListen, &QPushButton::clicked, this, &TDeviceForm::ListenClick);
    connect(p->btnPrint, &QPushButton::clicked, this, &TDeviceForm::PrintClick);
    connect(p->btnSettings, &QPushButton::clicked, this, [this] {
        if (OnSettingsClick)
            OnSettingsClick();
        else
            NotYetAvailable(T("Settings"));
    });
    connect(p->btnConnect, &QPushButton::clicked, this, [this] {
        TDev* dev = GetDevice();
        if (!dev)
            return;
        if (dev->IsConnected())
            dev->Disconnect();
        else
            dev->Connect();
    });

    connect(Spectrum, &TTimeChartPage::ColourClicked, this, &TDeviceForm::ColourClick);
    connect(Spectrum, &TTimeChartPage::VisibilityClicked, this, &TDeviceForm::VisibilityClick);
    connect(Spectrum->tbWindowSpan, &QSlider::valueChanged, this, &TDeviceForm::SpanChange);
    connect(Spectrum, &TTimeChartPage::Drawn, this, &TDeviceForm::ChartDrawn);
    connect(Deviation, &TDeviationPage::Drawn, this, &TDeviceForm::ChartDrawn);
    connect(Deviation, &TDeviationPage::ModeClicked, this, [this] {
        // The label goes back to "Total:" and is only rewritten by RefreshCharts once the chosen
        // mode's collector has samples.
        Deviation->ApplyMode();
        Deviation->lbDeviationInfo->setText(T("Total:"));
        RefreshCharts();
    });
    connect(Rds->cbCCT, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1, meaning nothing selected, is clamped to the first table.
        ShowRds(m_rds.SetTable(rtG0 + std::max(0, index)));
    });
    // Changing tab replots any stale chart that the new tab now shows.
    connect(pcMain, &QTabWidget::currentChanged, this, [this] { ReplotStale(); });
}

// ---- Device slots -----------------------------------------------------------------------

void TDeviceForm::SetDevice(TDev* dev)
{
    // The record is applied only for a real device; a null device just detaches the base, session
    // and maintenance page.
    TDeviceFormBase::SetDevice(dev);
    m_session.SetDevice(dev);
    Maintenance->SetDevice(dev);
    if (dev)
        ApplyDeviceRecord();
}

void TDeviceForm::DeviceStatus(TDev* dev, TConnStatus status)
{
    if (m_destroying)
        return;
    m_session.DeviceStatus(dev, status);
}

void TDeviceForm::DevicePackets(TDev* dev, const TChangeArray& packets, int32_t length)
{
    if (m_destroying)
        return;
    // A requested freeze takes hold with this batch, after one last refill.
    if (m_readings.Throttle().BeginBatch())
        RefreshCharts();
    m_session.DevicePackets(dev, packets, length);
}

void TDeviceForm::DeviceAction(TDev* dev, TdAction action)
{
    if (m_destroying)
        return;
    TDeviceFormBase::DeviceAction(dev, action);
    m_session.DeviceAction(dev, action);
    // The record is re-applied only when the changed configuration is this form's own device.
    if (action == daChangeConfig && dev == GetDevice())
        ApplyDeviceRecord();
}

void TDeviceForm::CloseForm()
{
    close();
}

// ---- Packets ----------------------------------------------------------------------------

void TDeviceForm::HandlePacket(const TChange& change)
{
    // Dispatches on the packet's first byte; unknown types are ignored.
    const QByteArray& p = change.Data;
    switch (uint8_t(p[0])) {
    case Measurement: HandleMeasurement(change); break;
    case RdsPiPty:
    case RdsPsFlags:
    case RdsRadioText:
    case RdsClockTime:
    case RdsAltFreqs: HandleRdsPacket(p); break;
    case ScanData: {
        const TScanFeed feed = BandAnalyzer->ScanData(p);
        // Any scan packet that is not dropped marks a scan as running, and the last one ends it.
        if (feed != TScanFeed::Dropped)
            ScanRunning = true;
        if (feed == TScanFeed::Ended)
            EndOfScan();
        break;
    }
    case StatusLogLine:
        if (const auto line = TStatusLogLinePacket::Parse(p))
            m_statusLog.AddLine(line->Line);
        break;
    default: break;
    }
}

void TDeviceForm::HandleMeasurement(const TChange& change)
{
    // A measurement while a scan runs means the scan is over. A packet that fails to decode or
    // holds non-finite values changes nothing.
    if (ScanRunning)
        EndOfScan();
    const std::optional<TMeasurement> m = TMeasurementDecoder::Decode(change.Data);
    if (!m || !m->Finite())
        return;
    m_display.SetRds(m->RdsFlag);
    m_display.SetStereo(m->Stereo);
    Panel->ledTRF->SetValue(m->Value(mcRf));
    Panel->ledTMPX->SetValue(m->Value(mcMpx));

    // Statistics are shown only once the readings have enough to report; until then the meters
    // page shows the buffering text.
    if (m_readings.Feed(*m, change.TimeStamp))
        Meters->ShowStats(m_readings);
    else
        Meters->ShowBuffering(T("Buffering"));

    BandAnalyzer->SetTunedFrequency(m->FrequencyKHz);
    // A new tuned frequency empties everything and redraws the charts before the display takes the
    // new value, so the comparison here is always against the previous frequency.
    if (m->FrequencyKHz != m_display.Value()) {
        ResetMeasurements();
        ClearReadings();
        RefreshCharts();
        m_display.SetValue(m->FrequencyKHz);
    }

    const bool showing = IsShowing(this);
    // Main or Rds counts only while the form is showing and that tab is current; any other case is
    // Other.
    TLivePage page = TLivePage::Other;
    if (showing && pcMain->currentWidget() == tabMain)
        page = TLivePage::Main;
    else if (showing && pcMain->currentWidget() == tabRDS)
        page = TLivePage::Rds;
    const TRedrawPlan plan = m_readings.Throttle().Plan(m_readings.WindowSpan(), showing, page);
    if (plan.RefillCharts) {
        RefreshCharts();
    } else if (plan.RepaintDistribution) {
        Deviation->SetBanner(IsBuffering(), m_readings.Throttle().BlinkOn());
        Replot(Deviation->chMPXDev);
    }
    if (plan.MainMeters)
        Meters->ShowValues(*m);
    if (plan.RdsPage) {
        // Group lights are redrawn only when UpdateGroups reports a change. BER is shown for every
        // measurement, whatever the plan.
        if (m_readings.UpdateGroups(*m))
            Rds->ShowGroups(m_readings.Groups().LitMask(false), m_readings.Groups().LitMask(true));
        Rds->ShowQuality(m->RdsQuality);
    }
    Rds->ShowBer(m->Ber);
}

void TDeviceForm::HandleRdsPacket(const QByteArray& p)
{
    ShowRds(m_rds.Handle(p, RbdsMode()));
}

void TDeviceForm::ShowRds(unsigned fields)
{
    // A zero field mask means no RDS text changed, so nothing is redrawn.
    if (fields)
        Rds->ShowTexts(m_rds.Texts(), fields);
}

// ---- Readings and charts ----------------------------------------------------------------

void TDeviceForm::ResetMeasurements()
{
    m_readings.Reset();
    Rds->ShowGroups(0, 0);
}

void TDeviceForm::ClearReadings()
{
    Meters->ClearLabels();
    // Clearing the RDS decoder returns the fields it emptied, and those fields are redrawn blank.
    ShowRds(m_rds.Clear(RbdsMode()));
    Rds->ClearBer();
    Deviation->lbDeviationInfo->setText(T("Total:"));
}

bool TDeviceForm::IsBuffering()
{
    return m_readings.Throttle().IsBuffering();
}

double TDeviceForm::LatencyMs() const
{
    return m_readings.Throttle().LatencyMs();
}

// Each spectrum series is drawn with tag channel + 1. The deviation chart gets the total collector
// under tag 1, or positive and negative under tags 2 and 3, with the last argument set only for
// the negative one. The info label changes only when there are samples; in Pos/Neg mode only the
// positive count is checked. The cursors settle after the new data is in, so they snap to current
// points, and then both charts replot.
void TDeviceForm::RefreshCharts()
{
    for (int row = 0; row < SpectrumSeriesCount; ++row) {
        const TMeasChannel c = SpectrumSeries(row).Channel;
        ShowWindow(m_readings.Collector(c), Spectrum->chSpectrum, int(c) + 1, false);
    }
    const QString unit = UnitText();
    const QString measureTime = MeasureTimeText(m_readings.MeasureTimeMs());
    if (!Deviation->PosNeg()) {
        const TFMCollector& total = m_readings.Collector(mcMpx);
        ShowDistribution(total, Deviation->chMPXDev, 1, false, false);
        if (total.SampleCount() > 0) {
            const double lower = total.LowerThreshold();
            Deviation->lbDeviationInfo->setText(
                TotalDeviationInfo(lower, unit, total.DistributionAt(lower), measureTime, TDeviceFormServices::Get().Translate));
        }
    } else {
        const TFMCollector& pos = m_readings.Collector(mcMpxPositive);
        const TFMCollector& neg = m_readings.Collector(mcMpxNegative);
        ShowDistribution(pos, Deviation->chMPXDev, 2, false, false);
        ShowDistribution(neg, Deviation->chMPXDev, 3, false, true);
        if (pos.SampleCount() > 0) {
            const double posLower = pos.LowerThreshold();
            const double negLower = neg.LowerThreshold();
            // The negative threshold is negated here so the label shows it on the negative side.
            Deviation->lbDeviationInfo->setText(PosNegDeviationInfo(posLower, pos.DistributionAt(posLower), -negLower,
                                                                    neg.DistributionAt(negLower), unit, measureTime,
                                                                    TDeviceFormServices::Get().Translate));
        }
    }
    Deviation->SetModeRange();
    Deviation->SettleCursors();
    const bool buffering = IsBuffering();
    const bool blink = m_readings.Throttle().BlinkOn();
    Spectrum->SetBanner(buffering, blink);
    Deviation->SetBanner(buffering, blink);
    Replot(Spectrum->chSpectrum);
    Replot(Deviation->chMPXDev);
}

void TDeviceForm::Replot(QCustomPlot* chart)
{
    // Visible charts get a queued replot, so several calls in one event cycle collapse into one
    // draw. Hidden charts are only marked stale.
    if (IsShowing(chart)) {
        m_stale.remove(chart);
        chart->replot(QCustomPlot::rpQueuedReplot);
    } else {
        m_stale.insert(chart);
    }
}

void TDeviceForm::ReplotStale()
{
    // Iterates over a copy, because Replot removes charts from m_stale during the loop.
    const QSet<QCustomPlot*> stale = m_stale;
    for (QCustomPlot* chart : stale)
        if (IsShowing(chart))
            Replot(chart);
}

void TDeviceForm::ChartDrawn(QCustomPlot* chart)
{
    ++m_chartDraws;
    DoRequest(3, chart);
}

void TDeviceForm::SetDeviationUnit(bool kHzMode)
{
    // Does nothing when the unit is unchanged.
    if (!m_units.SetDeviationUnit(kHzMode))
        return;
    // Meter tops are divided by the new scale: with a scale of 2, the MPX meters top out at 50.
    // The scale is then stored in the record, and ApplyDeviceRecord redivides the threshold zones.
    const double s = m_units.DeviationScale();
    const QString unit = UnitText();
    ClearReadings();
    for (TLedMatrix* m : {Panel->ledTMPX, Meters->ledMPX, Meters->ledMPXN, Meters->ledMPXP}) {
        m->Clear();
        m->SetMax(kMpxMeterTop / s);
    }
    Meters->ledMPX->SetUnits(unit);
    for (TLedMatrix* m : {Meters->ledMPX, Meters->ledMPXN, Meters->ledMPXP})
        SetLedScale(*m, 10);
    for (auto [meter, top] : {std::pair{Meters->ledRDS, kRdsMeterTop}, std::pair{Meters->ledPILOT, kPilotMeterTop}}) {
        meter->Clear();
        meter->SetUnits(unit);
        meter->SetMax(top / s);
        SetLedScale(*meter, 1);
    }
    Spectrum->SetUnit(unit, kAxisTop / s);
    Deviation->SetUnit(unit);
    if (TDeviceConfig* c = Config()) {
        c->SetDeviationUnit(s);
        ApplyDeviceRecord();
        DoRequest(2);
    }
}

// ---- The device record ------------------------------------------------------------------

void TDeviceForm::ApplyDeviceRecord()
{
    const TDeviceConfig* c = Config();
    if (!c)
        return;
    // m_applying lets SpanChange, which setValue can trigger, update only the label and readings,
    // without writing back to the record or refreshing. The readings take the span back from the
    // slider, so they get any clamping the slider applies.
    m_applying = true;
    setWindowTitle(c->Alias());
    Spectrum->tbWindowSpan->setValue(c->WindowSpan());
    m_readings.SetWindowSpan(Spectrum->tbWindowSpan->value());
    Spectrum->lbTimeSpan->setText(WindowSpanText(Spectrum->tbWindowSpan->value(), TDeviceFormServices::Get().Translate));

    for (int row = 0; row < SpectrumSeriesCount; ++row) {
        const TTrace t = SpectrumSeries(row).Trace;
        Spectrum->SetSeriesColour(row, ToQColor(c->TraceColor(t)));
        Spectrum->SetSeriesVisible(row, c->TraceVisible(t));
    }
    for (int i = 0; i < TTuningPanel::PresetCount; ++i)
        Panel->pr[size_t(i)]->setText(PresetCaption(c->PresetFreq(i), c->PresetAlias(i)));

    ApplyChartColours(Spectrum->chSpectrum, *c);
    ApplyChartColours(Deviation->chMPXDev, *c);
    BandAnalyzer->ApplyDeviceRecord(*c);
    for (int i = 0; i < TMetersPage::Count; ++i)
        ApplyLedTheme(*Meters->Meter(i), c->LedTheme());

    // Every deviation threshold is divided by the record's scale, so zones, collector thresholds
    // and the cursor fallback all use the shown unit.
    const double s = Scale(*c);
    SetFloorZones(*Panel->ledTRF, c->ThrRFLow());
    SetFloorZones(*Meters->ledRF, c->ThrRFLow());
    SetBandZones(*Meters->ledPILOT, c->ThrPilotMin() / s, c->ThrPilotMax() / s);
    for (TLedMatrix* m : {Panel->ledTMPX, Meters->ledMPX, Meters->ledMPXN, Meters->ledMPXP})
        SetBandZones(*m, c->ThrMPXMin() / s, c->ThrMPXMax() / s);
    m_readings.SetDeviationThresholds(c->ThrMPXMin() / s, c->ThrMPXMax() / s);
    Deviation->SetLowerThreshold(c->ThrMPXMin() / s);

    UpdateListen();
    ApplyPageVisibility();
    m_applying = false;
    // The replots and the hook run only after m_applying is cleared.
    Replot(Spectrum->chSpectrum);
    Replot(Deviation->chMPXDev);
    if (OnDeviceRecordApplied)
        OnDeviceRecordApplied();
}

void TDeviceForm::ApplyPageVisibility()
{
    const TDeviceConfig* c = Config();
    if (!c)
        return;
    // The Scheduler tab is shown only in logger mode. The Status Log tab also needs a firmware
    // major above 3 and a minor above 5: 4.6 shows it, 4.5 and 3.9 do not. A current tab that is
    // about to be hidden is left for Main first.
    const bool logger = c->Mode() == dmLogger;
    const int major = VersionField(m_lastFirmware, 0);
    const int minor = VersionField(m_lastFirmware, 1);
    const bool statusLog = logger && major > 3 && minor > 5;
    QWidget* current = pcMain->currentWidget();
    if ((current == tabScheduler && !logger) || (current == tabStatusLog && !statusLog))
        pcMain->setCurrentWidget(tabMain);
    pcMain->setTabVisible(pcMain->indexOf(tabScheduler), logger);
    pcMain->setTabVisible(pcMain->indexOf(tabStatusLog), statusLog);
}

void TDeviceForm::UpdateListen()
{
    const TDeviceConfig* c = Config();
    // With no record, the expression stops before GetDevice is called. Otherwise Listen needs
    // audio on, enabled controls and a live connection.
    Panel->btnListen->setEnabled(c && c->AudioEnabled() && m_controlsEnabled && GetDevice()->IsConnected());
}

// ---- Status bar and enabling ------------------------------------------------------------

void TDeviceForm::SetStatus(const QString& text, const QColor& bar, bool blink, const QColor& textColour)
{
    StatusImage->SetStatus(text, bar, blink, textColour);
}

void TDeviceForm::SetControlsEnabled(bool on)
{
    // The flag is kept for UpdateListen, which is called again at the end of this function.
    m_controlsEnabled = on;
    TTuningPanel* p = Panel;
    for (QWidget* w : {static_cast<QWidget*>(p->imgDisplay), static_cast<QWidget*>(p->edFreq),
                       static_cast<QWidget*>(p->btnSetFreq), static_cast<QWidget*>(p->ledTRF),
                       static_cast<QWidget*>(p->ledTMPX), static_cast<QWidget*>(p->btnSettings),
                       static_cast<QWidget*>(p->btnPrint), static_cast<QWidget*>(p->btnFreeze),
                       static_cast<QWidget*>(p->btnViewMap)})
        w->setEnabled(on);
    for (int i = 0; i < TTuningPanel::PresetCount; ++i) {
        p->pr[size_t(i)]->setEnabled(on);
        p->prs[size_t(i)]->setEnabled(on);
    }
    SetTreeEnabled(Meters, on);
    UpdateListen();
}

void TDeviceForm::SetPagesEnabled(bool on)
{
    pcMain->setEnabled(on);
}

void TDeviceForm::ConnectButton(const QString& caption, bool enabled)
{
    QPushButton* b = Panel->btnConnect;
    b->setText(caption);
    // The icon is chosen by comparing the caption with the translated "Disconnect".
    b->setIcon(DeviceGlyph(caption == T("Disconnect") ? dgDisconnect : dgConnect));
    b->setEnabled(enabled);
}

// ---- Controls ---------------------------------------------------------------------------

void TDeviceForm::SetFreqClick()
{
    ResetMeasurements();
    ClearReadings();
    // The entered MHz value is converted to kHz and written back, so the field shows the frequency
    // actually being tuned.
    const int kHz = MHzToKHz(0, Panel->edFreq->value());
    Panel->edFreq->setValue(kHz / 1000.0);
    m_session.Tune(kHz);
}

void TDeviceForm::PresetClick(int i)
{
    const TDeviceConfig* c = Config();
    if (!c)
        return;
    // The preset is stored in kHz, so it is shown in MHz before tuning through the same path as
    // Set.
    Panel->edFreq->setValue(c->PresetFreq(i) / 1000.0);
    SetFreqClick();
}

void TDeviceForm::StoreClick(int i)
{
    TDeviceConfig* c = Config();
    if (!c)
        return;
    // Stores the displayed frequency. When the record uses PS names, the first 8 characters of the
    // PS text become the preset's name.
    c->SetPresetFreq(i, m_display.Value());
    if (c->UsePS())
        c->SetPresetAlias(i, Rds->edPS->text().left(8));
    Panel->pr[size_t(i)]->setText(PresetCaption(c->PresetFreq(i), c->PresetAlias(i)));
    DoRequest(2);
}

void TDeviceForm::FreezeClick()
{
    TRedrawThrottle& t = m_readings.Throttle();
    QPushButton* b = Panel->btnFreeze;
    if (t.Frozen()) {
        t.Unfreeze();
        b->setText(T("Freeze"));
        b->setIcon(DeviceGlyph(dgFreeze));
    } else {
        // A freeze is only requested here; it takes hold with the next packet batch, after one
        // last refill (see DevicePackets).
        t.RequestFreeze();
        b->setText(T("UnFreeze"));
        b->setIcon(DeviceGlyph(dgUnFreeze));
    }
}

void TDeviceForm::ListenClick()
{
    const TDeviceConfig* c = Config();
    if (!c)
        return;
    const TDeviceFormServices& services = TDeviceFormServices::Get();
    const QString file = ListenPlaylistFile(services.ProgramDir());
    QString error;
    // The playlist file in the program folder points at the record's audio address and port. If
    // writing it fails, the file name and error are shown and nothing is opened.
    if (!WriteListenPlaylist(file, c->AudioIP(), c->AudioPort(), &error)) {
        services.MessageBox(file + QStringLiteral(": ") + error, fmError, fbOK);
        return;
    }
    services.OpenUrl(QUrl::fromLocalFile(file));
}

void TDeviceForm::NotYetAvailable(const QString& what)
{
    TDeviceFormServices::Get().MessageBox(what + QStringLiteral(": ") + T("not available in this version yet") + T("."),
                                          fmInformation, fbOK);
}

void TDeviceForm::ColourClick(int row)
{
    TDeviceConfig* c = Config();
    if (!c)
        return;
    const TTrace t = SpectrumSeries(row).Trace;
    const QColor chosen = QColorDialog::getColor(ToQColor(c->TraceColor(t)), this);
    // The colour dialog returns an invalid colour when cancelled.
    if (!chosen.isValid())
        return; // cancelled
    Spectrum->SetSeriesColour(row, chosen);
    c->SetTraceColor(t, FromQColor(chosen));
    DoRequest(2);
    Replot(Spectrum->chSpectrum);
}

void TDeviceForm::VisibilityClick(int row, bool on)
{
    TDeviceConfig* c = Config();
    if (!c)
        return;
    c->SetTraceVisible(SpectrumSeries(row).Trace, on);
    Spectrum->SetSeriesVisible(row, on);
    DoRequest(2);
    Replot(Spectrum->chSpectrum);
}

void TDeviceForm::SpanChange(int position)
{
    // The label and readings always follow the slider. The record write and chart refresh are
    // skipped while a record is being applied.
    Spectrum->lbTimeSpan->setText(WindowSpanText(position, TDeviceFormServices::Get().Translate));
    m_readings.SetWindowSpan(position);
    if (m_applying)
        return;
    if (TDeviceConfig* c = Config()) {
        c->SetWindowSpan(position);
        DoRequest(2);
    }
    RefreshCharts();
}

void TDeviceForm::EndOfScan()
{
    // Re-tunes to the displayed frequency even when no scan was running; measurements are reset
    // only after a real scan.
    m_session.Tune(m_display.Value());
    if (ScanRunning) {
        ScanRunning = false;
        ResetMeasurements();
    }
    if (OnEndOfScan)
        OnEndOfScan();
}

// ---- Window life ------------------------------------------------------------------------

void TDeviceForm::closeEvent(QCloseEvent* event)
{
    bool keepOpen = false;
    // Pending edits prompt Yes, No or Cancel. Yes with a failed validation keeps the window open
    // before the scan is ended. Cancel still ends the scan and gives up a status check, but then
    // keeps the window open.
    if (PendingEdits.Any && PendingEdits.Any()) {
        raise();
        activateWindow();
        const QString alias = Config() ? Config()->Alias() : QString();
        const int answer = TDeviceFormServices::Get().MessageBox(
            T("Upload Changes to Device") + QLatin1Char(' ') + alias + T("?"), fmConfirmation, fbYes | fbNo | fbCancel);
        if (answer == fbYes) {
            if (PendingEdits.Validate && !PendingEdits.Validate()) {
                event->ignore();
                return;
            }
            if (PendingEdits.Commit)
                PendingEdits.Commit();
        } else if (answer == fbNo) {
            if (PendingEdits.Drop)
                PendingEdits.Drop();
        } else {
            keepOpen = true;
        }
    }
    EndOfScan();
    // A status check still under way is given up with the window rather than left to report.
    if (m_session.Checking() && GetDevice())
        GetDevice()->Disconnect();
    if (keepOpen) {
        event->ignore();
        return;
    }
    // m_closing is set only when the close goes through.
    m_closing = true;
    event->accept();
}

void TDeviceForm::showEvent(QShowEvent* event)
{
    // A window shown again is no longer closing, and charts that changed while it was hidden are
    // redrawn.
    m_closing = false;
    QWidget::showEvent(event);
    ReplotStale();
}

void TDeviceForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Restoring from minimised redraws the charts that went stale meanwhile.
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        ReplotStale();
}
