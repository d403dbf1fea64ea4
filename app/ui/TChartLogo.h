#pragma once
// The program's logo in the top right corner of a chart, drawn after the chart itself (the log
// manager's charts, on screen and printed). The chart's tag picks the logo: 0 the picture logo
// at its own size, 1 the 70 pixel wide vector logo.
#include <QRect>

class QPainter;

void PaintChartLogo(QPainter& painter, const QRect& chart, int tag);
