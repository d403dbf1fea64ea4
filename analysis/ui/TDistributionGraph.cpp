/*
 * Draws a filled area under points that each carry a colour. SetPoints sorts the points by key and
 * keeps colours_ in that same order. draw relies on colours_ matching the stored data one to one
 * and draws nothing otherwise. It fills runs of equally coloured stretches, each closed down to
 * the line of value zero, then draws the line through all points over them with the graph's pen.
 */
#include "analysis/ui/TDistributionGraph.h"
#include <algorithm>
#include <numeric>

TDistributionGraph::TDistributionGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis)
{
    setLineStyle(lsLine);
}

void TDistributionGraph::SetPoints(const QVector<double>& x, const QVector<double>& y, const QVector<QColor>& colours)
{
    // The longer vectors are cut to the shortest one, so every key keeps its own value and colour.
    const qsizetype n = std::min({x.size(), y.size(), colours.size()});
    QVector<qsizetype> order(n);
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps points with equal keys in their given order, and setData below is told
    // the keys are already sorted.
    std::stable_sort(order.begin(), order.end(), [&x](qsizetype a, qsizetype b) { return x[a] < x[b]; });
    QVector<double> keys(n);
    QVector<double> values(n);
    colours_.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        keys[i] = x[order[i]];
        values[i] = y[order[i]];
        colours_[i] = colours[order[i]];
    }
    setData(keys, values, true);
}

void TDistributionGraph::draw(QCPPainter* painter)
{
    QCPAxis* keyAxis = mKeyAxis.data();
    QCPAxis* valueAxis = mValueAxis.data();
    const int n = mDataContainer->size();
    if (!keyAxis || !valueAxis || n == 0 || colours_.size() != n)
        return;

    QVector<QPointF> pts;
    pts.reserve(n);
    QVector<double> keys;
    keys.reserve(n);
    for (auto it = mDataContainer->constBegin(); it != mDataContainer->constEnd(); ++it) {
        pts.append(QPointF(keyAxis->coordToPixel(it->key), valueAxis->coordToPixel(it->value)));
        keys.append(it->key);
    }
    const double base = valueAxis->coordToPixel(0.0);

    // Stretch i joins points i and i + 1; runs of one colour become one polygon.
    auto stretchColour = [&](int i) {
        // The outer point is the one with the larger absolute key: keys -2 and -1 take
        // colours_[i], keys 1 and 3 take colours_[i + 1], and a tie takes i + 1.
        return std::abs(keys[i + 1]) >= std::abs(keys[i]) ? colours_[i + 1] : colours_[i];
    };
    applyFillAntialiasingHint(painter);
    painter->setPen(Qt::NoPen);
    int from = 0;
    for (int i = 0; i < n - 1; ++i) {
        const QColor c = stretchColour(i);
        // The last stretch never continues, so the final run is always drawn.
        if (i + 1 < n - 1 && stretchColour(i + 1) == c)
            continue;
        QPolygonF poly;
        for (int k = from; k <= i + 1; ++k)
            poly << pts[k];
        // A run from point 2 to point 5 gives points 2 to 5, then (x5, base) and (x2, base), where
        // base is the pixel row of value 0.
        poly << QPointF(pts[i + 1].x(), base) << QPointF(pts[from].x(), base);
        QColor fill = c;
        fill.setAlpha(fillAlpha_);
        painter->setBrush(fill);
        painter->drawPolygon(poly);
        from = i + 1;
    }
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(pts.constData(), int(pts.size()));
}
