/*
 * Draws one preview page from a TPreviewPage through a single QPainter, for screen preview and
 * printer alike. The page is laid out twice. A first layout without header or legend gives the
 * scale and the content width in printer units. The header is then measured and the legend flowed
 * in those units, and a second layout makes room for them. The frame, margins, header, legend and
 * chart picture are then drawn in the second layout's bands, with a frame in place of a missing
 * picture.
 */
#include "logs/ui/PageRenderer.h"
#include "logs/ui/TPreviewPage.h"
#include <QFontMetricsF>
#include <QPainter>
#include <QPicture>

namespace {

// Offset of the paper's shadow, in painter units and not scaled with the page.
constexpr int kShadow = 5;
constexpr double kFrameMm = 0.25;
constexpr double kLegendLiftMm = 0.5;
constexpr int kTextAlign = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

// Text sizes are pixel sizes in the printer's device units, so that one measure holds on
// every target the page is scaled onto.
QFont PrinterFont(const QString& family, double dpi)
{
    QFont f;
    if (!family.isEmpty())
        f.setFamily(family);
    // A 10 pt size at the printer's resolution: at 600 dpi it is 10 × 600 / 72 = 83.3, rounded to
    // 83 pixels, and never below 1.
    f.setPixelSize(std::max(1, qRound(10.0 * dpi / 72.0)));
    return f;
}

void DrawLegend(QPainter& p, const TPreviewPage& page, const QFont& font, const PrintLayout::TLegendFlow& flow,
                const QRectF& band, double scale, double dpi)
{
    const QFontMetricsF fm(font);
    const double h = fm.height();
    const double gap = PrintLayout::MmToUnits(PrintLayout::LegendSwatchGapMm, dpi);
    p.save();
    p.setClipRect(band);
    // The legend sits at the bottom of its band, clear of the margin's outline.
    p.translate(band.left(), band.bottom() - (flow.Height + PrintLayout::MmToUnits(kLegendLiftMm, dpi)) * scale);
    p.scale(scale, scale);
    p.setFont(font);
    for (size_t i = 0; i < page.Legend.size() && i < flow.Origins.size(); ++i) {
        const TLegend& e = page.Legend[i];
        const QPointF o = flow.Origins[i];
        // Each swatch is a square one text line high, with a black outline drawn at the smallest
        // pen width.
        p.fillRect(QRectF(o, QSizeF(h, h)), e.Colour);
        p.setPen(QPen(Qt::black, 0));
        p.drawRect(QRectF(o, QSizeF(h, h)));
        const QRectF text(o.x() + h + gap, o.y(), fm.horizontalAdvance(e.Text), h);
        // The text box is filled white so the label reads clearly over whatever lies behind it.
        p.fillRect(text, Qt::white);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, e.Text);
    }
    p.restore();
}

} // namespace

void DrawPage(QPainter& p, const TPreviewPage& page, const TPageDrawOptions& o)
{
    using namespace PrintLayout;
    if (!o.Page.Valid())
        return;
    const double dpi = o.Page.Dpi;
    // The legend is drawn only in colour output and only when the page has entries.
    const bool legend = !o.Monochrome && !page.Legend.empty();

    // This first pass reserves no header or legend space and serves only to get the scale.
    const TPageBands bare = Layout(o.Page, o.MarginsMm, o.Target, 0, 0, false);
    if (bare.Scale <= 0)
        return;
    const double contentWidth = bare.Content.width() / bare.Scale; // device units

    const QFont headerFont = PrinterFont(QString(), dpi);
    const QFontMetricsF hfm(headerFont);
    // The 1e9 height leaves wrapping limited by the content width alone, so the height found is
    // what the header needs.
    const QRectF headerText = page.Header.isEmpty() ? QRectF()
                                                    : hfm.boundingRect(QRectF(0, 0, contentWidth, 1e9), kTextAlign, page.Header);
    const QFont legendFont = PrinterFont(QStringLiteral("Arial"), dpi);
    const QFontMetricsF lfm(legendFont);
    std::vector<double> widths;
    for (const TLegend& e : page.Legend)
        widths.push_back(lfm.horizontalAdvance(e.Text));
    // In monochrome output, or with no legend entries, the flow stays empty and its height is
    // zero.
    const TLegendFlow flow = legend ? FlowLegend(widths, lfm.height(), contentWidth, dpi) : TLegendFlow{};

    // The second layout takes the measured header and legend heights, and its last argument is
    // true only for colour output.
    const TPageBands b = Layout(o.Page, o.MarginsMm, o.Target, headerText.height(), flow.Height, !o.Monochrome);

    p.save();
    if (o.PaperFrame) {
        p.fillRect(b.Paper.translated(kShadow, kShadow), Qt::black);
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::white);
        p.drawRect(b.Paper);
        p.setBrush(Qt::NoBrush);
    }
    if (o.ShowMargins) {
        p.setPen(QPen(Qt::black, 0, Qt::DashLine));
        p.drawRect(b.Content);
    }

    if (!page.Header.isEmpty()) {
        p.save();
        p.setClipRect(b.Header);
        p.translate(b.Header.topLeft());
        p.scale(b.Scale, b.Scale);
        p.setFont(headerFont);
        p.setPen(Qt::black);
        p.drawText(QRectF(0, 0, contentWidth, headerText.height() + 1), kTextAlign, page.Header);
        p.restore();
    }
    if (legend)
        DrawLegend(p, page, legendFont, flow, b.Legend, b.Scale, dpi);

    const QPicture& picture = o.Monochrome ? page.MonoPicture : page.ColourPicture;
    const QRectF at = PlacePicture(QSizeF(page.PictureSize), b.Chart, page.FitPicture, b.Scale, dpi, o.ScreenDpi);
    // With no picture, or no room to place it, an outline stands in for the chart. At 600 dpi the
    // 0.25 mm frame is about 5.9 units times the scale, and it is never thinner than 1.
    if (picture.isNull() || at.isEmpty()) {
        // A line a hairline would be lost at a printer's resolution.
        p.setPen(QPen(Qt::black, std::max(1.0, MmToUnits(kFrameMm, dpi) * b.Scale)));
        p.drawRect(b.Chart);
    } else {
        p.setClipRect(b.Chart);
        p.translate(at.topLeft());
        // This maps the picture's own size onto the placed rect.
        p.scale(at.width() / page.PictureSize.width(), at.height() / page.PictureSize.height());
        // Playing a picture scales it by the target's resolution over its own; the scale above
        // already says how large it is to be.
        if (const QPaintDevice* device = p.device(); device && device->logicalDpiX() > 0 && device->logicalDpiY() > 0)
            p.scale(double(picture.logicalDpiX()) / device->logicalDpiX(), double(picture.logicalDpiY()) / device->logicalDpiY());
        p.drawPicture(0, 0, picture);
    }
    p.restore();
}
