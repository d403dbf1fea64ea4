/*
 * Builds the band analyzer page and connects its controls to a TBandAnalyzer, a TBandScan and a
 * TBandChart. StartScan locks the range and tuning controls, clears the old differences, begins
 * the scan and sends the request. ScanData feeds payloads to the scan and appends them to the
 * chart, and a one-second timer repaints. EndOfScan unlocks the controls, applies any deferred
 * smoothing and picks a status text. Every host callback is checked before it is called.
 * m_applying stops saves while values are written back from the device record or from a request.
 */
#include "analysis/ui/TBandAnalyzerPage.h"
#include "analysis/BandTexts.h"
#include "analysis/ui/TBandChart.h"
#include "link/TextLocale.h"
#include "monitor/FrequencyRule.h"
#include "monitor/ui/ChartHelpers.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/ui/TDeviceFormServices.h"
#include "monitor/ui/WidgetHelpers.h"
#include "registry/TDeviceConfig.h"
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kRepaintMs = 1000;
constexpr double kDefaultThresholdDb = 10.0;

// Spin box in MHz limited to the FM band; with keyboard tracking off, valueChanged fires only when
// an edit is committed, not on each keystroke.
QDoubleSpinBox* MhzEdit(QWidget* parent, const char* name, double value)
{
    auto* e = new QDoubleSpinBox(parent);
    e->setObjectName(QLatin1String(name));
    e->setRange(FmBandLowKHz / 1000.0, FmBandHighKHz / 1000.0);
    e->setDecimals(2);
    e->setSingleStep(0.1);
    e->setValue(value);
    e->setKeyboardTracking(false);
    return e;
}

template <class B>
B* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new B(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    return b;
}

} // namespace

TBandAnalyzerPage::TBandAnalyzerPage(const TTranslator& tr, QWidget* parent) : QWidget(parent), m_tr(tr)
{
    setObjectName(QStringLiteral("tabBandAnalyzer"));
    // Levels are hundredths of a dB (the default reference 2500 is 25 dBuV), so the level axis
    // ends at 100 dB.
    m_analyzer.SetLevelMaximum(10000);
    m_analyzer.SetReferenceLevel(DefaultReference);
    m_chart = new TBandChart(m_analyzer, tr, this);
    connect(m_chart, &TBandChart::Drawn, this, &TBandAnalyzerPage::Drawn);
    // Tune requests from a double-click reach the host only when the host supplies Tune.
    connect(m_chart, &TBandChart::TuneRequested, this, [this](int kHz) {
        if (m_host.Tune)
            m_host.Tune(kHz);
    });

    btnStartScan = Button<QPushButton>(this, "btnStartScan", T("Start Scan"));
    edFrom = MhzEdit(this, "edFrom", 87);
    edTo = MhzEdit(this, "edTo", 108);
    btnFullRange = Button<QPushButton>(this, "btnFullRange", T("Set Max Range"));
    tbScanStep = new QSlider(Qt::Horizontal, this);
    tbScanStep->setObjectName(QStringLiteral("tbScanStep"));
    // Positions 1 to 3 stand for steps of 5, 10 and 15 kHz, because StepChanged shows position ×
    // 5.
    tbScanStep->setRange(1, 3);
    tbScanStep->setPageStep(1);
    tbScanStep->setTickPosition(QSlider::TicksBelow);
    tbScanStep->setFixedWidth(60);
    lbScanStep = new QLabel(T("5 kHz"), this);
    lbScanStep->setObjectName(QStringLiteral("lbScanStep"));
    // The label is sized for the widest text, "15 kHz", plus 4 px, so the row does not shift when
    // the step changes.
    lbScanStep->setMinimumWidth(QFontMetrics(lbScanStep->font()).horizontalAdvance(QStringLiteral("15 kHz")) + 4);
    btnBalloons = Button<QPushButton>(this, "btnBalloons", T("Show / Hide Balloons"));
    btnSmooth = Button<QPushButton>(this, "btnSmooth", T("Smooth / Rough"));
    btnZoomIn = Button<QToolButton>(this, "btnZoomIn", QStringLiteral("+"));
    btnZoomIn->setToolTip(T("Zoom In"));
    btnZoom11 = Button<QToolButton>(this, "btnZoom11", T("1:1"));
    btnZoomOut = Button<QToolButton>(this, "btnZoomOut", QStringLiteral("\u2212"));
    btnZoomOut->setToolTip(T("Zoom Out"));
    lbScanState = new QLabel(this);
    lbScanState->setObjectName(QStringLiteral("lbScanState"));
    lbScanState->setMinimumWidth(10);

    btnKeepBaseline = Button<QPushButton>(this, "btnKeepBaseline", T("Keep as baseline"));
    // Stays disabled until a scan completes; EndOfScan enables it from m_complete.
    btnKeepBaseline->setEnabled(false);
    edThreshold = new QDoubleSpinBox(this);
    edThreshold->setObjectName(QStringLiteral("edThreshold"));
    edThreshold->setRange(1, 60);
    edThreshold->setDecimals(1);
    edThreshold->setSuffix(QStringLiteral(" dB"));
    edThreshold->setValue(kDefaultThresholdDb);
    edThreshold->setKeyboardTracking(false);
    lbBaseline = new QLabel(this);
    lbBaseline->setObjectName(QStringLiteral("lbBaseline"));
    lbBaseline->setWordWrap(true);
    lstDifferences = new QListWidget(this);
    lstDifferences->setObjectName(QStringLiteral("lstDifferences"));

    connect(btnStartScan, &QPushButton::clicked, this, &TBandAnalyzerPage::StartScan);
    connect(btnFullRange, &QPushButton::clicked, this, &TBandAnalyzerPage::FullRangeClick);
    connect(tbScanStep, &QSlider::valueChanged, this, &TBandAnalyzerPage::StepChanged);
    connect(btnBalloons, &QPushButton::clicked, this, &TBandAnalyzerPage::BalloonsClick);
    connect(btnSmooth, &QPushButton::clicked, this, &TBandAnalyzerPage::SmoothClick);
    // Zoom lets the analyzer reject a percentage outside its limits.
    connect(btnZoomIn, &QToolButton::clicked, this, [this] { Zoom(m_analyzer.Zoom() + ZoomStep); });
    connect(btnZoomOut, &QToolButton::clicked, this, [this] { Zoom(m_analyzer.Zoom() - ZoomStep); });
    connect(btnZoom11, &QToolButton::clicked, this, [this] { Zoom(TBandAnalyzer::MinZoom); });
    connect(btnKeepBaseline, &QPushButton::clicked, this, &TBandAnalyzerPage::KeepAsBaseline);
    // A new threshold recomputes the differences only when the chart holds a whole scan.
    connect(edThreshold, &QDoubleSpinBox::valueChanged, this, [this] {
        if (m_complete)
            CompareWithBaseline();
    });
    // Scan packets only set m_dirty; this timer turns that into at most one replot per second.
    m_repaint.setInterval(kRepaintMs);
    connect(&m_repaint, &QTimer::timeout, this, &TBandAnalyzerPage::RepaintTick);

    auto* scanRow = new QHBoxLayout;
    scanRow->addWidget(btnStartScan);
    scanRow->addSpacing(6);
    scanRow->addWidget(new QLabel(T("From"), this));
    scanRow->addWidget(edFrom);
    scanRow->addWidget(new QLabel(T("To"), this));
    scanRow->addWidget(edTo);
    scanRow->addWidget(btnFullRange);
    scanRow->addSpacing(6);
    scanRow->addWidget(new QLabel(T("Scan Step"), this));
    scanRow->addWidget(tbScanStep);
    scanRow->addWidget(lbScanStep);
    scanRow->addStretch(1);

    auto* viewRow = new QHBoxLayout;
    viewRow->addWidget(btnBalloons);
    viewRow->addWidget(btnSmooth);
    viewRow->addSpacing(6);
    viewRow->addWidget(btnZoomIn);
    viewRow->addWidget(btnZoom11);
    viewRow->addWidget(btnZoomOut);
    viewRow->addSpacing(6);
    viewRow->addWidget(lbScanState, 1);

    auto* sidePanel = new QWidget(this);
    sidePanel->setFixedWidth(190);
    auto* side = new QVBoxLayout(sidePanel);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(btnKeepBaseline);
    auto* threshold = new QHBoxLayout;
    threshold->addWidget(new QLabel(T("Threshold"), sidePanel));
    threshold->addWidget(edThreshold, 1);
    side->addLayout(threshold);
    side->addWidget(lbBaseline);
    side->addWidget(lstDifferences, 1);

    auto* body = new QHBoxLayout;
    body->addWidget(m_chart, 1);
    body->addWidget(sidePanel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    layout->addLayout(scanRow);
    layout->addLayout(viewRow);
    layout->addLayout(body, 1);
    // At start there are no points, so this leaves zoom-in disabled.
    UpdateZoomButtons();
}

QCustomPlot* TBandAnalyzerPage::Chart() const
{
    return m_chart->chBandAnalyze;
}

void TBandAnalyzerPage::ApplyDeviceRecord(const TDeviceConfig& c)
{
    // While this is true, StepChanged does not write the step back to the record, and Save does
    // nothing.
    m_applying = true;
    // Range, step and smoothing are left alone while a scan is expected, so the settings of a
    // running scan do not change under it.
    if (!m_scan.Expecting()) {
        const int from = c.ScanFrom(), to = c.ScanTo();
        // A stored value of zero or less means no range is set, and the full band is used.
        edFrom->setValue(from > 0 ? from / 1000.0 : FmBandLowKHz / 1000.0);
        edTo->setValue(to > 0 ? to / 1000.0 : FmBandHighKHz / 1000.0);
        // A stored step outside 1 to 3 falls back to 1 (5 kHz).
        tbScanStep->setValue(c.ScanStep() >= 1 && c.ScanStep() <= 3 ? c.ScanStep() : 1);
        // Called directly because setValue emits valueChanged only when the value actually
        // changes, and the label must match the slider either way.
        StepChanged(tbScanStep->value());
        m_smooth = c.Smooth();
        // The chart is rebuilt only when the smoothing flag changes.
        if (m_analyzer.Smooth() != m_smooth) {
            m_analyzer.SetSmooth(m_smooth);
            m_chart->Rebuild();
        }
    }
    m_analyzer.SetZoomMode(c.ZoomMode());
    ApplyChartColours(m_chart->chBandAnalyze, c);
    TBandLook look = m_chart->Look();
    look.Border = c.BandBorder();
    look.BorderColour = ToQColor(c.BandBorderColor());
    look.Fill = c.BandFill();
    look.FillColour = ToQColor(c.BandFillColor());
    look.BalloonBorder = ToQColor(c.BalloonBorderColor());
    look.BalloonText = ToQColor(c.BalloonTextColor());
    look.BalloonInactive = ToQColor(c.BalloonInactiveColor());
    look.BalloonActive = ToQColor(c.BalloonActiveColor());
    look.Cursor = ToQColor(c.CursorColor());
    look.ShowBalloons = c.ShowBalloons();
    look.ValuesOnCursors = c.ShowValues();
    look.ShowDateTime = c.ShowDateTime();
    m_chart->SetLook(look);
    // Cleared before the replot; the whole record has been applied by now.
    m_applying = false;
    m_chart->Replot();
}

void TBandAnalyzerPage::Save()
{
    // Nothing is saved while record values are being applied, or when the host has no SaveConfig.
    if (!m_applying && m_host.SaveConfig)
        m_host.SaveConfig();
}

// ---- Scanning -----------------------------------------------------------------------------

void TBandAnalyzerPage::StartScan()
{
    // Stays disabled until EndOfScan, so a second scan cannot start over a running one.
    btnStartScan->setEnabled(false);
    // The request normalises From, To and the step. The edits are then set to the request's values
    // under m_applying, so they show the range that is actually scanned.
    const TScanRequest request = MakeScanRequest(edFrom->value(), edTo->value(), tbScanStep->value(), m_tr);
    m_applying = true;
    edFrom->setValue(request.StartKHz / 1000.0);
    edTo->setValue(request.StopKHz / 1000.0);
    m_applying = false;
    if (TDeviceConfig* c = Config()) {
        c->SetScanFrom(request.StartKHz);
        c->SetScanTo(request.StopKHz);
        Save();
    }
    SetRangeEnabled(false);
    if (m_host.TuningEnabled)
        m_host.TuningEnabled(false);
    // Remembered so that EndOfScan unlocks tuning even when the receiver never replied.
    m_tuningLocked = true;
    m_scan.Begin(request, m_analyzer);
    // Old differences and the complete flag are cleared so that markers from the previous scan do
    // not appear over the new one.
    m_complete = false;
    m_differences.clear();
    m_chart->SetDifferences({});
    lstDifferences->clear();
    btnKeepBaseline->setEnabled(false);
    m_chart->Rebuild();
    UpdateZoomButtons();
    ShowScanState(T("Scanning") + T("..."));
    // m_scan has already begun, so a reply that arrives after the send is fed to a running scan.
    if (m_host.Send)
        m_host.Send(request.Packet);
    m_repaint.start();
    m_chart->Replot();
}

TScanFeed TBandAnalyzerPage::ScanData(const QByteArray& payload)
{
    // Dropped payloads return before the chart or the dirty flag are touched.
    const TScanFeed feed = m_scan.Feed(payload, m_analyzer);
    if (feed == TScanFeed::Dropped)
        return feed;
    // Append adds only the points beyond those already on the chart; the repaint is left to the
    // timer.
    m_chart->Append();
    m_dirty = true;
    // Ended marks the scan as whole, which later enables the comparison and "Keep as baseline".
    if (feed == TScanFeed::Ended)
        m_complete = true;
    return feed;
}

void TBandAnalyzerPage::EndOfScan()
{
    // Both flags are read before End, so they describe the scan as it stood when it was stopped.
    const bool requested = m_scan.Expecting();
    const bool cut = requested && m_scan.Running();
    m_scan.End();
    m_repaint.stop();
    m_dirty = false;
    btnStartScan->setEnabled(true);
    // Applies a smoothing toggle that SmoothClick deferred while the scan ran.
    m_analyzer.SetSmooth(m_smooth);
    m_chart->Rebuild();
    SetRangeEnabled(true);
    // Also when no reply ever came: the controls were locked by "Start Scan", not by a reply.
    if (m_tuningLocked && m_host.TuningEnabled)
        m_host.TuningEnabled(true);
    m_tuningLocked = false;
    // Without a Connected callback, the link counts as present.
    const bool linkLost = m_host.Connected && !m_host.Connected();
    // A complete scan takes precedence, then a lost link, then an early stop, then no reply at
    // all. If no scan was expected and none completed, the status text is left unchanged.
    if (m_complete) {
        ShowScanState(T("Scan complete") + T("."));
        CompareWithBaseline();
    } else if (requested && linkLost) {
        ShowScanState(T("Scan interrupted: the link to the receiver was lost") + T("."));
    } else if (cut) {
        ShowScanState(T("Scan stopped before the end of the range") + T("."));
    } else if (requested) {
        ShowScanState(T("The receiver did not scan") + T("."));
    }
    btnKeepBaseline->setEnabled(m_complete);
    UpdateZoomButtons();
    m_chart->Replot();
}

void TBandAnalyzerPage::SetTunedFrequency(int kHz)
{
    // The same frequency returns early, which avoids a replot.
    if (kHz == m_analyzer.TunedFrequency())
        return;
    m_analyzer.SetTunedFrequency(kHz);
    // Replots only when there is a spectrum to redraw.
    if (m_analyzer.PointCount() > 0)
        m_chart->Replot();
}

void TBandAnalyzerPage::RepaintTick()
{
    // Ticks without new data do nothing.
    if (!m_dirty)
        return;
    m_dirty = false;
    m_chart->Replot();
}

void TBandAnalyzerPage::ShowScanState(const QString& text)
{
    lbScanState->setText(text);
}

void TBandAnalyzerPage::SetRangeEnabled(bool on)
{
    // The casts give the initializer list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(tbScanStep), static_cast<QWidget*>(edFrom), static_cast<QWidget*>(edTo),
                       static_cast<QWidget*>(btnFullRange)})
        w->setEnabled(on);
}

// ---- Controls -----------------------------------------------------------------------------

void TBandAnalyzerPage::StepChanged(int position)
{
    // The translated format is filled with position × 5, so position 2 shows "10 kHz". This also
    // runs while applying, so the label follows the slider.
    lbScanStep->setText(QString::asprintf(T("%d kHz").toUtf8().constData(), position * 5));
    if (m_applying)
        return;
    if (TDeviceConfig* c = Config()) {
        c->SetScanStep(position);
        Save();
    }
}

void TBandAnalyzerPage::FullRangeClick()
{
    // Sets and stores the full band without starting a scan.
    edFrom->setValue(FmBandLowKHz / 1000.0);
    edTo->setValue(FmBandHighKHz / 1000.0);
    if (TDeviceConfig* c = Config()) {
        c->SetScanFrom(FmBandLowKHz);
        c->SetScanTo(FmBandHighKHz);
        Save();
    }
}

void TBandAnalyzerPage::BalloonsClick()
{
    TBandLook look = m_chart->Look();
    look.ShowBalloons = !look.ShowBalloons;
    m_chart->SetLook(look);
    if (TDeviceConfig* c = Config()) {
        c->SetShowBalloons(look.ShowBalloons);
        Save();
    }
    m_chart->Replot();
}

void TBandAnalyzerPage::SmoothClick()
{
    // The record is written before m_smooth is flipped; the analyzer follows only when no scan is
    // expected.
    const bool on = !m_smooth;
    if (TDeviceConfig* c = Config()) {
        c->SetSmooth(on);
        Save();
    }
    m_smooth = on;
    // While a scan runs the points go on arriving raw; its end applies the flag.
    if (!m_scan.Expecting()) {
        m_analyzer.SetSmooth(on);
        m_chart->Rebuild();
        m_chart->Replot();
    }
}

void TBandAnalyzerPage::Zoom(int percent)
{
    // The view and chart change only when SetZoom accepts the value; the buttons are updated in
    // either case.
    if (m_analyzer.SetZoom(percent)) {
        m_chart->ApplyView();
        m_chart->Replot();
    }
    UpdateZoomButtons();
}

void TBandAnalyzerPage::UpdateZoomButtons()
{
    // Zoom-in needs points. Zoom-out and 1:1 depend only on being above MinZoom.
    const bool any = m_analyzer.PointCount() > 0;
    btnZoomOut->setEnabled(m_analyzer.Zoom() > TBandAnalyzer::MinZoom);
    btnZoomIn->setEnabled(any && m_analyzer.Zoom() < TBandAnalyzer::MaxZoom);
    btnZoom11->setEnabled(m_analyzer.Zoom() > TBandAnalyzer::MinZoom);
}

// ---- Baseline -----------------------------------------------------------------------------

QString TBandAnalyzerPage::BaselinePath() const
{
    const TDeviceConfig* c = Config();
    // Without a device the path is empty, and KeepAsBaseline and CompareWithBaseline treat that as
    // no baseline.
    return c ? BaselineFile(TDeviceFormServices::Get().ProgramDir(), c->Serial()) : QString();
}

void TBandAnalyzerPage::KeepAsBaseline()
{
    const QString file = BaselinePath();
    // Only a complete scan can become the baseline.
    if (!m_complete || file.isEmpty())
        return;
    QString error;
    // Raw points are stored, so comparisons do not depend on the smoothing flag.
    if (!SaveBaseline(file, m_analyzer.RawPoints(), &error)) {
        TDeviceFormServices::Get().MessageBox(file + QStringLiteral(": ") + error, fmError, fbOK);
        return;
    }
    // Rebuilds the list against the file that was just written.
    CompareWithBaseline();
}

void TBandAnalyzerPage::CompareWithBaseline()
{
    const QString file = BaselinePath();
    std::vector<TBandPoint> baseline;
    // Cleared first, so a missing or unreadable baseline leaves no stale entries, and the chart
    // receives an empty list.
    m_differences.clear();
    lstDifferences->clear();
    if (file.isEmpty() || !LoadBaseline(file, &baseline)) {
        lbBaseline->setText(T("No baseline kept for this receiver") + T("."));
    } else {
        // The file's modification time is shown as the time the baseline was kept.
        const QDateTime kept = QFileInfo(file).lastModified();
        lbBaseline->setText(T("Changes against the baseline of") + QLatin1Char(' ') +
                            TextLocale().toString(kept, QLocale::ShortFormat) + T(":"));
        // The threshold in dB is converted to level units, so 10.0 dB becomes 1000.
        m_differences = ::CompareWithBaseline(baseline, m_analyzer.RawPoints(), edThreshold->value() * 100);
        for (const TBandDifference& d : m_differences) {
            auto* item = new QListWidgetItem(BandDifferenceText(d, m_tr), lstDifferences);
            // Carriers that appeared are shown green, and carriers that are gone are shown red.
            item->setForeground(d.Appeared ? QColor(0, 128, 0) : QColor(200, 0, 0));
        }
        if (m_differences.empty())
            new QListWidgetItem(T("No changes"), lstDifferences);
    }
    m_chart->SetDifferences(m_differences);
    m_chart->Replot();
}

// ---- Printing -----------------------------------------------------------------------------

QStringList TBandAnalyzerPage::PrintHeading(const QDateTime& at) const
{
    const QLocale locale = TextLocale();
    // Two lines: the page name, then the analyzer title with the short date and the long time.
    return {T("Band Analyzer"), m_analyzer.Title() + QStringLiteral(", ") + locale.toString(at.date(), QLocale::ShortFormat) +
                                    QStringLiteral(", ") + locale.toString(at.time(), QLocale::LongFormat)};
}
