#pragma once
#include "monitor/ui/QCustomPlot.h"
#include <functional>

// Drawing over a chart after its series and items, as part of every replot (and so of every
// picture taken of the chart): cursor labels, threshold lines, the buffering banner. It sits on
// a layer of its own above everything else.
class TChartOverlay : public QCPLayerable {
    Q_OBJECT
public:
    using TDraw = std::function<void(QCPPainter* painter)>;

    TChartOverlay(QCustomPlot* chart, TDraw draw);

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    void draw(QCPPainter* painter) override;

private:
    TDraw m_draw;
};
