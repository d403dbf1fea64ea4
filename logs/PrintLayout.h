#pragma once
// The arithmetic of a printed chart page, shared by the screen preview and the paper: where
// the paper sits on the target, the margins, the header and legend bands, the chart picture,
// and the page range and navigation of the preview. Lengths are in the printer's device units
// unless named otherwise; the target is whatever is painted on (preview widget or paper).
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <utility>
#include <vector>

namespace PrintLayout {

// Bands of the page kept for the header and the legend, at least.
constexpr double HeaderBandMm = 10;
constexpr double LegendBandMm = 10;
// Gaps of a legend entry: swatch to text, and after the text.
constexpr double LegendSwatchGapMm = 1;
constexpr double LegendEntryGapMm = 5;
// Room between a text band and the chart.
constexpr double BandGapMm = 1;

double MmToUnits(double mm, double dpi);
double UnitsToMm(double units, double dpi);

// size scaled into area, aspect kept; centred, or at the top left.
QRectF FitCentred(const QSizeF& size, const QRectF& area);
QRectF FitTopLeft(const QSizeF& size, const QRectF& area);

// The physical page: size in device units at dpi device units per inch.
struct TPageGeometry {
    QSizeF Paper;
    double Dpi = 0;
    bool Valid() const { return Paper.width() > 0 && Paper.height() > 0 && Dpi > 0; }
};

// One page laid out on the target.
struct TPageBands {
    QRectF Paper;   // the physical page fitted into the target
    double Scale = 0; // target units per device unit
    QRectF Content; // inside the margins
    QRectF Header;  // top band of Content
    QRectF Legend;  // bottom band of Content; empty without a legend band
    QRectF Chart;   // what is left for the chart picture
};

// headerHeight and legendHeight: the texts' measured heights in device units. A band is its
// minimum or as high as its text needs, whichever is more, so that long headers and legends
// that wrap never run into the chart. legendBand: colour output (monochrome has no legend and
// the chart takes the band).
TPageBands Layout(const TPageGeometry& page, const QMarginsF& marginsMm, const QRectF& target, double headerHeight,
                  double legendHeight, bool legendBand);

// Legend entries flow left to right, each a square swatch as high as the text, a 1 mm gap,
// its text and a 5 mm gap; an entry that would pass the width starts a new line. Returns the
// top left of each entry, relative to the band, in device units.
struct TLegendFlow {
    std::vector<QPointF> Origins;
    int Lines = 0;
    double Height = 0;
};
TLegendFlow FlowLegend(const std::vector<double>& textWidths, double textHeight, double width, double dpi);

// Where the chart picture goes in the chart area. Fit: scaled in, aspect kept, centred.
// Otherwise at its physical size (picture pixels as the screen shows them, scaled to the target)
// at the top left, shrunk to the area's width only when wider.
QRectF PlacePicture(const QSizeF& picturePixels, const QRectF& area, bool fit, double scale, double printerDpi,
                    double screenDpi);

// The margins a printer allows: each at least its unprintable border, at most a third of the
// paper's width (left, right) or height (top, bottom).
struct TMarginLimits {
    QMarginsF Min;
    QMarginsF Max;
};
TMarginLimits MarginLimits(const QSizeF& paperMm, const QMarginsF& unprintableMm);
QMarginsF ClampMargins(const QMarginsF& mm, const TMarginLimits& limits);

// What the preview's range and navigation controls allow for count pages with page `current`
// shown (0-based, -1 for none).
struct TPageControls {
    bool All = false;     // "All" usable
    bool Pages = false;   // "Pages" usable
    bool First = false;   // First and Previous
    bool Last = false;    // Next and Last
    bool PageBox = false; // "Page" box
    int Min = 0;          // range of the "from", "to" and "Page" boxes
    int Max = 0;
};
TPageControls PageControls(int count, int current);

// The print range as entered; "from" past "to" is swapped.
std::pair<int, int> OrderedRange(int from, int to);

} // namespace PrintLayout
