#pragma once
#include <QList>
#include <QPointF>

// new × v ÷ old when the two scales differ; v unchanged when they are equal or old is 0.
double Rescale(double oldScale, double newScale, double v);

// y of the series at x, linear between the first point in first..last whose x exceeds x
// (limited to 1 .. count-1) and the point before it. 0 when first or last is negative, the
// series has fewer than two points, or the two points share their x.
double InterpolateSeries(const QList<QPointF>& series, int first, int last, double x);
