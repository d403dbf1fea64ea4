/*
 * Numeric helpers for plotted series: rescaling between scales and linear interpolation.
 */
#include "monitor/SeriesMath.h"
#include <algorithm>

double Rescale(double oldScale, double newScale, double v)
{
    // A zero old scale would turn every value into infinity.
    if (oldScale == newScale || oldScale == 0.0)
        return v;
    return newScale * v / oldScale;
}

double InterpolateSeries(const QList<QPointF>& series, int first, int last, double x)
{
    const int count = int(series.size());
    if (first < 0 || last < 0 || count < 2)
        return 0.0;
    last = std::min(last, count - 1);
    int i = first;
    while (i < last && series[i].x() <= x)
        ++i;
    i = std::clamp(i, 1, count - 1);
    const QPointF& a = series[i - 1];
    const QPointF& b = series[i];
    if (a.x() == b.x())
        return 0.0;
    // Example, points (0,0), (10,100), (20,400), first 0, last 2, x = 15: the scan stops at i = 2,
    // giving 100 + 300 × 5 / 10 = 250.
    return a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x());
}
