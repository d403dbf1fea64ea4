/*
 * Page arithmetic shared by the preview and the printer: the paper is fitted into the target,
 * Scale and a per-millimetre factor turn the margins and the fixed band sizes into target units,
 * and Layout splits the content into header, chart and legend. FlowLegend, PlacePicture, the
 * margin limits and the page controls each work on their own inputs. They keep no state, so the
 * same call gives the same rectangles on screen and on paper.
 */
#include "logs/PrintLayout.h"
#include <algorithm>

namespace PrintLayout {

double MmToUnits(double mm, double dpi)
{
    // There are 25.4 mm to the inch, so 10 mm at 600 dpi is about 236.2 units.
    return mm / 25.4 * dpi;
}

double UnitsToMm(double units, double dpi)
{
    // A zero or negative dpi gives 0 instead of a division by it.
    return dpi > 0 ? units / dpi * 25.4 : 0;
}

namespace {

QSizeF Scaled(const QSizeF& size, const QRectF& area)
{
    // Any empty size or area gives a zero size, so the fitted rectangle is empty and nothing is
    // divided by zero.
    if (size.width() <= 0 || size.height() <= 0 || area.width() <= 0 || area.height() <= 0)
        return QSizeF(0, 0);
    return size.scaled(area.size(), Qt::KeepAspectRatio);
}

} // namespace

QRectF FitCentred(const QSizeF& size, const QRectF& area)
{
    QRectF r(QPointF(0, 0), Scaled(size, area));
    // An empty result still sits at the area's centre.
    r.moveCenter(area.center());
    return r;
}

QRectF FitTopLeft(const QSizeF& size, const QRectF& area)
{
    return QRectF(area.topLeft(), Scaled(size, area));
}

TPageBands Layout(const TPageGeometry& page, const QMarginsF& marginsMm, const QRectF& target, double headerHeight,
                  double legendHeight, bool legendBand)
{
    TPageBands b;
    // An invalid page leaves every rectangle empty and Scale 0.
    if (!page.Valid())
        return b;
    b.Paper = FitCentred(page.Paper, target);
    // For example, an A4 page 4960 device units wide at 600 dpi, fitted into a preview 496 units
    // wide, gives Scale 0.1 and s = 0.1 * 600 / 25.4, about 2.36 target units per millimetre.
    b.Scale = b.Paper.width() / page.Paper.width();
    const double s = b.Scale * page.Dpi / 25.4; // target units per millimetre
    b.Content = b.Paper.adjusted(marginsMm.left() * s, marginsMm.top() * s, -marginsMm.right() * s, -marginsMm.bottom() * s);
    if (b.Content.width() < 0)
        b.Content.setWidth(0);
    if (b.Content.height() < 0)
        b.Content.setHeight(0);

    // With the numbers above and a measured header of 300 device units, the band is max(10 * 2.36,
    // 300 * 0.1 + 1 * 2.36), about 32.4 units.
    const double header = std::max(HeaderBandMm * s, headerHeight * b.Scale + BandGapMm * s);
    const double legend = legendBand ? std::max(LegendBandMm * s, legendHeight * b.Scale + BandGapMm * s) : 0;
    const double h = b.Content.height();
    // The header is served first, the legend gets only what remains and the chart the rest, so no
    // band gets a negative height even when the margins leave almost no content.
    const double headerH = std::min(header, h);
    const double legendH = std::min(legend, h - headerH);
    b.Header = QRectF(b.Content.left(), b.Content.top(), b.Content.width(), headerH);
    if (legendBand)
        b.Legend = QRectF(b.Content.left(), b.Content.bottom() - legendH, b.Content.width(), legendH);
    b.Chart = QRectF(b.Content.left(), b.Header.bottom(), b.Content.width(), h - headerH - legendH);
    return b;
}

TLegendFlow FlowLegend(const std::vector<double>& textWidths, double textHeight, double width, double dpi)
{
    TLegendFlow f;
    const double swatchGap = MmToUnits(LegendSwatchGapMm, dpi);
    const double entryGap = MmToUnits(LegendEntryGapMm, dpi);
    double x = 0;
    int line = 0;
    for (double w : textWidths) {
        // The swatch is a square as wide as the text is high. Text 40 units wide at 20 units high
        // and 600 dpi takes 20 + 23.6 + 40 = 83.6 units, plus 118.1 before the next entry.
        const double entry = textHeight + swatchGap + w;
        // The x > 0 test keeps an entry wider than the band on a line of its own, instead of
        // opening empty lines before it.
        if (x > 0 && x + entry > width) {
            ++line;
            x = 0;
        }
        f.Origins.emplace_back(x, line * textHeight);
        x += entry + entryGap;
    }
    // No entries give zero lines and zero height.
    f.Lines = textWidths.empty() ? 0 : line + 1;
    f.Height = f.Lines * textHeight;
    return f;
}

QRectF PlacePicture(const QSizeF& picturePixels, const QRectF& area, bool fit, double scale, double printerDpi,
                    double screenDpi)
{
    if (fit || screenDpi <= 0)
        return FitCentred(picturePixels, area);
    // Screen pixels are turned into printer units and then into target units. 800 px at 96 dpi, a
    // 600 dpi printer and Scale 0.1 give 800 * 0.625 = 500 units.
    QSizeF size = picturePixels * (scale * printerDpi / screenDpi);
    // Only the width is compared; the aspect is kept because both sides are multiplied by the same
    // factor.
    if (size.width() > area.width() && size.width() > 0)
        size = size * (area.width() / size.width());
    return QRectF(area.topLeft(), size);
}

TMarginLimits MarginLimits(const QSizeF& paperMm, const QMarginsF& unprintableMm)
{
    TMarginLimits l;
    l.Min = unprintableMm;
    const double w = paperMm.width() / 3;
    const double h = paperMm.height() / 3;
    // Each Max is raised to its Min where the unprintable border is more than a third, so
    // std::clamp in ClampMargins always gets a low bound not above its high bound.
    l.Max = QMarginsF(std::max(w, l.Min.left()), std::max(h, l.Min.top()), std::max(w, l.Min.right()),
                      std::max(h, l.Min.bottom()));
    return l;
}

QMarginsF ClampMargins(const QMarginsF& mm, const TMarginLimits& limits)
{
    return QMarginsF(std::clamp(mm.left(), limits.Min.left(), limits.Max.left()),
                     std::clamp(mm.top(), limits.Min.top(), limits.Max.top()),
                     std::clamp(mm.right(), limits.Min.right(), limits.Max.right()),
                     std::clamp(mm.bottom(), limits.Min.bottom(), limits.Max.bottom()));
}

TPageControls PageControls(int count, int current)
{
    TPageControls c;
    c.All = count > 0;
    c.Pages = count > 1;
    c.PageBox = count > 1;
    c.First = count > 0 && current > 0;
    // A current of -1 disables both First and Last; on the last page, current == count - 1, Last
    // is off.
    c.Last = count > 0 && current >= 0 && current < count - 1;
    // The boxes count pages from 1; with no pages both ends are 0.
    c.Min = count > 0 ? 1 : 0;
    c.Max = count;
    return c;
}

std::pair<int, int> OrderedRange(int from, int to)
{
    return from > to ? std::pair{to, from} : std::pair{from, to};
}

} // namespace PrintLayout
