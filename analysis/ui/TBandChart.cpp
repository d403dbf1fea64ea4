/*
 * Draws the analyzer's displayed points as one graph with marker and reference straight lines. An
 * overlay paints the cursor labels, difference triangles, peak balloons, caption and date over the
 * plot. Rebuild reloads every point and clears balloon placement, while Append adds only new
 * points during a scan. ApplyView copies the analyzer's view and scroll state into the axes and
 * the scroll bar. The mouse handlers drag the marker, the reference line or a balloon, or pan the
 * view; they write the result into TBandAnalyzer and replot. A press hit-tests the balloon
 * rectangles stored at the last paint in m_boxes.
 */
#include "analysis/ui/TBandChart.h"
#include "analysis/BandTexts.h"
#include "link/TextLocale.h"
#include "monitor/ui/ChartHelpers.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/ui/TChartOverlay.h"
#include "monitor/ui/WidgetHelpers.h"
#include <QDateTime>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// A press this many pixels or fewer from a cursor line grabs that cursor.
constexpr int kGrabPx = 5;
constexpr int kBalloonGap = 18;  // between a peak and the bottom of its balloon
constexpr int kLeader = 30;      // the marker level's leader line
constexpr int kCursorTag = 255;

// Tick positions come from the base ticker; only the label text comes from the supplied function
// of the tick value.
class TLabelTicker : public QCPAxisTicker {
public:
    explicit TLabelTicker(std::function<QString(double)> label) : m_label(std::move(label)) {}

protected:
    QString getTickLabel(double tick, const QLocale&, QChar, int) override { return m_label(tick); }

private:
    std::function<QString(double)> m_label;
};

// The green pen set here is replaced by the cursor colour in SetLook.
QCPItemStraightLine* MakeCursor(QCustomPlot* chart, const char* name)
{
    auto* line = new QCPItemStraightLine(chart);
    line->setObjectName(QLatin1String(name));
    line->setSelectable(false);
    line->setPen(QPen(QColor(0, 128, 0), 2));
    SetChartTag(line, kCursorTag);
    return line;
}

// Carriers a few hundred kHz apart would put their balloons on top of each other: a balloon
// that covers one drawn before it goes up above it, nearest first, and only when the plot has
// no room there down below it (where it may hide the tip of its own carrier); with no free
// place at all it stays where it was.
QRectF ClearOfOthers(const QRectF& box, const QList<QRectF>& placed, const QRect& plot)
{
    // A box fits only when it lies inside the plot with a 1 px margin and overlaps none of the
    // boxes already placed.
    const auto fits = [&](const QRectF& b) {
        if (b.top() < plot.top() + 1 || b.bottom() > plot.bottom() - 1)
            return false;
        for (const QRectF& o : placed)
            if (b.intersects(o))
                return false;
        return true;
    };
    if (fits(box))
        return box;
    // Only placed boxes that overlap horizontally give candidates: a top that ends the box 2 px
    // above the other box, and one that starts it 2 px below.
    std::vector<double> above, below;
    for (const QRectF& o : placed) {
        if (o.right() < box.left() || o.left() > box.right())
            continue;
        above.push_back(o.top() - 2 - box.height());
        below.push_back(o.bottom() + 2);
    }
    // y grows downward, so the largest top in "above" is the nearest. For example, placed tops of
    // 100 and 60 with a box height of 30 give candidates 68 and then 28.
    std::sort(above.begin(), above.end(), std::greater<>());
    std::sort(below.begin(), below.end());
    // Every place above is tried before any place below.
    for (const std::vector<double>* tops : {&above, &below})
        for (const double top : *tops) {
            QRectF moved = box;
            moved.moveTop(top);
            if (fits(moved))
                return moved;
        }
    // With no free place, the original box is returned, even though it overlaps.
    return box;
}

} // namespace

TBandChart::TBandChart(TBandAnalyzer& analyzer, const TTranslator& tr, QWidget* parent)
    : QWidget(parent), m_analyzer(analyzer), m_tr(tr)
{
    chBandAnalyze = new QCustomPlot(this);
    chBandAnalyze->setObjectName(QStringLiteral("chBandAnalyze"));
    chBandAnalyze->setMinimumSize(300, 150);
    chBandAnalyze->setNoAntialiasingOnDrag(true);
    auto bottom = QSharedPointer<TLabelTicker>::create(&BandBottomAxisLabel);
    bottom->setTickCount(4); // "%.1f MHz" labels need room at the window's smallest size
    chBandAnalyze->xAxis->setTicker(bottom);
    auto left = QSharedPointer<TLabelTicker>::create(&BandLeftAxisLabel);
    left->setTickCount(6);
    chBandAnalyze->yAxis->setTicker(left);
    // Only the left and bottom margins follow the axis labels; the fixed top margin of 20 px holds
    // the caption line drawn in AfterDraw.
    chBandAnalyze->axisRect()->setAutoMargins(QCP::msLeft | QCP::msBottom);
    chBandAnalyze->axisRect()->setMargins(QMargins(1, 20, 10, 2));
    // The axis ends stay clear of the frame so the balloons of edge peaks fit.
    chBandAnalyze->xAxis->setPadding(2);

    srBand = chBandAnalyze->addGraph();
    srBand->setObjectName(QStringLiteral("srBand"));
    srBand->setAdaptiveSampling(true);
    Marker = MakeCursor(chBandAnalyze, "BandMarker");
    Reference = MakeCursor(chBandAnalyze, "BandReference");
    new TChartOverlay(chBandAnalyze, [this](QCPPainter* p) { AfterDraw(p); });
    // Drawn is emitted after every replot, with the plot as its argument.
    connect(chBandAnalyze, &QCustomPlot::afterReplot, this, [this] { Q_EMIT Drawn(chBandAnalyze); });
    connect(chBandAnalyze, &QCustomPlot::mousePress, this, &TBandChart::MousePress);
    connect(chBandAnalyze, &QCustomPlot::mouseMove, this, &TBandChart::MouseMove);
    connect(chBandAnalyze, &QCustomPlot::mouseRelease, this, &TBandChart::MouseRelease);
    connect(chBandAnalyze, &QCustomPlot::mouseDoubleClick, this, &TBandChart::MouseDoubleClick);

    sbBand = new QScrollBar(Qt::Horizontal, this);
    sbBand->setObjectName(QStringLiteral("sbBand"));
    // Hidden until ApplyView finds that the analyzer wants a scroll bar.
    sbBand->hide();
    connect(sbBand, &QScrollBar::valueChanged, this, &TBandChart::ScrollBarMoved);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(chBandAnalyze, 1);
    layout->addWidget(sbBand);
    // Sets the pens from the default look and the axes from the analyzer before the first paint.
    SetLook(m_look);
    ApplyView();
}

void TBandChart::SetLook(const TBandLook& look)
{
    m_look = look;
    // With no border the graph has no pen, and with no fill it has no brush.
    srBand->setPen(look.Border ? QPen(look.BorderColour, 1) : QPen(Qt::NoPen));
    srBand->setBrush(look.Fill ? QBrush(look.FillColour) : QBrush(Qt::NoBrush));
    Marker->setPen(QPen(look.Cursor, 2));
    Reference->setPen(QPen(look.Cursor, 2));
}

void TBandChart::Rebuild()
{
    const std::vector<TBandPoint>& shown = m_analyzer.Displayed();
    QVector<double> keys, values;
    keys.reserve(qsizetype(shown.size()));
    values.reserve(qsizetype(shown.size()));
    for (const TBandPoint& p : shown) {
        keys.push_back(p.FrequencyKHz);
        values.push_back(p.Level);
    }
    // Keys are loaded in the order Displayed gives them and marked as sorted.
    srBand->setData(keys, values, true);
    // Records how many points are on the chart, so Append can add only those after it.
    m_appended = int(shown.size());
    // Dragged offsets and hit boxes are cleared with the data, so the balloons return to their
    // automatic places.
    m_moved.clear();
    m_boxes.clear();
    ApplyView();
}

void TBandChart::Append()
{
    const std::vector<TBandPoint>& shown = m_analyzer.Displayed();
    // Fewer displayed points than already appended means the list has restarted, so the chart is
    // rebuilt in full.
    if (int(shown.size()) < m_appended) {
        Rebuild();
        return;
    }
    // For example, with m_appended at 120 and 135 points shown, points 120 to 134 are added.
    for (size_t i = size_t(m_appended); i < shown.size(); ++i)
        srBand->addData(shown[i].FrequencyKHz, shown[i].Level);
    m_appended = int(shown.size());
    PlaceCursors();
}

void TBandChart::ApplyView()
{
    const TAxisRange view = m_analyzer.View();
    chBandAnalyze->xAxis->setRange(view.Min, view.Max);
    chBandAnalyze->yAxis->setRange(0, m_analyzer.LevelMaximum());
    // While this is true, ScrollBarMoved ignores the valueChanged signals from setRange and
    // setValue and does not write them back into the analyzer.
    m_settingBar = true;
    sbBand->setVisible(m_analyzer.ScrollBarVisible());
    if (m_analyzer.ScrollBarVisible()) {
        const TAxisRange full = m_analyzer.FullRange();
        sbBand->setRange(int(full.Min), m_analyzer.ScrollMax());
        // The page step is one view width and the single step a tenth of it, each at least 1; a
        // 2000 kHz view gives 2000 and 200.
        sbBand->setPageStep(std::max(1, int(view.Width())));
        sbBand->setSingleStep(std::max(1, int(view.Width() / 10)));
        sbBand->setValue(m_analyzer.ScrollPosition());
    }
    m_settingBar = false;
    PlaceCursors();
}

void TBandChart::SetDifferences(std::vector<TBandDifference> differences)
{
    m_differences = std::move(differences);
}

void TBandChart::SetReferenceLevel(double level)
{
    m_analyzer.SetReferenceLevel(level);
    PlaceCursors();
}

void TBandChart::PlaceCursors()
{
    // Two points fix each infinite line: the marker is vertical at the marker frequency, and the
    // reference is horizontal at the reference level.
    Marker->point1->setCoords(m_analyzer.Marker(), 0);
    Marker->point2->setCoords(m_analyzer.Marker(), 1);
    Reference->point1->setCoords(0, m_analyzer.ReferenceLevel());
    Reference->point2->setCoords(1, m_analyzer.ReferenceLevel());
}

void TBandChart::Replot()
{
    // Replots only when the plot is showing.
    if (IsShowing(chBandAnalyze))
        chBandAnalyze->replot(QCustomPlot::rpQueuedReplot);
}

// ---- Drawing ------------------------------------------------------------------------------

void TBandChart::AfterDraw(QCPPainter* p)
{
    const QRect plot = chBandAnalyze->axisRect()->rect();
    const QColor cursor = m_look.Cursor;
    p->save();
    // Peaks are recomputed at every paint, before the balloons and the caption read them.
    m_analyzer.FindPeaks();

    const double reference = m_analyzer.ReferenceLevel();
    const double marker = m_analyzer.Marker();
    DrawCursorLabel(*p, chBandAnalyze, m_look.ValuesOnCursors ? T("REF: ") + BandLevelText(reference) : T("REF"), reference,
                    cursor, false, false);
    {
        // At the top of the plot over the marker, kept whole on the chart at the band's edges.
        const QString text = m_look.ValuesOnCursors ? T("MKR: ") + BandFrequencyText(marker) : T("MKR");
        // The label is centred on the marker pixel and clamped to stay 5 px from both widget
        // edges. For example, a 60 px label on a 400 px chart may start anywhere from 5 to 335.
        QRect box(QPoint(0, 0), QFontMetrics(p->font()).size(Qt::TextSingleLine, text));
        box.moveCenter(QPoint(int(chBandAnalyze->xAxis->coordToPixel(marker)), box.center().y()));
        box.moveLeft(std::clamp(box.left(), 5, std::max(5, chBandAnalyze->width() - 5 - box.width())));
        box.moveTop(plot.top());
        DrawLabelBox(*p, box, text, cursor);
    }
    double level = 0;
    // The dashed level line and its label are drawn only when the analyzer reports a level at the
    // marker.
    const bool hasLevel = m_analyzer.MarkerLevel(&level);
    if (hasLevel) {
        const QPoint at(int(chBandAnalyze->xAxis->coordToPixel(marker)), int(chBandAnalyze->yAxis->coordToPixel(level)));
        p->setPen(QPen(cursor, 1, Qt::DashLine));
        p->drawLine(QLineF(plot.left(), at.y(), plot.right(), at.y()));
        if (m_look.ValuesOnCursors) {
            p->fillRect(QRect(at - QPoint(2, 2), QSize(5, 5)), cursor);
            // The leader runs 30 px up and to the left, and the label's bottom-right corner sits
            // at its end; the label is pushed right to stay 4 px inside the plot.
            const QPoint end = at + QPoint(-kLeader, -kLeader);
            p->setPen(QPen(cursor, 1));
            p->drawLine(at, end);
            const QString text = BandLevelText(level);
            QRect box(QPoint(0, 0), QFontMetrics(p->font()).size(Qt::TextSingleLine, text));
            box.moveBottomRight(end);
            if (box.left() < plot.left() + 4)
                box.moveLeft(plot.left() + 4);
            DrawLabelBox(*p, box, text, cursor);
        }
    }
    DrawDifferences(p);
    // Boxes are cleared when balloons are hidden, so a press cannot grab a balloon that is not
    // drawn.
    if (m_look.ShowBalloons)
        DrawBalloons(p);
    else
        m_boxes.clear();

    p->setPen(chBandAnalyze->yAxis->grid()->pen().color());
    const QString caption = BandCaption(reference, marker, hasLevel ? &level : nullptr, m_tr);
    const QFontMetrics fm(p->font());
    p->drawText(QPoint(2, 2 + fm.ascent()), caption);
    if (m_look.ShowDateTime) {
        // The long form when it fits beside the caption, else the short one, else none.
        const QLocale locale = TextLocale();
        const QDateTime now = QDateTime::currentDateTime();
        // The room left for the stamp is the width minus the 5 px right margin, the caption, its 2
        // px start and an 8 px gap. For example, an 800 px chart with a 300 px caption leaves 485
        // px.
        const int room = chBandAnalyze->width() - 5 - (2 + fm.horizontalAdvance(caption) + 8);
        for (QLocale::FormatType format : {QLocale::LongFormat, QLocale::ShortFormat}) {
            const QString stamp = locale.toString(now.date(), format) + QStringLiteral(" - ") + locale.toString(now.time(), format);
            const int width = fm.horizontalAdvance(stamp);
            if (width <= room) {
                p->drawText(QPoint(chBandAnalyze->width() - 5 - width, 2 + fm.ascent()), stamp);
                break;
            }
        }
    }
    p->restore();
}

void TBandChart::DrawBalloons(QCPPainter* p)
{
    m_boxes.clear();
    const QRect plot = chBandAnalyze->axisRect()->rect();
    const QFontMetrics fm(p->font());
    const int active = m_analyzer.ActivePeak();
    const std::vector<TBandPeak>& peaks = m_analyzer.Peaks();
    // The clip is enlarged by 1 px so the plot's right and bottom edges are included.
    p->setClipRect(plot.adjusted(0, 0, 1, 1));
    for (size_t i = 0; i < peaks.size(); ++i) {
        const TBandPeak& peak = peaks[i];
        if (!peak.Visible)
            continue;
        const QPointF at(chBandAnalyze->xAxis->coordToPixel(peak.FrequencyKHz), chBandAnalyze->yAxis->coordToPixel(peak.Level));
        // Peaks outside the visible range get no balloon and no hit box.
        if (at.x() < plot.left() || at.x() > plot.right())
            continue;
        const QString lines[] = {BandFrequencyText(peak.FrequencyKHz), BandLevelText(peak.Level)};
        const int width = std::max(fm.horizontalAdvance(lines[0]), fm.horizontalAdvance(lines[1])) + 12;
        const int height = 2 * fm.height() + 2;
        QRectF box(0, 0, width, height);
        // A dragged balloon keeps its offset from its peak and is not moved by ClearOfOthers.
        if (m_moved.contains(peak.Index)) {
            box.moveCenter(at + m_moved[peak.Index]);
        } else {
            // The balloon's bottom sits kBalloonGap above the peak. It is then pulled inside the
            // top and the sides of the plot, and then moved clear of the balloons placed earlier
            // in this loop, so the order of the peaks decides which balloon moves.
            box.moveCenter(QPointF(at.x(), at.y() - kBalloonGap - height / 2.0));
            if (box.top() < plot.top() + 1)
                box.moveTop(plot.top() + 1);
            box.moveLeft(std::max(double(plot.left() + 1), std::min(box.left(), double(plot.right() - width - 1))));
            box = ClearOfOthers(box, m_boxes.values(), plot);
        }
        p->setPen(QPen(m_look.BalloonBorder, 1));
        p->drawLine(at, box.center());
        // The active peak is matched by position in Peaks, while m_moved and m_boxes are keyed by
        // peak.Index.
        p->setBrush(int(i) == active ? m_look.BalloonActive : m_look.BalloonInactive);
        p->drawRect(box);
        p->setPen(m_look.BalloonText);
        p->drawText(box, Qt::AlignCenter, lines[0] + QLatin1Char('\n') + lines[1]);
        // This stored box is what MousePress hit-tests.
        m_boxes[peak.Index] = box;
    }
    p->setBrush(Qt::NoBrush);
    p->setClipping(false);
}

void TBandChart::DrawDifferences(QCPPainter* p)
{
    const QRect plot = chBandAnalyze->axisRect()->rect();
    for (const TBandDifference& d : m_differences) {
        const double x = chBandAnalyze->xAxis->coordToPixel(d.FrequencyKHz);
        // Differences outside the visible range are skipped.
        if (x < plot.left() || x > plot.right())
            continue;
        // A triangle on the bottom edge: green pointing up for new, red pointing down for gone.
        const QColor colour = d.Appeared ? QColor(0, 160, 0) : QColor(220, 0, 0);
        const double base = plot.bottom() - 1;
        QPolygonF tri;
        // Each triangle is 12 px wide and 10 px tall on the bottom edge; the dotted line runs from
        // the plot top down to its far side.
        if (d.Appeared)
            tri << QPointF(x - 6, base) << QPointF(x + 6, base) << QPointF(x, base - 10);
        else
            tri << QPointF(x - 6, base - 10) << QPointF(x + 6, base - 10) << QPointF(x, base);
        p->setPen(QPen(colour.darker(), 1));
        p->setBrush(colour);
        p->drawPolygon(tri);
        p->setPen(QPen(colour, 1, Qt::DotLine));
        p->drawLine(QPointF(x, plot.top()), QPointF(x, base - 10));
    }
    p->setBrush(Qt::NoBrush);
}

// ---- Mouse --------------------------------------------------------------------------------

void TBandChart::MousePress(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPointF pos = e->position();
    m_drag = TDrag::None;
    // Balloons are checked first, so a balloon lying over a cursor takes the press; m_dragFrom
    // holds the press offset from the balloon's centre.
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        if (it.value().contains(pos)) {
            m_drag = TDrag::Balloon;
            m_dragPeak = it.key();
            m_dragFrom = pos - it.value().center();
            return;
        }
    }
    // Next the marker, then the reference line, each within kGrabPx. Panning starts only inside
    // the plot, and only while the scroll bar is shown.
    if (std::abs(chBandAnalyze->xAxis->coordToPixel(m_analyzer.Marker()) - pos.x()) <= kGrabPx)
        m_drag = TDrag::Marker;
    else if (std::abs(chBandAnalyze->yAxis->coordToPixel(m_analyzer.ReferenceLevel()) - pos.y()) <= kGrabPx)
        m_drag = TDrag::Reference;
    else if (m_analyzer.ScrollBarVisible() && chBandAnalyze->axisRect()->rect().contains(pos.toPoint())) {
        m_drag = TDrag::Pan;
        m_dragFrom = pos;
        m_panFrom = m_analyzer.View().Min;
    }
}

void TBandChart::MouseMove(QMouseEvent* e)
{
    // Moves are ignored without an active drag or once the left button is released.
    if (m_drag == TDrag::None || !(e->buttons() & Qt::LeftButton))
        return;
    const QPointF pos = e->position();
    const TAxisRange view = m_analyzer.View();
    switch (m_drag) {
    case TDrag::Marker:
        // The marker is clamped to the visible range.
        m_analyzer.SetMarker(std::clamp(chBandAnalyze->xAxis->pixelToCoord(pos.x()), view.Min, view.Max));
        PlaceCursors();
        break;
    case TDrag::Reference:
        // The reference is clamped between 0 and the level maximum.
        SetReferenceLevel(std::clamp(chBandAnalyze->yAxis->pixelToCoord(pos.y()), 0.0, double(m_analyzer.LevelMaximum())));
        break;
    case TDrag::Balloon:
        for (const TBandPeak& peak : m_analyzer.Peaks()) {
            if (peak.Index != m_dragPeak)
                continue;
            const QPointF at(chBandAnalyze->xAxis->coordToPixel(peak.FrequencyKHz), chBandAnalyze->yAxis->coordToPixel(peak.Level));
            // The offset is stored relative to the peak's pixel, so the balloon follows its peak
            // through zooms and pans.
            m_moved[peak.Index] = pos - m_dragFrom - at;
        }
        break;
    case TDrag::Pan: {
        // kHz per pixel, with at least 1 px to avoid dividing by zero. The view moves against the
        // mouse: a 50 px drag to the right at 10 kHz per pixel moves the start 500 kHz lower.
        const double perPixel = view.Width() / std::max(1, chBandAnalyze->axisRect()->width());
        m_analyzer.ScrollTo(m_panFrom - (pos.x() - m_dragFrom.x()) * perPixel);
        ApplyView();
        break;
    }
    case TDrag::None: break;
    }
    Replot();
}

void TBandChart::MouseRelease(QMouseEvent*)
{
    m_drag = TDrag::None;
    m_dragPeak = -1;
}

void TBandChart::MouseDoubleClick(QMouseEvent* e)
{
    m_drag = TDrag::None;
    // A negative result from DoubleClick means no tune request is emitted.
    const int kHz = m_analyzer.DoubleClick(chBandAnalyze->xAxis->pixelToCoord(e->position().x()));
    if (kHz < 0)
        return;
    Q_EMIT TuneRequested(kHz);
    Replot();
}

void TBandChart::ScrollBarMoved(int position)
{
    // Ignores the changes that ApplyView makes itself.
    if (m_settingBar)
        return;
    m_analyzer.ScrollTo(position);
    ApplyView();
    Replot();
}
