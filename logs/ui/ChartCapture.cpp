/*
 * Makes printable pictures of a chart by changing it for a moment and recording each change in a
 * TChartChanges. The changes are undone in reverse order when that object goes out of scope. The
 * colour changes and the print tag are applied in an outer scope, and the monochrome changes in an
 * inner one. So the colour picture is drawn first, then the monochrome one on top of the colour
 * changes. The monochrome changes are then undone before the colour changes are undone.
 */
#include "logs/ui/ChartCapture.h"
#include "logs/ui/TPreviewPage.h"
#include "monitor/ui/QCustomPlot.h"
#include <functional>
#include <vector>

namespace {

// A chart that never showed has no sensible size of its own.
constexpr QSize kUsualSize(900, 520);
// A chart narrower than 120 or lower than 80 in either direction is drawn at kUsualSize instead.
constexpr QSize kSmallest(120, 80);
// The tag the chart decorations read (the logo: 0 on screen, 1 printed).
constexpr const char* kPrintTag = "Tag";
const QColor kSilver(0xC0, 0xC0, 0xC0);

// Changes made to a chart, undone in reverse order when it goes.
class TChartChanges {
public:
    // Undoing in reverse order means a property changed twice gets back the value it had before
    // the first change.
    ~TChartChanges()
    {
        for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it)
            (*it)();
    }
    // Applies the new value at once and records a closure that sets the old value back. The object
    // has to outlive this TChartChanges.
    template <class Obj, class Value, class Setter>
    void Set(Obj* obj, Value old, Setter setter, Value now)
    {
        (obj->*setter)(now);
        m_undo.push_back([obj, old, setter] { (obj->*setter)(old); });
    }

    // For changes that are not a plain getter and setter pair, such as the plot background or a
    // property.
    void Undo(std::function<void()> undo) { m_undo.push_back(std::move(undo)); }

private:
    std::vector<std::function<void()>> m_undo;
};

// The chart keeps its background brush to itself; this reads it without changing the chart.
struct TPlotBrush : QCustomPlot {
    // A derived class may take the address of a protected member. The resulting pointer has type
    // QBrush QCustomPlot::*, so it can be applied to any QCustomPlot without a cast.
    static constexpr QBrush QCustomPlot::*Member() { return &TPlotBrush::mBackgroundBrush; }
};

QPen Coloured(QPen pen, const QColor& c)
{
    pen.setColor(c);
    return pen;
}

void PrintableColours(QCustomPlot* chart, TChartChanges& ch)
{
    // The brush is read through the member pointer, and its restore is recorded by hand.
    const QBrush old = chart->*TPlotBrush::Member();
    chart->setBackground(QBrush(Qt::white));
    ch.Undo([chart, old] { chart->setBackground(old); });
    for (QCPAxisRect* rect : chart->axisRects()) {
        using TSetBrush = void (QCPAxisRect::*)(const QBrush&);
        // The cast selects the setBackground overload that takes a QBrush.
        ch.Set(rect, rect->backgroundBrush(), static_cast<TSetBrush>(&QCPAxisRect::setBackground), QBrush(Qt::white));
        for (QCPAxis* a : rect->axes()) {
            ch.Set(a, a->basePen(), &QCPAxis::setBasePen, Coloured(a->basePen(), Qt::black));
            ch.Set(a, a->tickPen(), &QCPAxis::setTickPen, Coloured(a->tickPen(), Qt::black));
            ch.Set(a, a->subTickPen(), &QCPAxis::setSubTickPen, Coloured(a->subTickPen(), Qt::black));
            ch.Set(a, a->tickLabelColor(), &QCPAxis::setTickLabelColor, QColor(Qt::black));
            ch.Set(a, a->labelColor(), &QCPAxis::setLabelColor, QColor(Qt::black));
            QCPGrid* g = a->grid();
            ch.Set(g, g->pen(), &QCPGrid::setPen, Coloured(g->pen(), kSilver));
            ch.Set(g, g->subGridPen(), &QCPGrid::setSubGridPen, Coloured(g->subGridPen(), kSilver));
            ch.Set(g, g->zeroLinePen(), &QCPGrid::setZeroLinePen, Coloured(g->zeroLinePen(), kSilver));
        }
    }
}

// Black lines, each series with a dash pattern of its own; fills grey, as translucent as before.
void Monochrome(QCustomPlot* chart, TChartChanges& ch)
{
    // Dash styles cycle by plottable index, so the sixth plottable (index 5) is solid again. A
    // series drawn without a line stays without one.
    static const Qt::PenStyle kDashes[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    for (int i = 0; i < chart->plottableCount(); ++i) {
        QCPAbstractPlottable* p = chart->plottable(i);
        QPen pen = Coloured(p->pen(), Qt::black);
        if (pen.style() != Qt::NoPen)
            pen.setStyle(kDashes[i % std::size(kDashes)]);
        ch.Set(p, p->pen(), &QCPAbstractPlottable::setPen, pen);
        QBrush brush = p->brush();
        if (brush.style() != Qt::NoBrush) {
            // qGray gives a weighted grey of the colour, and the original alpha is kept, so a
            // translucent fill stays as translucent.
            const int grey = qGray(brush.color().rgb());
            brush.setColor(QColor(grey, grey, grey, brush.color().alpha()));
            ch.Set(p, p->brush(), &QCPAbstractPlottable::setBrush, brush);
        }
    }
    for (int i = 0; i < chart->itemCount(); ++i) {
        QCPAbstractItem* item = chart->item(i);
        // Items of any other type are left as they are. A rect gets both a grey fill and a black
        // outline.
        if (auto* line = qobject_cast<QCPItemStraightLine*>(item))
            ch.Set(line, line->pen(), &QCPItemStraightLine::setPen, Coloured(line->pen(), Qt::black));
        else if (auto* seg = qobject_cast<QCPItemLine*>(item))
            ch.Set(seg, seg->pen(), &QCPItemLine::setPen, Coloured(seg->pen(), Qt::black));
        else if (auto* text = qobject_cast<QCPItemText*>(item))
            ch.Set(text, text->color(), &QCPItemText::setColor, QColor(Qt::black));
        else if (auto* rect = qobject_cast<QCPItemRect*>(item)) {
            const int grey = qGray(rect->brush().color().rgb());
            QBrush b = rect->brush();
            b.setColor(QColor(grey, grey, grey, b.color().alpha()));
            ch.Set(rect, rect->brush(), &QCPItemRect::setBrush, b);
            ch.Set(rect, rect->pen(), &QCPItemRect::setPen, Coloured(rect->pen(), Qt::black));
        }
    }
}

void Draw(QCustomPlot* chart, QPicture& picture, const QSize& size)
{
    // Starts from an empty picture, so nothing from an earlier capture remains.
    picture = QPicture();
    QCPPainter painter(&picture);
    painter.setMode(QCPPainter::pmVectorized);
    // Vectorized output without caching records drawing commands instead of cached pixmaps.
    painter.setMode(QCPPainter::pmNoCaching);
    // Hairlines would all but vanish at a printer's resolution.
    painter.setMode(QCPPainter::pmNonCosmetic);
    chart->toPainter(&painter, size.width(), size.height());
    painter.end();
    // The bounding rect is set to the requested size, whatever the drawing actually covered.
    picture.setBoundingRect(QRect(QPoint(0, 0), size));
}

} // namespace

void CaptureChart(TPreviewPage& page, QCustomPlot* chart)
{
    // Outputs are cleared first, so a null chart leaves both pictures empty and PictureSize
    // invalid.
    page.ColourPicture = QPicture();
    page.MonoPicture = QPicture();
    page.PictureSize = QSize();
    if (!chart)
        return;
    QSize size = chart->size();
    if (size.width() < kSmallest.width() || size.height() < kSmallest.height())
        size = kUsualSize;
    {
        TChartChanges changes;
        // The old tag is restored by the outer scope's undo, after the monochrome changes have
        // already been undone.
        const QVariant tag = chart->property(kPrintTag);
        chart->setProperty(kPrintTag, 1);
        changes.Undo([chart, tag] { chart->setProperty(kPrintTag, tag); });
        PrintableColours(chart, changes);
        Draw(chart, page.ColourPicture, size);
        {
            TChartChanges mono;
            Monochrome(chart, mono);
            Draw(chart, page.MonoPicture, size);
        }
    }
    // PictureSize is set only after both pictures are drawn.
    page.PictureSize = size;
    // The next screen drawing lays the chart out at its own size again.
    chart->replot(QCustomPlot::rpQueuedReplot);
}
