/*
 * Drawing and colouring helpers for QCustomPlot charts: label boxes for cursors, lines and marked
 * points, a blinking banner, and recolouring from a device record. Tools are told apart by a
 * dynamic property tag set with SetChartTag, and ApplyChartColours recolours only items whose tag
 * is non-zero. Every label drawer ends in DrawLabelBox and works in the chart's widget pixels.
 */
#include "monitor/ui/ChartHelpers.h"
#include "monitor/ui/WidgetHelpers.h"
#include "registry/TDeviceConfig.h"
#include "monitor/ui/QCustomPlot.h"

namespace {

// Name of the dynamic QObject property holding the tag; a property never set reads back as 0.
constexpr const char* kTag = "qmTag";
const QColor kLabelFill(0xFF, 0xFF, 0xDD);
constexpr int kBoxMargin = 4;
constexpr int kLeader = 30;

// Only the four item classes below get a new pen colour; any other tagged item keeps its colours.
void SetPenColour(QCPAbstractItem* item, const QColor& c)
{
    // The pen is taken by value so that only its colour changes and its width, style and caps are
    // kept.
    auto recolour = [&c](QPen pen) {
        pen.setColor(c);
        return pen;
    };
    if (auto* line = qobject_cast<QCPItemStraightLine*>(item))
        line->setPen(recolour(line->pen()));
    else if (auto* seg = qobject_cast<QCPItemLine*>(item))
        seg->setPen(recolour(seg->pen()));
    else if (auto* tracer = qobject_cast<QCPItemTracer*>(item))
        tracer->setPen(recolour(tracer->pen()));
    else if (auto* text = qobject_cast<QCPItemText*>(item))
        text->setPen(recolour(text->pen()));
}

} // namespace

QRect LabelBoxOnLine(const QRect& plot, const QSize& size, int y, bool alignRight)
{
    // Centres the box vertically on y first; the two edge checks that follow only push it back
    // inside the plot.
    QRect box(QPoint(0, 0), size);
    box.moveCenter(QPoint(box.center().x(), y));
    if (alignRight)
        box.moveRight(plot.right() - 10);
    else
        box.moveLeft(plot.left() + 10);
    // The top check runs last, so a box taller than the plot ends flush with the top. Example:
    // height 20 at y = 300 with the plot's bottom at 300 gives top 291 and bottom 310; 310 + 4 >
    // 300, so the bottom moves to 296.
    if (box.bottom() + kBoxMargin > plot.bottom())
        box.moveBottom(plot.bottom() - kBoxMargin);
    if (box.top() - kBoxMargin < plot.top())
        box.moveTop(plot.top() + kBoxMargin);
    return box;
}

void DrawLabelBox(QPainter& painter, const QRect& textRect, const QString& text, const QColor& frame, bool monochrome)
{
    // The frame colour fills the whole grown rectangle and the filling covers all but its outer
    // pixel, leaving a 1-pixel frame.
    const QRect outer = textRect.adjusted(-kBoxMargin, -kBoxMargin, kBoxMargin, kBoxMargin);
    painter.fillRect(outer, monochrome ? QColor(Qt::black) : frame);
    painter.fillRect(outer.adjusted(1, 1, -1, -1), monochrome ? QColor(Qt::white) : kLabelFill);
    painter.setPen(Qt::black);
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text);
}

void DrawBufferingBanner(QPainter& painter, const QRect& plot, const QString& text, bool blinkOn)
{
    constexpr int kMargin = 11;
    constexpr int kRim = 3;
    painter.save();
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSize(24);
    painter.setFont(font);
    const QFontMetrics fm(font);
    QRect box(QPoint(0, 0), fm.size(Qt::TextSingleLine, text));
    box.moveCenter(plot.center());
    const QRect outer = box.adjusted(-kMargin, -kMargin, kMargin, kMargin);
    const QColor red(255, 0, 0), white(255, 255, 255);
    // Rim and filling swap on each blink phase; the text takes the rim colour, so it stands out
    // against the filling.
    const QColor rim = blinkOn ? red : white;
    const QColor fill = blinkOn ? white : red;
    painter.fillRect(outer, rim);
    painter.fillRect(outer.adjusted(kRim, kRim, -kRim, -kRim), fill);
    painter.setPen(rim);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

void SetChartTag(QObject* object, int tag)
{
    if (object)
        object->setProperty(kTag, tag);
}

int ChartTag(const QObject* object)
{
    return object ? object->property(kTag).toInt() : 0;
}

void ApplyChartColours(QCustomPlot* chart, const TDeviceConfig& config)
{
    ApplyChartColours(chart, TChartColours {config.BackgroundColor(), config.GridColor(), config.CursorColor(), config.AxisColor(),
                                            config.LineWidth()});
}

void ApplyChartColours(QCustomPlot* chart, const TChartColours& colours)
{
    if (!chart)
        return;
    chart->setBackground(QBrush(ToQColor(colours.Background)));
    const QColor axis = ToQColor(colours.Axis);
    const QColor grid = ToQColor(colours.Grid);
    // Each axis's base, tick and sub-tick pens share one colour, while its grid and zero lines
    // take the grid colour; a null axis is skipped.
    for (QCPAxis* a : {chart->xAxis, chart->yAxis}) {
        if (!a)
            continue;
        QPen pen = a->basePen();
        pen.setColor(axis);
        a->setBasePen(pen);
        a->setTickPen(pen);
        a->setSubTickPen(pen);
        a->setTickLabelColor(axis);
        a->setLabelColor(axis);
        QPen gridPen = a->grid()->pen();
        gridPen.setColor(grid);
        a->grid()->setPen(gridPen);
        QPen zeroPen = a->grid()->zeroLinePen();
        zeroPen.setColor(grid);
        a->grid()->setZeroLinePen(zeroPen);
    }
    const QColor cursor = ToQColor(colours.Cursor);
    // Items with tag 0 keep their own colours; a rectangle band is recoloured through its brush,
    // every other tagged item through its pen.
    for (int i = 0; i < chart->itemCount(); ++i) {
        QCPAbstractItem* item = chart->item(i);
        if (ChartTag(item) == 0)
            continue;
        if (auto* band = qobject_cast<QCPItemRect*>(item)) {
            QBrush brush = band->brush();
            brush.setColor(cursor);
            band->setBrush(brush);
        } else {
            SetPenColour(item, cursor);
        }
    }
    // A negative width from the record is clamped to 0, which Qt draws as a cosmetic one-pixel
    // line.
    const int width = std::max(0, colours.LineWidth);
    for (int i = 0; i < chart->plottableCount(); ++i) {
        QCPAbstractPlottable* series = chart->plottable(i);
        QPen pen = series->pen();
        pen.setWidth(width);
        series->setPen(pen);
    }
}

void DrawCursorLabel(QPainter& painter, QCustomPlot* chart, const QString& text, double value,
                     const QColor& cursorColour, bool atTop, bool vertical, bool monochrome)
{
    if (!chart || !chart->axisRect())
        return;
    const QRect plot = chart->axisRect()->rect();
    const QFontMetrics fm(painter.font());
    QRect box(QPoint(0, 0), fm.size(Qt::TextSingleLine, text));
    // A vertical cursor is placed by the x axis and pinned to the top or bottom edge; a horizontal
    // one is placed by the y axis and pinned to the left edge, and atTop plays no part.
    if (vertical) {
        box.moveCenter(QPoint(int(chart->xAxis->coordToPixel(value)), box.center().y()));
        if (atTop)
            box.moveTop(plot.top());
        else
            box.moveBottom(plot.bottom());
    } else {
        box.moveCenter(QPoint(box.center().x(), int(chart->yAxis->coordToPixel(value))));
        box.moveLeft(plot.left());
    }
    DrawLabelBox(painter, box, text, cursorColour, monochrome);
}

void DrawPointLabel(QPainter& painter, QCustomPlot* chart, const QCPGraph* series, const QString& text,
                    bool toLeft, double key, double value, bool monochrome)
{
    if (!chart || !series || !series->keyAxis() || !series->valueAxis())
        return;
    const QColor pen = monochrome ? QColor(Qt::black) : series->pen().color();
    // The point is mapped through the series' own axes, which need not be the chart's default x
    // and y axes.
    const QPoint at(int(series->keyAxis()->coordToPixel(key)), int(series->valueAxis()->coordToPixel(value)));
    painter.fillRect(QRect(at - QPoint(2, 2), QSize(4, 4)), pen);
    // The leader goes 30 pixels up and 30 sideways; the box then sits with its bottom on the
    // leader's end, to the left or right of it.
    const QPoint end = at + QPoint(toLeft ? -kLeader : kLeader, -kLeader);
    painter.setPen(pen);
    painter.drawLine(at, end);
    const QFontMetrics fm(painter.font());
    QRect box(QPoint(0, 0), fm.size(Qt::TextSingleLine, text));
    box.moveBottom(end.y());
    if (toLeft)
        box.moveRight(end.x());
    else
        box.moveLeft(end.x());
    DrawLabelBox(painter, box, text, pen, monochrome);
}
