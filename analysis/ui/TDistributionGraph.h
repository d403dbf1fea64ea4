#pragma once
#include <QColor>
#include <QVector>
#include "monitor/ui/QCustomPlot.h"

// An area series whose stretches take the colour of their outer point (the one further from
// zero), so a deviation distribution shows green, yellow and red against its thresholds.
class TDistributionGraph : public QCPGraph {
    Q_OBJECT
public:
    TDistributionGraph(QCPAxis* keyAxis, QCPAxis* valueAxis);

    // Points in any order; colours one per point.
    void SetPoints(const QVector<double>& x, const QVector<double>& y, const QVector<QColor>& colours);
    const QVector<QColor>& Colours() const { return colours_; }
    // Opacity of the filled area, 0-255.
    void SetFillAlpha(int alpha) { fillAlpha_ = alpha; }

protected:
    void draw(QCPPainter* painter) override;

private:
    QVector<QColor> colours_; // in key order
    int fillAlpha_ = 200;
};
