/*
 * Plots a multi-log collector's records for one frequency at a time: thirteen measurement graphs
 * plus a marker series drawn by an overlay. ShowCollected fills the frequency list and resets
 * state. Draw builds the graphs when the frequency changes, and WindowUpdate turns the span and
 * start sliders into the x range through LogView::WindowOf. Vertical and horizontal cursors live
 * on a buffered layer, so mouse moves replot only that layer. The vertical cursor snaps to the
 * nearest record and pushes it to the cursor info form. m_updating suppresses the combo and slider
 * handlers while the code itself changes them. Colour and visibility edits write to the shared
 * settings and emit SettingsChanged.
 */
#include "logs/ui/TLogChartPage.h"
#include "analysis/ui/FMCollectorChart.h"
#include "link/Translate.h"
#include "logs/LogViewRules.h"
#include "logs/ui/LogChartLook.h"
#include "logs/PrintHeader.h"
#include "logs/ui/TCursorInfoForm.h"
#include "logs/ui/TPrintPreviewForm.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/ui/TChartOverlay.h"
#include "monitor/ui/WidgetHelpers.h"
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

using S = TLogMgrSettings;
// This tag is kept clear of the measurement tags, which run from 1 to SeriesCount.
constexpr int kMarkerTag = 100;
// The y axis spans -60 to 170, so a marker at 1000 is off the chart. MarkerAt and DrawOverlay skip
// it by exact comparison.
constexpr double kHiddenMarker = 1000; // above the axis range
// Both marker heights lie near the top of the y range. Draw tells the marker kinds apart only by y
// == kInterruptY, and any other y counts as end of file.
constexpr double kInterruptY = 160;
constexpr double kFileY = 165;
// A hit means within 5 pixels in both x and y for markers, and within 5 pixels in y alone for the
// horizontal cursor.
constexpr int kHitPixels = 5;
const QString kCursorLayer = QStringLiteral("overlay");
const QColor kCursorColour(0, 128, 0);

QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// ChooseColour can be replaced; it defaults to a colour dialog. cursorInfo may be null, so every
// use of m_info is checked.
TLogChartPage::TLogChartPage(TLogMgrSettings& settings, TCursorInfoForm* cursorInfo, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_info(cursorInfo)
{
    setObjectName(QStringLiteral("tsLogView"));
    ChooseColour = [this](const QColor& current) { return QColorDialog::getColor(current, this); };

    chSpectrum = new QCustomPlot(this);
    chSpectrum->setObjectName(QStringLiteral("chSpectrum"));
    chSpectrum->setMinimumSize(300, 200);
    chSpectrum->setMouseTracking(true);
    chSpectrum->installEventFilter(this);
    chSpectrum->xAxis->setTicker(MakeTimeTicker(QStringLiteral("hh:mm:ss")));
    // x is in seconds, as MoveVCursor's TimeMs / 1000 shows, so the default range is one hour.
    chSpectrum->xAxis->setRange(0, 3600);
    chSpectrum->yAxis->setRange(-60, 170);
    chSpectrum->axisRect()->setAutoMargins(QCP::msLeft | QCP::msBottom);
    chSpectrum->axisRect()->setMargins(QMargins(0, 8, 12, 0));
    // The markers come first, then the thirteen measurements by tag.
    srAnnounce = chSpectrum->addGraph();
    srAnnounce->setName(QStringLiteral("srAnnounce"));
    srAnnounce->setLineStyle(QCPGraph::lsNone);
    srAnnounce->setVisible(false); // drawn by the overlay, each marker in its own colour
    SetChartTag(srAnnounce, kMarkerTag);
    for (int i = 0; i < TLogChartData::SeriesCount; ++i) {
        QCPGraph* g = chSpectrum->addGraph();
        SetChartTag(g, i + 1);
        g->setAdaptiveSampling(true);
        m_series[size_t(i)] = g;
    }
    // Cursors and markers on a layer of their own, repainted alone while the mouse moves.
    new TChartOverlay(chSpectrum, [this](QCPPainter* p) { DrawOverlay(p); });
    // A buffered layer can be replotted on its own through layer(kCursorLayer)->replot(), without
    // redrawing the graphs.
    chSpectrum->layer(kCursorLayer)->setMode(QCPLayer::lmBuffered);
    ctVCursor = new QCPItemStraightLine(chSpectrum);
    ctVCursor->setLayer(kCursorLayer);
    ctVCursor->setPen(QPen(kCursorColour));
    // A straight line through (x,0) and (x,1) is vertical at x. MoveVCursor shifts both points
    // together.
    ctVCursor->point1->setCoords(0, 0);
    ctVCursor->point2->setCoords(0, 1);
    ctVCursor->setVisible(false);
    ctHCursor = new QCPItemStraightLine(chSpectrum);
    ctHCursor->setLayer(kCursorLayer);
    ctHCursor->setPen(QPen(kCursorColour));
    ctHCursor->point1->setCoords(0, 50);
    ctHCursor->point2->setCoords(1, 50);

    cbFreqFilterPreview = new QComboBox(this);
    cbFreqFilterPreview->setObjectName(QStringLiteral("cbFreqFilterPreview"));
    cbFreqFilterPreview->setMinimumContentsLength(10);
    connect(cbFreqFilterPreview, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_updating)
            WindowUpdate();
    });
    tbWindowSpan = new QSlider(Qt::Horizontal, this);
    tbWindowSpan->setObjectName(QStringLiteral("tbWindowSpan"));
    tbWindowSpan->setRange(1, 24);
    tbWindowSpan->setPageStep(1);
    tbWindowSpan->setTickPosition(QSlider::TicksBelow);
    tbWindowStart = new QSlider(Qt::Horizontal, this);
    tbWindowStart->setObjectName(QStringLiteral("tbWindowStart"));
    // The range stays empty until WindowUpdate sets the maximum for the shown data.
    tbWindowStart->setRange(0, 0);
    tbWindowStart->setTickPosition(QSlider::TicksBelow);
    for (QSlider* s : {tbWindowSpan, tbWindowStart})
        connect(s, &QSlider::valueChanged, this, [this] {
            if (!m_updating)
                WindowUpdate();
        });
    lbTimeBegin = new QLabel(this);
    lbTimeBegin->setObjectName(QStringLiteral("lbTimeBegin"));
    lbTimeEnd = new QLabel(this);
    lbTimeEnd->setObjectName(QStringLiteral("lbTimeEnd"));
    lbWinSpan = new QLabel(this);
    lbWinSpan->setObjectName(QStringLiteral("lbWinSpan"));
    lbWinStart = new QLabel(this);
    lbWinStart->setObjectName(QStringLiteral("lbWinStart"));
    // Room for the longest texts, so the row does not move as they change.
    lbWinSpan->setMinimumWidth(fontMetrics().horizontalAdvance(Tr("Window Span") + QStringLiteral(": 24 h ")));
    lbWinStart->setMinimumWidth(fontMetrics().horizontalAdvance(Tr("Window Start") + QStringLiteral(": 88:88:88 ")));

    btnCursorInfo = Button(this, "btnCursorInfo", Tr("Cursor Info"));
    btnFitContents = Button(this, "btnFitContents", Tr("Fit Contents"));
    btnContentInfo = Button(this, "btnContentInfo", Tr("Content Info"));
    btnPrint = Button(this, "btnPrint", Tr("Print"));
    // Printing stays disabled until ShowCollected has supplied data.
    btnPrint->setEnabled(false);
    btnSettings = Button(this, "btnSettingsView", Tr("Settings"));
    cbCursorFollowMouse = new QCheckBox(Tr("Cursor Follow Mouse"), this);
    cbCursorFollowMouse->setObjectName(QStringLiteral("cbCursorFollowMouse"));
    connect(btnCursorInfo, &QPushButton::clicked, this, [this] {
        if (m_info)
            m_info->ShowInFront();
    });
    connect(btnFitContents, &QPushButton::clicked, this, &TLogChartPage::FitContents);
    connect(btnContentInfo, &QPushButton::clicked, this, &TLogChartPage::ContentInfoClicked);
    connect(btnPrint, &QPushButton::clicked, this, &TLogChartPage::PrintClicked);
    connect(btnSettings, &QPushButton::clicked, this, &TLogChartPage::SettingsClicked);
    connect(cbCursorFollowMouse, &QCheckBox::clicked, this, [this](bool on) {
        m_settings.SetCursorFollowsMouse(on);
        Q_EMIT SettingsChanged();
    });

    auto* window = new QGridLayout;
    window->setHorizontalSpacing(6);
    window->setVerticalSpacing(2);
    window->addWidget(cbFreqFilterPreview, 0, 0);
    window->addWidget(tbWindowSpan, 0, 1);
    window->addWidget(lbWinSpan, 0, 2);
    window->addWidget(tbWindowStart, 0, 3);
    window->addWidget(lbWinStart, 0, 4);
    window->addWidget(lbTimeBegin, 1, 0);
    window->addWidget(lbTimeEnd, 1, 4, Qt::AlignRight);
    window->setColumnStretch(1, 1);
    window->setColumnStretch(3, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCursorInfo);
    buttons->addWidget(btnFitContents);
    buttons->addWidget(btnContentInfo);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnSettings);
    buttons->addStretch(1);
    buttons->addWidget(cbCursorFollowMouse);

    auto* left = new QVBoxLayout;
    left->addWidget(chSpectrum, 1);
    left->addLayout(window);
    left->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(left, 1);
    layout->addWidget(SidePanel());
    // ApplySettings indexes m_buttons and m_checks, so it must run after SidePanel has filled
    // them.
    ApplySettings();
}

// Each entry's swatch and check box go in row entry - 1. The stretch on row vsFileMarkers, just
// below the last entry, pushes the rows to the top.
QWidget* TLogChartPage::SidePanel()
{
    auto* panel = new QWidget(this);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(1);
    grid->setHorizontalSpacing(4);
    for (int entry = S::vsRF; entry <= S::vsFileMarkers; ++entry) {
        auto* b = new QToolButton(panel);
        b->setObjectName(QStringLiteral("btnColour%1").arg(entry));
        b->setProperty("qmTag", entry);
        b->setFixedSize(22, 18);
        b->setIconSize(QSize(14, 10));
        auto* c = new QCheckBox(LogSeriesCaption(entry), panel);
        c->setObjectName(QStringLiteral("cbShown%1").arg(entry));
        c->setProperty("qmTag", entry);
        connect(b, &QToolButton::clicked, this, [this, entry] { ColourClick(entry); });
        connect(c, &QCheckBox::clicked, this, [this, entry](bool on) { ShownClick(entry, on); });
        m_buttons[size_t(entry)] = b;
        m_checks[size_t(entry)] = c;
        grid->addWidget(b, entry - 1, 0);
        grid->addWidget(c, entry - 1, 1);
    }
    grid->setRowStretch(S::vsFileMarkers, 1);
    return panel;
}

// Any tag outside 1 to SeriesCount gives nullptr, so those entries change only their swatch and
// check box in ApplySettings.
QCPGraph* TLogChartPage::Series(int tag) const
{
    return tag >= 1 && tag <= TLogChartData::SeriesCount ? m_series[size_t(tag - 1)] : nullptr;
}

// The result is -1 without a collector, and also when the combo is empty, since currentIndex is
// then -1.
int TLogChartPage::SelectedFrequency() const
{
    return m_collector ? cbFreqFilterPreview->currentIndex() : -1;
}

// Resetting m_drawnFrequency to -1 forces Draw to build even the same frequency index again.
// m_updating keeps the combo and slider signals from starting partial updates while they are
// refilled.
void TLogChartPage::ShowCollected(TMultiLogCollector* collector)
{
    m_collector = collector;
    m_drawnFrequency = -1;
    m_cursorRecord = -1;
    m_hoverMarker = -1;
    m_updating = true;
    cbFreqFilterPreview->clear();
    for (int i = 0; i < collector->FrequencyCount(); ++i)
        cbFreqFilterPreview->addItem(LogView::FrequencyText(collector->Frequency(i)));
    if (cbFreqFilterPreview->count() > 0) {
        cbFreqFilterPreview->setCurrentIndex(0);
        tbWindowStart->setValue(0);
    }
    m_updating = false;
    Draw();
    WindowUpdate();
    FitContents();
    ApplySettings();
    btnPrint->setEnabled(true);
}

// A failed BuildChart keeps the previous chart when one is drawn. If nothing has been drawn yet,
// the graphs are filled from m_data as it stands.
void TLogChartPage::Draw()
{
    const int f = SelectedFrequency();
    if (f < 0 || f == m_drawnFrequency)
        return;
    if (!m_collector->BuildChart(f, m_data) && m_drawnFrequency >= 0)
        return;
    m_drawnFrequency = f;
    for (int i = 0; i < TLogChartData::SeriesCount; ++i) {
        QVector<QCPGraphData> points;
        const auto& src = m_data.Series[size_t(i)];
        points.reserve(qsizetype(src.size()));
        for (const QPointF& p : src)
            points.append(QCPGraphData(p.x(), p.y()));
        // Passing true tells QCustomPlot the points are already sorted by x, so each source series
        // must come in time order.
        m_series[size_t(i)]->data()->set(points, true);
    }
    m_markerKinds.clear();
    // m_markerKinds runs parallel to m_data.Markers, index for index. PlaceMarkers and DrawOverlay
    // read both with the same index.
    for (const QPointF& p : m_data.Markers)
        m_markerKinds.push_back(p.y() == kInterruptY ? lkInterrupt : lkEndOfFile);
    PlaceMarkers();
    // The cursor stands on the RF series, the chart's second.
    ctVCursor->setVisible(m_collector->RecordCount(f) > 0);
}

// Hidden markers are parked at kHiddenMarker instead of being dropped. This keeps each data index
// aligned with m_markerKinds and with the collector's marker numbers.
void TLogChartPage::PlaceMarkers()
{
    QVector<QCPGraphData> points;
    points.reserve(qsizetype(m_data.Markers.size()));
    const bool showInterrupts = m_settings.VisualShown(S::vsInterruptMarkers);
    const bool showFiles = m_settings.VisualShown(S::vsFileMarkers);
    for (size_t i = 0; i < m_data.Markers.size(); ++i) {
        const bool interrupt = m_markerKinds[i] == lkInterrupt;
        const bool shown = interrupt ? showInterrupts : showFiles;
        points.append(QCPGraphData(m_data.Markers[i].x(), shown ? (interrupt ? kInterruptY : kFileY) : kHiddenMarker));
    }
    srAnnounce->data()->set(points, true);
}

// Setting the slider maximum can clamp its value and emit valueChanged, so m_updating blocks a
// nested WindowUpdate. A frequency change redraws and clears the cursor record and its info form.
void TLogChartPage::WindowUpdate()
{
    const int f = SelectedFrequency();
    if (f < 0)
        return;
    const auto w = LogView::WindowOf(*m_collector, f, tbWindowSpan->value(), tbWindowStart->value());
    if (w) {
        m_updating = true;
        tbWindowStart->setMaximum(w->StartMax);
        tbWindowStart->setTickInterval(w->StartTick);
        tbWindowStart->setPageStep(w->StartTick);
        m_updating = false;
        lbTimeBegin->setText(w->TimeBegin);
        lbTimeEnd->setText(w->TimeEnd);
        lbWinSpan->setText(w->SpanText);
        lbWinStart->setText(w->StartText);
        chSpectrum->xAxis->setRange(w->From, w->To);
    }
    if (f != m_drawnFrequency) {
        Draw();
        m_cursorRecord = -1;
        if (m_info)
            m_info->Clear();
    }
    chSpectrum->replot(QCustomPlot::rpQueuedReplot);
}

// The span comes from LogView::FitSpan, and the start returns to 0. The guarded setters do not
// trigger updates, so one WindowUpdate at the end applies both.
void TLogChartPage::FitContents()
{
    const int f = SelectedFrequency();
    if (f < 0)
        return;
    m_updating = true;
    tbWindowSpan->setValue(LogView::FitSpan(*m_collector, f));
    tbWindowStart->setValue(0);
    m_updating = false;
    WindowUpdate();
}

// Swatches and check boxes follow the settings for every entry, but only measurement graphs get a
// pen and visibility. The markers are re-placed, because their shown flags live in the same
// settings.
void TLogChartPage::ApplySettings()
{
    for (int entry = S::vsRF; entry <= S::vsFileMarkers; ++entry) {
        const QColor colour = ToQColor(m_settings.VisualColor(entry));
        const bool shown = m_settings.VisualShown(entry);
        PaintColorSwatch(m_buttons[size_t(entry)], colour, true);
        m_checks[size_t(entry)]->setChecked(shown);
        if (QCPGraph* g = Series(entry)) {
            QPen pen = g->pen();
            pen.setColor(colour);
            g->setPen(pen);
            g->setVisible(shown);
        }
    }
    ApplyChartColours(chSpectrum, LogChartColours(m_settings));
    cbCursorFollowMouse->setChecked(m_settings.CursorFollowsMouse());
    PlaceMarkers();
    chSpectrum->replot(QCustomPlot::rpQueuedReplot);
}

// An invalid colour, from a cancelled dialog or a missing chooser, leaves the settings untouched.
void TLogChartPage::ColourClick(int entry)
{
    const QColor chosen = ChooseColour ? ChooseColour(ToQColor(m_settings.VisualColor(entry))) : QColor();
    if (!chosen.isValid())
        return;
    m_settings.SetVisualColor(entry, FromQColor(chosen));
    Q_EMIT SettingsChanged();
    ApplySettings();
}

void TLogChartPage::ShownClick(int entry, bool on)
{
    m_settings.SetVisualShown(entry, on);
    Q_EMIT SettingsChanged();
    ApplySettings();
}

// The cursor snaps to the nearest record's time rather than the mouse position. The info form is
// refreshed only when that record differs from the last one.
void TLogChartPage::MoveVCursor(double seconds)
{
    const int f = SelectedFrequency();
    const int n = f >= 0 ? LogView::NearestRecord(*m_collector, f, seconds) : -1;
    if (n < 0)
        return;
    const TLogRecord* r = m_collector->RecordAt(f, n);
    const double x = r->TimeMs / 1000.0;
    ctVCursor->point1->setCoords(x, 0);
    ctVCursor->point2->setCoords(x, 1);
    ctVCursor->setVisible(true);
    if (n != m_cursorRecord) {
        m_cursorRecord = n;
        if (m_info)
            m_info->ShowRecord(*r);
    }
    chSpectrum->layer(kCursorLayer)->replot();
}

void TLogChartPage::MoveHCursor(double value)
{
    ctHCursor->point1->setCoords(0, value);
    ctHCursor->point2->setCoords(1, value);
    chSpectrum->layer(kCursorLayer)->replot();
}

// i counts every point, hidden ones included, so it matches the index in m_markerKinds. The first
// marker within the hit box wins.
int TLogChartPage::MarkerAt(const QPointF& pos) const
{
    const QCPGraphDataContainer& d = *srAnnounce->data();
    int i = 0;
    for (auto it = d.constBegin(); it != d.constEnd(); ++it, ++i) {
        if (it->value == kHiddenMarker)
            continue;
        const QPointF at(chSpectrum->xAxis->coordToPixel(it->key), chSpectrum->yAxis->coordToPixel(it->value));
        if (std::abs(at.x() - pos.x()) <= kHitPixels && std::abs(at.y() - pos.y()) <= kHitPixels)
            return i;
    }
    return -1;
}

// Dragging the horizontal cursor takes over the whole move. The vertical cursor moves only while
// dragging or in follow mode, and only inside the axis rectangle.
void TLogChartPage::MouseMove(QMouseEvent* e)
{
    const QPointF pos = e->position();
    if (m_dragH) {
        MoveHCursor(chSpectrum->yAxis->pixelToCoord(pos.y()));
        return;
    }
    const int hover = MarkerAt(pos);
    if (hover != m_hoverMarker) {
        m_hoverMarker = hover;
        chSpectrum->layer(kCursorLayer)->replot();
    }
    if (m_dragV || m_settings.CursorFollowsMouse())
        if (chSpectrum->axisRect()->rect().contains(pos.toPoint()))
            MoveVCursor(chSpectrum->xAxis->pixelToCoord(pos.x()));
}

// Every event is passed on to the base filter afterwards, so the plot still receives its mouse
// input.
bool TLogChartPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != chSpectrum)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: MouseMove(static_cast<QMouseEvent*>(event)); break;
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            break;
        // A press within 5 pixels of the horizontal cursor's height starts dragging it. Otherwise,
        // outside follow mode, the press starts a vertical drag and jumps the cursor there; in
        // follow mode such a press does nothing.
        const double y = chSpectrum->yAxis->coordToPixel(ctHCursor->point1->coords().y());
        if (std::abs(e->position().y() - y) <= kHitPixels) {
            m_dragH = true;
        } else if (!m_settings.CursorFollowsMouse()) {
            m_dragV = true;
            MoveVCursor(chSpectrum->xAxis->pixelToCoord(e->position().x()));
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragH)
            chSpectrum->replot(QCustomPlot::rpQueuedReplot); // the value box follows the drawing
        m_dragH = m_dragV = false;
        break;
    case QEvent::Leave:
        if (m_hoverMarker >= 0) {
            m_hoverMarker = -1;
            chSpectrum->layer(kCursorLayer)->replot();
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

// Markers are clipped to the plot area, and the hovered one is painted white. Its text box sits 6
// pixels up and right of the marker, moving to the left side when it would pass the plot's right
// edge.
void TLogChartPage::DrawOverlay(QCPPainter* p)
{
    const QRect plot = chSpectrum->axisRect()->rect();
    p->save();
    p->setClipRect(plot);
    const QCPGraphDataContainer& d = *srAnnounce->data();
    int i = 0;
    for (auto it = d.constBegin(); it != d.constEnd(); ++it, ++i) {
        if (it->value == kHiddenMarker)
            continue;
        const int entry = m_markerKinds[size_t(i)] == lkInterrupt ? S::vsInterruptMarkers : S::vsFileMarkers;
        const QColor colour = i == m_hoverMarker ? QColor(Qt::white) : ToQColor(m_settings.VisualColor(entry));
        const int x = int(chSpectrum->xAxis->coordToPixel(it->key));
        const int y = int(chSpectrum->yAxis->coordToPixel(it->value));
        p->setPen(QPen(colour, 1));
        p->drawLine(QLineF(x, plot.top(), x, plot.bottom()));
        p->fillRect(QRect(x - 3, y - 3, 7, 7), colour);
    }
    p->restore();
    if (m_hoverMarker >= 0 && m_collector) {
        if (const TLogRecord* r = m_collector->MarkerAt(m_hoverMarker)) {
            // The hover index counts container points, the same numbering MarkerAt returned.
            const QCPGraphData& at = *(d.constBegin() + m_hoverMarker);
            const QString text = r->Text.Text();
            const QFontMetrics fm(p->font());
            QRect box(QPoint(0, 0), fm.size(Qt::TextSingleLine, text));
            box.moveBottomLeft(QPoint(int(chSpectrum->xAxis->coordToPixel(at.key)) + 6, int(chSpectrum->yAxis->coordToPixel(at.value)) - 6));
            if (box.right() > plot.right())
                box.moveRight(int(chSpectrum->xAxis->coordToPixel(at.key)) - 6);
            DrawLabelBox(*p, box, text, QColor(Qt::black));
        }
    }
    // The horizontal cursor's value at the chart's left edge.
    const double value = ctHCursor->point1->coords().y();
    const QString text = QString::asprintf("%.1f", value);
    const QFontMetrics fm(p->font());
    QRect box(QPoint(0, 0), fm.size(Qt::TextSingleLine, text));
    box.moveCenter(QPoint(0, int(chSpectrum->yAxis->coordToPixel(value))));
    // The value box's left edge is placed 40 pixels from the widget's left. For example, a cursor
    // at y 50 shows "50.0".
    box.moveLeft(40);
    DrawLabelBox(*p, box, text, ctHCursor->pen().color());
    if (AfterDraw)
        AfterDraw(chSpectrum, *p);
}

// Only shown entries get a legend line, and the two marker entries get their own captions. The
// colour comes from the graph pen where a graph exists, otherwise from the settings.
TChartPrint TLogChartPage::PrintPage(const QDateTime& at) const
{
    TChartPrint page;
    page.Chart = chSpectrum;
    for (int entry = S::vsRF; entry <= S::vsFileMarkers; ++entry) {
        if (!m_settings.VisualShown(entry))
            continue;
        QString text = LogSeriesCaption(entry);
        if (entry == S::vsInterruptMarkers)
            text = Tr("Interrupt Marker");
        else if (entry == S::vsFileMarkers)
            text = Tr("File Marker");
        const QCPGraph* g = Series(entry);
        page.Legend.push_back({g ? g->pen().color() : ToQColor(m_settings.VisualColor(entry)), text});
    }
    const QString frequency = cbFreqFilterPreview->currentText();
    // ContentInfo.value(0) yields an empty string when the list is empty.
    page.Heading = PrintHeader::LogViewHeading(frequency, ContentInfo.value(0), at);
    page.Info.Frequency = frequency;
    page.Info.Receiver = Receiver;
    return page;
}

// The cursor's visibility is saved and restored around the capture, then a replot puts it back on
// screen.
TPreviewPage* TLogChartPage::AddPrintPage(TPrintPreviewForm& form, const QDateTime& at)
{
    // The cursor follows the mouse on screen; on paper it would only stand in the way.
    const bool cursor = ctVCursor->visible();
    ctVCursor->setVisible(false);
    TPreviewPage* page = AddChartPage(form, PrintPage(at));
    ctVCursor->setVisible(cursor);
    chSpectrum->replot(QCustomPlot::rpQueuedReplot);
    return page;
}
