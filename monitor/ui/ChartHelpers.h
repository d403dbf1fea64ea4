#pragma once
#include <QColor>
#include <QRect>
#include <QString>
#include <cstdint>

class QCustomPlot;
class QCPAbstractPlottable;
class QCPGraph;
class QObject;
class QPainter;
class TDeviceConfig;

// Series and chart tools carry a tag: series by quantity, tools 0 (keep their colours) or not.
void SetChartTag(QObject* object, int tag);
int ChartTag(const QObject* object);

// The chart colours a record keeps (stored 0x00BBGGRR values) and the series line width.
struct TChartColours {
    uint32_t Background = 0, Grid = 0, Cursor = 0, Axis = 0;
    int LineWidth = 1;
};

// Chart colours of the device record: background, axes, grid, the pens of tagged tools (a
// band's fill) and the line width of every series.
void ApplyChartColours(QCustomPlot* chart, const TDeviceConfig& config);
void ApplyChartColours(QCustomPlot* chart, const TChartColours& colours);

// A label box (the text framed in the cursor's colour on a light filling) for a cursor at
// value: on the left axis for a horizontal cursor, placed at the plot's left edge; on the
// bottom axis for a vertical one, at the top or bottom edge. Monochrome: black on white.
void DrawCursorLabel(QPainter& painter, QCustomPlot* chart, const QString& text, double value,
                     const QColor& cursorColour, bool atTop, bool vertical, bool monochrome = false);

// Where a label box of text `size` goes for a horizontal line at pixel y: centred on the line,
// 10 pixels in from the plot's left or right edge, and moved up or down so that its frame stays
// inside the plot (a line at 0 % lies on the plot's bottom edge).
QRect LabelBoxOnLine(const QRect& plot, const QSize& size, int y, bool alignRight);

// The text's extent grown by 4 pixels, framed in frame and filled light; text in black.
void DrawLabelBox(QPainter& painter, const QRect& textRect, const QString& text, const QColor& frame, bool monochrome = false);

// The blinking "Buffering..." banner centred in the plot: bold 24-point text, red rim and white
// box with red text, or the reverse.
void DrawBufferingBanner(QPainter& painter, const QRect& plot, const QString& text, bool blinkOn);

// A marked point of a series with a label box at the end of a short leader line, up and to
// the left or the right.
void DrawPointLabel(QPainter& painter, QCustomPlot* chart, const QCPGraph* series, const QString& text,
                    bool toLeft, double key, double value, bool monochrome = false);
