/*
 * Checks the chart helpers that draw a TFMCollector on a QCustomPlot. ShowWindow copies the
 * collector's time window into the graph carrying the given tag and sets the bottom axis to the
 * window. ShowDistribution fills a TDistributionGraph with the collector's bins, coloured against
 * the thresholds. Each test first calls its helper on an empty collector to show that nothing is
 * drawn, then feeds samples and checks the keys, values and colours. The last test also checks the
 * rendered pixels.
 */
#include "analysis/TFMCollector.h"
#include "analysis/ui/FMCollectorChart.h"
#include "analysis/ui/TDistributionGraph.h"
#include "monitor/ui/ChartHelpers.h"
#include <gtest/gtest.h>

namespace {

constexpr TDateTime kT0 = 45000.5;

// Device time and arrival time both start at 0 and step by 100 ms, so no sample is merged. A day
// has 86400000 ms, so t = 200 becomes kT0 + 200 / 86400000.
void Feed(TFMCollector& c, const std::vector<double>& values)
{
    qint64 t = 0;
    for (double v : values) {
        c.AddSample(t, 0, kT0 + double(t) / 86400000.0, v);
        t += 100;
    }
}

TEST(FMCollectorChartTest, WindowGoesToTheTaggedSeriesAndTheBottomAxis)
{
    QCustomPlot chart;
    QCPGraph* mpx = chart.addGraph();
    QCPGraph* rf = chart.addGraph();
    // The tag picks the target: ShowWindow with tag 1 must fill mpx and leave rf, tagged 8, empty.
    SetChartTag(mpx, 1);
    SetChartTag(rf, 8);

    TFMCollector c;
    ShowWindow(c, &chart, 1, true); // no samples: nothing happens
    EXPECT_EQ(mpx->dataCount(), 0);

    Feed(c, {10, 20, 30});
    ShowWindow(c, &chart, 1, true);
    ASSERT_EQ(mpx->dataCount(), 3);
    EXPECT_EQ(rf->dataCount(), 0);
    EXPECT_DOUBLE_EQ(mpx->data()->at(2)->value, 30.0);
    // Keys are in seconds, so samples 100 ms apart lie 0.1 apart.
    EXPECT_NEAR(mpx->data()->at(1)->key - mpx->data()->at(0)->key, 0.1, 1e-5); // seconds
    EXPECT_DOUBLE_EQ(chart.xAxis->range().lower, ChartKey(kT0));
    // The axis starts at the first sample and spans the default 60 s window, though the data
    // covers only 0.2 s.
    EXPECT_NEAR(chart.xAxis->range().size(), 60.0, 1e-6);
}

TEST(FMCollectorChartTest, DistributionIsColouredAgainstTheThresholds)
{
    QCustomPlot chart;
    auto* total = new TDistributionGraph(chart.xAxis, chart.yAxis);
    SetChartTag(total, 1);
    TFMCollector c;
    c.SetDistributionEnabled(true);
    c.SetThresholds(75, 80);
    ShowDistribution(c, &chart, 1, false, false); // no bins yet
    EXPECT_EQ(total->dataCount(), 0);

    Feed(c, {40, 60, 78, 90});
    ShowDistribution(c, &chart, 1, false, true);
    // Seven points: the zero point, the four values, and the thresholds 75 and 80.
    ASSERT_EQ(total->dataCount(), 7); // 0, 40, 60, 75, 78, 80, 90
    // With the last argument true the keys are mirrored (90 becomes -90) and kept in key order.
    // The first point is therefore the 90 bin, red because it lies above 80, and the last is 0,
    // green.
    EXPECT_DOUBLE_EQ(total->data()->at(0)->key, -90.0); // mirrored, in key order
    EXPECT_EQ(total->Colours().front(), QColor(255, 0, 0));
    EXPECT_EQ(total->Colours().back(), QColor(0, 128, 0));

    ShowDistribution(c, &chart, 1, false, false);
    chart.xAxis->setRange(0, 100);
    chart.yAxis->setRange(0, 100);
    chart.resize(400, 300);
    // An opaque fill lets the exact threshold colours appear as pixels, so the exact-match search
    // below can find them.
    total->SetFillAlpha(255);
    const QImage solid = chart.toPixmap(400, 300).toImage();
    // Scans every pixel for an exact RGB match.
    auto hasIn = [](const QImage& im, QRgb want) {
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                if (im.pixel(x, y) == want)
                    return true;
        return false;
    };
    EXPECT_TRUE(hasIn(solid, qRgb(0, 128, 0)));
    EXPECT_TRUE(hasIn(solid, qRgb(255, 255, 0)));
    EXPECT_TRUE(hasIn(solid, qRgb(255, 0, 0)));
}

} // namespace
