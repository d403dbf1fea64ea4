/*
 * Keeps a drawing callback on a layer named "overlay", which it creates above every other layer of
 * the chart if that layer is missing, and calls the callback in each draw with antialiasing off by
 * default.
 */
#include "monitor/ui/TChartOverlay.h"

namespace {
const QString kOverlayLayer = QStringLiteral("overlay");
} // namespace

TChartOverlay::TChartOverlay(QCustomPlot* chart, TDraw draw) : QCPLayerable(chart), m_draw(std::move(draw))
{
    if (!chart->layer(kOverlayLayer))
        chart->addLayer(kOverlayLayer, nullptr, QCustomPlot::limAbove);
    setLayer(kOverlayLayer);
}

void TChartOverlay::applyDefaultAntialiasingHint(QCPPainter* painter) const
{
    painter->setAntialiasing(false);
}

void TChartOverlay::draw(QCPPainter* painter)
{
    if (m_draw)
        m_draw(painter);
}
