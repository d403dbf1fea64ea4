#pragma once
// Pictures of a chart for printing.
class QCustomPlot;
struct TPreviewPage;

// Draws the chart into the page's two pictures, replacing older ones: printable colours (white
// background, black axes and labels, silver grids), once as it is and once in monochrome (black
// lines told apart by their dashes, grey fills). While it draws, the chart's "Tag"
// property is 1 so decorations can tell the paper from the screen. The chart is put back as it
// was. A chart too small to have been laid out is drawn at a usual size.
void CaptureChart(TPreviewPage& page, QCustomPlot* chart);
