// The local pages of the device settings dialog: their controls and the rules that tie them
// together (band border and fill, streaming, auto-download, the previews).
#include "config/ui/TColorSwatch.h"
#include "config/ui/TDeviceSettingsForm.h"
#include "link/Translate.h"
#include "monitor/ui/ChartHelpers.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/ui/TLedMatrix.h"
#include "monitor/ui/WidgetHelpers.h"
#include "registry/ui/TIPEdit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cmath>

namespace {

QDoubleSpinBox* MHz(QWidget* parent)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setRange(87.0, 108.0);
    s->setDecimals(2);
    s->setSingleStep(0.1);
    s->setMinimumWidth(80);
    return s;
}

// Builds a colour swatch and gives it an object name from a Latin-1 C string, so callers name each
// swatch in one line.
TColorSwatch* Swatch(QWidget* parent, const char* name)
{
    auto* s = new TColorSwatch(parent);
    s->setObjectName(QString::fromLatin1(name));
    return s;
}

} // namespace

// Maps a position on the FM Spectrum page to its trace. Index i here, clTrace[i], cbTrace[i] and
// texts[i] in BuildSpectrum must stay in the same order. For example, index 5 is trRF, whose
// checkbox reads "RF Level".
const std::array<TTrace, 11> TDeviceSettingsForm::TraceOrder = {trMPXNeg, trMPXPos, trMPX, trMPXMean, trMPXMin, trRF,
                                                               trMultipath, trLeft, trRight, trPilot, trRDS};

// Row 0 holds the column headers and row i+1 holds preset i. Object names count from 1, so index 0
// becomes edPreset1 and edAlias1. The stretch on the empty column 3 keeps the fields at their
// natural width, and the page itself is returned with its layout installed.
QWidget* TDeviceSettingsForm::BuildPresets(QWidget* page)
{
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(Tr("Frequency") + QStringLiteral(" [") + Tr("MHz") + QLatin1Char(']'), page), 0, 1);
    grid->addWidget(new QLabel(Tr("Alias"), page), 0, 2);
    for (int i = 0; i < TDeviceConfig::PresetCount; ++i) {
        edPreset[size_t(i)] = MHz(page);
        edPreset[size_t(i)]->setObjectName(QStringLiteral("edPreset%1").arg(i + 1));
        edAlias[size_t(i)] = new QLineEdit(page);
        // Aliases are at most 8 characters; QLineEdit truncates longer text passed to setText as
        // well as typed input.
        edAlias[size_t(i)]->setMaxLength(8);
        edAlias[size_t(i)]->setObjectName(QStringLiteral("edAlias%1").arg(i + 1));
        grid->addWidget(new QLabel(Tr("Preset") + QLatin1Char(' ') + QString::number(i + 1), page), i + 1, 0);
        grid->addWidget(edPreset[size_t(i)], i + 1, 1);
        grid->addWidget(edAlias[size_t(i)], i + 1, 2);
    }
    grid->setColumnStretch(3, 1);
    cbUsePS = new QCheckBox(Tr("Use PS for Alias"), page);
    cbUsePS->setObjectName(QStringLiteral("cbUsePS"));
    auto* l = new QVBoxLayout(page);
    l->addLayout(grid);
    l->addWidget(cbUsePS);
    l->addStretch(1);
    return page;
}

// Builds the LED theme combo with a sample LED matrix and the four graph colours plus line width
// with a sample chart. Every change to any of these reruns ApplyPreview, so both samples always
// show the current choices. The combo index is what ApplyPreview passes to ApplyLedTheme, so the
// item order here fixes which index means which theme.
QWidget* TDeviceSettingsForm::BuildVisuals(QWidget* page)
{
    auto* leds = new QGroupBox(Tr("LED Theme"), page);
    cbLedTheme = new QComboBox(leds);
    cbLedTheme->setObjectName(QStringLiteral("cbLedTheme"));
    cbLedTheme->addItems({Tr("Sharp"), Tr("Semi-Sharp"), Tr("Semi-Clear"), Tr("Clear")});
    ledPreview = new TLedMatrix(leds);
    ledPreview->SetVertical(false);
    ledPreview->SetShowScale(false);
    ledPreview->SetMin(0);
    ledPreview->SetMax(100);
    ledPreview->SetNumCells(20);
    ledPreview->SetValue(70);
    ledPreview->setMinimumWidth(200);
    ledPreview->setFixedHeight(18);
    auto* ll = new QHBoxLayout(leds);
    ll->addWidget(cbLedTheme);
    ll->addWidget(ledPreview, 1);

    auto* graph = new QGroupBox(Tr("Graph"), page);
    clBackground = Swatch(graph, "clBackground");
    clGrid = Swatch(graph, "clGrid");
    clCursor = Swatch(graph, "clCursor");
    clAxis = Swatch(graph, "clAxis");
    edLineWidth = new QSpinBox(graph);
    edLineWidth->setObjectName(QStringLiteral("edLineWidth"));
    edLineWidth->setRange(1, 5);
    auto* f = new QFormLayout;
    f->addRow(Tr("Background"), clBackground);
    f->addRow(Tr("Grid"), clGrid);
    f->addRow(Tr("Cursor"), clCursor);
    f->addRow(Tr("Axis"), clAxis);
    f->addRow(Tr("Line Width"), edLineWidth);
    chPreview = new QCustomPlot(graph);
    chPreview->setObjectName(QStringLiteral("chPreview"));
    chPreview->setMinimumSize(220, 140);
    // The sample curve has 101 points, y = 50 + 35·sin(x/8), so it stays between 15 and 85 inside
    // the 0..100 axes. At x = 0 it is 50, and one period takes 16π ≈ 50.3 units, giving about two
    // waves across the chart.
    QCPGraph* line = chPreview->addGraph();
    for (int x = 0; x <= 100; ++x)
        line->addData(x, 50 + 35 * std::sin(x / 8.0));
    chPreview->xAxis->setRange(0, 100);
    chPreview->yAxis->setRange(0, 100);
    auto* gl = new QHBoxLayout(graph);
    gl->addLayout(f);
    gl->addWidget(chPreview, 1);

    // The theme combo and the line width spin box are connected below for the same redraw.
    for (TColorSwatch* s : {clBackground, clGrid, clCursor, clAxis})
        connect(s, &TColorSwatch::Changed, this, &TDeviceSettingsForm::ApplyPreview);
    connect(cbLedTheme, &QComboBox::currentIndexChanged, this, &TDeviceSettingsForm::ApplyPreview);
    connect(edLineWidth, &QSpinBox::valueChanged, this, &TDeviceSettingsForm::ApplyPreview);

    auto* l = new QVBoxLayout(page);
    l->addWidget(leds);
    l->addWidget(graph, 1);
    return page;
}

// The labels follow TraceOrder. Cell i goes to row i % 6 and column pair (i / 6) * 2, so the first
// six traces fill columns 0–1 and the other five fill columns 2–3. For example, i = 7 (LEFT) lands
// in row 1 with its swatch in column 2 and its checkbox in column 3. Object names here count from
// 0, unlike the presets.
QWidget* TDeviceSettingsForm::BuildSpectrum(QWidget* page)
{
    const QString texts[11] = {Tr("MPX Neg"), Tr("MPX Pos"), Tr("MPX"),   Tr("MPX Mean"), Tr("MPX Min"), Tr("RF Level"),
                               Tr("MULTIPATH"), Tr("LEFT"),  Tr("RIGHT"), Tr("PILOT"),    Tr("RDS")};
    auto* grid = new QGridLayout;
    for (int i = 0; i < 11; ++i) {
        clTrace[size_t(i)] = new TColorSwatch(page);
        clTrace[size_t(i)]->setObjectName(QStringLiteral("clTrace%1").arg(i));
        cbTrace[size_t(i)] = new QCheckBox(texts[i], page);
        cbTrace[size_t(i)]->setObjectName(QStringLiteral("cbTrace%1").arg(i));
        grid->addWidget(clTrace[size_t(i)], i % 6, (i / 6) * 2);
        grid->addWidget(cbTrace[size_t(i)], i % 6, (i / 6) * 2 + 1);
    }
    // Only the checkbox columns stretch, so the swatches keep their own width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* box = new QGroupBox(Tr("Traces"), page);
    box->setLayout(grid);
    auto* l = new QVBoxLayout(page);
    l->addWidget(box);
    l->addStretch(1);
    return page;
}

// Both scan bounds use the 87–108 MHz spin box, and "Set Max Range" fills them with exactly those
// limits. The slider's three positions map to p × 5 kHz, i.e. 5, 10 or 15 kHz.
QWidget* TDeviceSettingsForm::BuildBandAnalyzer(QWidget* page)
{
    auto* range = new QGroupBox(Tr("Scan"), page);
    edScanFrom = MHz(range);
    edScanFrom->setObjectName(QStringLiteral("edScanFrom"));
    edScanTo = MHz(range);
    edScanTo->setObjectName(QStringLiteral("edScanTo"));
    btnMaxRange = new QPushButton(Tr("Set Max Range"), range);
    tbScanStep = new QSlider(Qt::Horizontal, range);
    tbScanStep->setObjectName(QStringLiteral("tbScanStep"));
    tbScanStep->setRange(1, 3);
    tbScanStep->setPageStep(1);
    tbScanStep->setTickPosition(QSlider::TicksBelow);
    lbScanStep = new QLabel(range);
    // Sized on "15 kHz", the widest of the three texts, so the layout does not shift as the slider
    // moves. The label's text is written only from valueChanged.
    lbScanStep->setMinimumWidth(lbScanStep->fontMetrics().horizontalAdvance(TrFormat("%d kHz", 15)) + 4);
    auto* rl = new QGridLayout(range);
    rl->addWidget(new QLabel(Tr("From"), range), 0, 0);
    rl->addWidget(edScanFrom, 0, 1);
    rl->addWidget(new QLabel(Tr("To"), range), 0, 2);
    rl->addWidget(edScanTo, 0, 3);
    rl->addWidget(btnMaxRange, 0, 4);
    rl->addWidget(new QLabel(Tr("Scan Step"), range), 1, 0);
    rl->addWidget(tbScanStep, 1, 1, 1, 2);
    rl->addWidget(lbScanStep, 1, 3);
    rl->setColumnStretch(5, 1);
    connect(btnMaxRange, &QPushButton::clicked, this, [this] {
        edScanFrom->setValue(87.0);
        edScanTo->setValue(108.0);
    });
    connect(tbScanStep, &QSlider::valueChanged, this, [this](int p) { lbScanStep->setText(TrFormat("%d kHz", p * 5)); });

    auto* zoom = new QGroupBox(Tr("Zoom"), page);
    rbZoomCenter = new QRadioButton(Tr("From Center"), zoom);
    rbZoomMarker = new QRadioButton(Tr("From Marker"), zoom);
    auto* zl = new QVBoxLayout(zoom);
    zl->addWidget(rbZoomCenter);
    zl->addWidget(rbZoomMarker);

    auto* band = new QGroupBox(Tr("Band"), page);
    cbBandBorder = new QCheckBox(Tr("Border"), band);
    cbBandBorder->setObjectName(QStringLiteral("cbBandBorder"));
    clBandBorder = Swatch(band, "clBandBorder");
    cbBandFill = new QCheckBox(Tr("Fill"), band);
    cbBandFill->setObjectName(QStringLiteral("cbBandFill"));
    clBandFill = Swatch(band, "clBandFill");
    cbSmooth = new QCheckBox(Tr("Smooth"), band);
    auto* bl = new QGridLayout(band);
    bl->addWidget(cbBandBorder, 0, 0);
    bl->addWidget(clBandBorder, 0, 1);
    bl->addWidget(cbBandFill, 1, 0);
    bl->addWidget(clBandFill, 1, 1);
    bl->addWidget(cbSmooth, 2, 0, 1, 2);
    // The last ticked of the two cannot be cleared.
    connect(cbBandBorder, &QCheckBox::toggled, this, [this](bool on) { cbBandFill->setEnabled(on); });
    connect(cbBandFill, &QCheckBox::toggled, this, [this](bool on) { cbBandBorder->setEnabled(on); });

    auto* balloons = new QGroupBox(Tr("Balloons"), page);
    clBalloonBorder = Swatch(balloons, "clBalloonBorder");
    clBalloonText = Swatch(balloons, "clBalloonText");
    clBalloonInactive = Swatch(balloons, "clBalloonInactive");
    clBalloonActive = Swatch(balloons, "clBalloonActive");
    auto* bf = new QFormLayout(balloons);
    bf->addRow(Tr("Border"), clBalloonBorder);
    bf->addRow(Tr("Text"), clBalloonText);
    bf->addRow(Tr("Inactive"), clBalloonInactive);
    bf->addRow(Tr("Active"), clBalloonActive);

    cbShowBalloons = new QCheckBox(Tr("Show Balloons"), page);
    cbShowValues = new QCheckBox(Tr("Show Values on Cursors"), page);
    cbShowDateTime = new QCheckBox(Tr("Show Date / Time"), page);

    auto* row = new QHBoxLayout;
    row->addWidget(zoom);
    row->addWidget(band);
    row->addWidget(balloons);
    auto* l = new QVBoxLayout(page);
    l->addWidget(range);
    l->addLayout(row);
    l->addWidget(cbShowBalloons);
    l->addWidget(cbShowValues);
    l->addWidget(cbShowDateTime);
    l->addStretch(1);
    return page;
}

// Auto-download runs either at a time of day (HH:mm) or every N minutes, where N ranges from 1 to
// 1440, one day. rbAt and rbEvery share the group box as parent, so Qt makes them mutually
// exclusive. A toggle of any of the three buttons reruns UpdateEnabling.
QWidget* TDeviceSettingsForm::BuildScheduler(QWidget* page)
{
    auto* box = new QGroupBox(Tr("Log Files"), page);
    cbAutoDownload = new QCheckBox(Tr("Auto Download"), box);
    cbAutoDownload->setObjectName(QStringLiteral("cbAutoDownload"));
    rbAt = new QRadioButton(Tr("At"), box);
    rbAt->setObjectName(QStringLiteral("rbAt"));
    edAt = new QTimeEdit(box);
    edAt->setObjectName(QStringLiteral("edAt"));
    edAt->setDisplayFormat(QStringLiteral("HH:mm"));
    rbEvery = new QRadioButton(Tr("Every"), box);
    rbEvery->setObjectName(QStringLiteral("rbEvery"));
    edEvery = new QSpinBox(box);
    edEvery->setObjectName(QStringLiteral("edEvery"));
    edEvery->setRange(1, 1440);
    auto* g = new QGridLayout(box);
    g->addWidget(cbAutoDownload, 0, 0, 1, 3);
    g->addWidget(rbAt, 1, 0);
    g->addWidget(edAt, 1, 1);
    g->addWidget(rbEvery, 2, 0);
    g->addWidget(edEvery, 2, 1);
    g->addWidget(new QLabel(Tr("min"), box), 2, 2);
    g->setColumnStretch(3, 1);
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(cbAutoDownload), static_cast<QAbstractButton*>(rbAt),
                               static_cast<QAbstractButton*>(rbEvery)})
        connect(b, &QAbstractButton::toggled, this, &TDeviceSettingsForm::UpdateEnabling);
    auto* l = new QVBoxLayout(page);
    l->addWidget(box);
    l->addStretch(1);
    return page;
}

// The port accepts 80..65535. "Device IP" copies into the address field whatever value SetDeviceIP
// last stored.
QWidget* TDeviceSettingsForm::BuildAudio(QWidget* page)
{
    cbAudio = new QCheckBox(Tr("Enable Audio Streaming"), page);
    cbAudio->setObjectName(QStringLiteral("cbAudio"));
    auto* box = new QGroupBox(Tr("Stream"), page);
    edAudioIP = new TIPEdit(box);
    edAudioIP->setObjectName(QStringLiteral("edAudioIP"));
    btnDeviceIP = new QPushButton(Tr("Device IP"), box);
    btnDeviceIP->setObjectName(QStringLiteral("btnDeviceIP"));
    edAudioPort = new QSpinBox(box);
    edAudioPort->setObjectName(QStringLiteral("edAudioPort"));
    edAudioPort->setRange(80, 65535);
    auto* g = new QGridLayout(box);
    g->addWidget(new QLabel(Tr("IP Address"), box), 0, 0);
    g->addWidget(edAudioIP, 0, 1);
    g->addWidget(btnDeviceIP, 0, 2);
    g->addWidget(new QLabel(Tr("Port"), box), 1, 0);
    g->addWidget(edAudioPort, 1, 1);
    g->setColumnStretch(3, 1);
    connect(cbAudio, &QCheckBox::toggled, this, &TDeviceSettingsForm::UpdateEnabling);
    connect(btnDeviceIP, &QPushButton::clicked, this, [this] { edAudioIP->SetValue(m_deviceIP); });
    auto* l = new QVBoxLayout(page);
    l->addWidget(cbAudio);
    l->addWidget(box);
    l->addStretch(1);
    return page;
}

// MPX limits range over 10..120 and pilot limits over 1.0–15.0 in 0.1 steps. The unit labels are
// created empty here. lbThrUnit[b*2+k] pairs with fields[b*2+k]: 0 is MPX min, 1 is MPX max, 2 is
// pilot min and 3 is pilot max. Each label is wide enough for "kHz" plus 4 pixels.
QWidget* TDeviceSettingsForm::BuildThresholds(QWidget* page)
{
    auto* mpx = new QGroupBox(Tr("MPX"), page);
    edMPXMin = new QSpinBox(mpx);
    edMPXMin->setObjectName(QStringLiteral("edMPXMin"));
    edMPXMax = new QSpinBox(mpx);
    edMPXMax->setObjectName(QStringLiteral("edMPXMax"));
    for (QSpinBox* s : {edMPXMin, edMPXMax})
        s->setRange(10, 120);
    auto* pilot = new QGroupBox(Tr("PILOT"), page);
    edPilotMin = new QDoubleSpinBox(pilot);
    edPilotMin->setObjectName(QStringLiteral("edPilotMin"));
    edPilotMax = new QDoubleSpinBox(pilot);
    edPilotMax->setObjectName(QStringLiteral("edPilotMax"));
    for (QDoubleSpinBox* s : {edPilotMin, edPilotMax}) {
        s->setRange(1.0, 15.0);
        s->setDecimals(1);
        s->setSingleStep(0.1);
    }
    QWidget* fields[4] = {edMPXMin, edMPXMax, edPilotMin, edPilotMax};
    QGroupBox* boxes[2] = {mpx, pilot};
    for (int b = 0; b < 2; ++b) {
        auto* g = new QGridLayout(boxes[b]);
        for (int k = 0; k < 2; ++k) {
            // For example, b = 1, k = 0 gives i = 2: edPilotMin in row 0 of the PILOT box, next to
            // lbThrUnit[2].
            const int i = b * 2 + k;
            lbThrUnit[size_t(i)] = new QLabel(boxes[b]);
            lbThrUnit[size_t(i)]->setMinimumWidth(lbThrUnit[size_t(i)]->fontMetrics().horizontalAdvance(Tr("kHz")) + 4);
            g->addWidget(new QLabel(k == 0 ? Tr("Min") : Tr("Max"), boxes[b]), k, 0);
            g->addWidget(fields[i], k, 1);
            g->addWidget(lbThrUnit[size_t(i)], k, 2);
        }
        g->setColumnStretch(3, 1);
    }
    gbRF = new QGroupBox(Tr("RF Level"), page);
    // The RF floor can be set from 5 to 95 dBµV and sits in gbRF, which starts hidden.
    edRFLow = new QSpinBox(gbRF);
    edRFLow->setRange(5, 95);
    auto* rl = new QHBoxLayout(gbRF);
    rl->addWidget(new QLabel(Tr("Low"), gbRF));
    rl->addWidget(edRFLow);
    rl->addWidget(new QLabel(Tr("dBµV"), gbRF));
    rl->addStretch(1);
    gbRF->hide(); // the RF floor follows the receiver's IF mute where it has one
    auto* l = new QVBoxLayout(page);
    l->addWidget(mpx);
    l->addWidget(pilot);
    l->addWidget(gbRF);
    l->addStretch(1);
    return page;
}

// Builds a temporary TDeviceConfig that holds only the four chart colours, so the same
// ApplyChartColours used for real charts colours the preview. The pen width applies only to graph
// 0, the sample curve, and the guard skips that step when the chart has no graph. replot is needed
// because changing colours and pens does not redraw the chart by itself.
void TDeviceSettingsForm::ApplyPreview()
{
    ApplyLedTheme(*ledPreview, cbLedTheme->currentIndex());
    TDeviceConfig look;
    look.SetBackgroundColor(clBackground->Color());
    look.SetGridColor(clGrid->Color());
    look.SetCursorColor(clCursor->Color());
    look.SetAxisColor(clAxis->Color());
    ApplyChartColours(chPreview, look);
    if (chPreview->graphCount() > 0) {
        QPen pen = chPreview->graph(0)->pen();
        pen.setWidth(edLineWidth->value());
        chPreview->graph(0)->setPen(pen);
    }
    chPreview->replot();
}

// The time and interval fields each need auto-download on and their own radio chosen. For example,
// with download on and Every chosen, both radios and edEvery are enabled while edAt is disabled.
// With download off, all four are disabled whatever radio is checked. The stream address, "Device
// IP" button and port follow cbAudio alone.
void TDeviceSettingsForm::UpdateEnabling()
{
    const bool download = cbAutoDownload->isChecked();
    rbAt->setEnabled(download);
    rbEvery->setEnabled(download);
    edAt->setEnabled(download && rbAt->isChecked());
    edEvery->setEnabled(download && rbEvery->isChecked());
    const bool audio = cbAudio->isChecked();
    edAudioIP->setEnabled(audio);
    btnDeviceIP->setEnabled(audio);
    edAudioPort->setEnabled(audio);
}
