/*
 * Tests the band analyzer on hand-made spectra: points go in with AddPoint, and the tests then
 * check the peak search against a reference level, smoothing with SmoothBand, zoom, scroll and pan
 * of the frequency axis, the marker level and tuning by double click. A peak search only runs when
 * FindPeaks is called after SetReferenceLevel, and some tests rely on that order. Levels are plain
 * integers here, so the numbers in each case can be traced by hand.
 */
#include "analysis/TBandAnalyzer.h"
#include <gtest/gtest.h>

namespace {

// A spectrum of the given levels on a 5 kHz raster from 87 MHz.
TBandAnalyzer WithLevels(const std::vector<int>& levels, int stepKHz = 5)
{
    // Point i lies at 87000 + i * stepKHz; with the default 5 kHz, levels {1, 8, 1, 6, 1} cover
    // 87000 to 87020, and index 3 is 87015.
    TBandAnalyzer a;
    for (size_t i = 0; i < levels.size(); ++i)
        a.AddPoint(87000 + int(i) * stepKHz, levels[i]);
    return a;
}

// Only visible peaks are collected, because peaks under a raised reference stay in the list but
// are marked invisible.
std::vector<int> VisiblePeakIndexes(const TBandAnalyzer& a)
{
    std::vector<int> out;
    for (const TBandPeak& p : a.Peaks())
        if (p.Visible)
            out.push_back(p.Index);
    return out;
}

struct PeakCase {
    const char* name;
    std::vector<int> levels;
    int reference;
    std::vector<int> peaks; // point indexes
};

TEST(TBandAnalyzerTest, OnePeakPerRunAtOrAboveTheReference)
{
    // A run is a stretch of consecutive points at or above the reference, and it gives one peak at
    // its first highest point. With reference 0 every point is in one run, so of the two 9s only
    // index 1 counts.
    const PeakCase cases[] = {
        {"first of equal highest", {5, 7, 7, 3}, 6, {1}},
        {"run reaching the last point", {1, 2, 8, 9}, 5, {3}},
        {"reference 0: global maximum only", {3, 9, 4, 9, 2}, 0, {1}},
        {"two runs", {1, 8, 1, 1, 6, 7, 1}, 5, {1, 5}},
        {"run from the first point", {9, 8, 1, 7}, 5, {0, 3}},
        {"level equal to the reference counts", {1, 5, 1}, 5, {1}},
        {"nothing above", {1, 2, 3}, 5, {}},
        {"single point above", {7}, 5, {0}},
        {"empty", {}, 5, {}},
    };
    for (const PeakCase& c : cases) {
        TBandAnalyzer a = WithLevels(c.levels);
        a.SetReferenceLevel(c.reference);
        a.FindPeaks();
        EXPECT_EQ(VisiblePeakIndexes(a), c.peaks) << c.name;
    }
}

TEST(TBandAnalyzerTest, PeaksKeepTheirRecordAcrossSearchesAndAreForgottenBySmoothing)
{
    // With reference 5 there are two runs, the 8 at index 1 and the 6 at index 3, and the second
    // lies at 87000 + 3 * 5 = 87015.
    TBandAnalyzer a = WithLevels({1, 8, 1, 6, 1});
    a.SetReferenceLevel(5);
    a.FindPeaks();
    ASSERT_EQ(a.Peaks().size(), 2u);
    EXPECT_EQ(a.Peaks()[1].FrequencyKHz, 87015);
    EXPECT_EQ(a.Peaks()[1].Level, 6);

    a.SetReferenceLevel(7); // the lower peak goes invisible but stays listed
    a.FindPeaks();
    ASSERT_EQ(a.Peaks().size(), 2u);
    EXPECT_EQ(VisiblePeakIndexes(a), std::vector<int>{1});

    // The peak list does not survive a SetSmooth call, so FindPeaks has to run again after the
    // smoothing setting is changed.
    a.SetSmooth(false);
    EXPECT_TRUE(a.Peaks().empty());
}

TEST(TBandAnalyzerTest, SmoothingKeepsLinesAndEndsAndSpreadsSpikes)
{
    // Input points lie 10 kHz apart from 87000, so the output raster of 2.5 kHz is a quarter step.
    const auto points = [](std::vector<double> levels) {
        std::vector<TBandPoint> p;
        for (size_t i = 0; i < levels.size(); ++i)
            p.push_back({87000.0 + 10.0 * double(i), levels[i]});
        return p;
    };
    struct Case {
        const char* name;
        std::vector<double> levels;
    };
    const Case lines[] = {{"constant", {40, 40, 40, 40}}, {"rising line", {10, 20, 30, 40, 50}}};
    for (const Case& c : lines) {
        const auto s = SmoothBand(points(c.levels));
        // Smoothing puts three points between each pair, so n points give (n - 1) * 4 + 1; 5
        // points give 17. Constant levels and straight lines come back exactly on that line.
        ASSERT_EQ(s.size(), (c.levels.size() - 1) * 4 + 1) << c.name;
        for (size_t i = 0; i < s.size(); ++i) {
            EXPECT_NEAR(s[i].FrequencyKHz, 87000.0 + 2.5 * double(i), 1e-9) << c.name;
            EXPECT_NEAR(s[i].Level, c.levels[0] + (c.levels[1] - c.levels[0]) * double(i) / 4, 1e-9) << c.name;
        }
    }

    // The spike at input index 3 lands at output index 12 (3 * 4), and its 90 drops to 60, which
    // is also the highest level anywhere in the result.
    const auto spike = SmoothBand(points({0, 0, 0, 90, 0, 0, 0}));
    EXPECT_NEAR(spike[12].Level, 60, 1e-9);     // a spike keeps two thirds of its height
    EXPECT_NEAR(spike.front().Level, 0, 1e-9);  // ends stay put
    EXPECT_NEAR(spike.back().FrequencyKHz, 87060, 1e-9);
    double highest = 0;
    for (const TBandPoint& p : spike)
        highest = std::max(highest, p.Level);
    EXPECT_NEAR(highest, 60, 1e-9);

    // With fewer than three points the count does not change: 0, 1 and 2 points come back as 0, 1
    // and 2.
    for (size_t n : {0u, 1u, 2u})
        EXPECT_EQ(SmoothBand(points(std::vector<double>(n, 7))).size(), n);
}

TEST(TBandAnalyzerTest, SmoothSwitchRebuildsTheDisplayedSeriesFromTheRawPoints)
{
    // The displayed series is the smoothed one (5 raw points give 17), while PointCount still
    // counts the 5 raw points.
    TBandAnalyzer a = WithLevels({0, 0, 90, 0, 0});
    a.SetSmooth(true);
    EXPECT_EQ(a.Displayed().size(), 17u);
    EXPECT_EQ(a.PointCount(), 5);
    a.SetSmooth(false);
    ASSERT_EQ(a.Displayed().size(), 5u);
    EXPECT_EQ(a.Displayed()[2].Level, 90);
}

struct ZoomCase {
    const char* name;
    int mode;
    double marker;
    int zoom;
    TAxisRange view;
};

TEST(TBandAnalyzerTest, ZoomNarrowsTheAxisAroundTheCentreOrTheMarkerInsideTheRange)
{
    // The view width is (200 / zoom - 1) times the 21000 kHz band. Zoom 180 gives 21000 / 9, about
    // 2333 kHz; zoom 110 gives about 17182 kHz; zoom 150 gives 7000 kHz, which is the ±3500 around
    // the marker. The centre of 87000 to 108000 is 97500.
    const double w180 = 21000.0 / 9, w110 = (200.0 / 110 - 1) * 21000;
    const ZoomCase cases[] = {
        {"centre 180: one ninth", TBandAnalyzer::zmFromCenter, 0, 180, {97500 - w180 / 2, 97500 + w180 / 2}},
        {"centre 110: 0.818 of the range", TBandAnalyzer::zmFromCenter, 0, 110, {97500 - w110 / 2, 97500 + w110 / 2}},
        {"marker 150", TBandAnalyzer::zmFromMarker, 95000, 150, {95000 - 3500, 95000 + 3500}},
        {"marker at the low edge", TBandAnalyzer::zmFromMarker, 87000, 180, {87000, 87000 + w180}},
        {"marker at the high edge", TBandAnalyzer::zmFromMarker, 108000, 180, {108000 - w180, 108000}},
    };
    for (const ZoomCase& c : cases) {
        TBandAnalyzer a = WithLevels({1, 2, 3});
        a.SetZoomMode(c.mode);
        a.SetMarker(c.marker);
        ASSERT_TRUE(a.SetZoom(c.zoom)) << c.name;
        // A window that would cross a band edge is moved inside it at full width, as in the two
        // edge cases.
        EXPECT_NEAR(a.View().Min, c.view.Min, 1e-6) << c.name;
        EXPECT_NEAR(a.View().Max, c.view.Max, 1e-6) << c.name;
        EXPECT_TRUE(a.ScrollBarVisible()) << c.name;
        // The scroll position is the view's low edge rounded to a whole kHz.
        EXPECT_EQ(a.ScrollPosition(), int(c.view.Min + 0.5)) << c.name;
    }
}

TEST(TBandAnalyzerTest, ZoomIgnoresValuesOutsideTheStepsTheSameValueAndAnEmptySpectrum)
{
    TBandAnalyzer empty;
    EXPECT_FALSE(empty.SetZoom(150));
    EXPECT_EQ(empty.Zoom(), 100);

    TBandAnalyzer a = WithLevels({1, 2});
    // The values 90, 190 and -5 lie outside 100 to 180, and 100 is refused because it is already
    // the zoom. A refused value leaves the zoom as it was.
    for (int z : {90, 190, 100, -5})
        EXPECT_FALSE(a.SetZoom(z)) << z;
    ASSERT_TRUE(a.SetZoom(120));
    EXPECT_FALSE(a.SetZoom(120));
    ASSERT_TRUE(a.SetZoom(100));
    EXPECT_FALSE(a.ScrollBarVisible());
    EXPECT_EQ(a.View(), (TAxisRange{87000, 108000}));

    a.SetZoom(150);
    // Clear puts the zoom back to 100 and the view back to the full range, ready for a new scan.
    a.Clear(); // a new scan starts at 1:1
    EXPECT_EQ(a.Zoom(), 100);
    EXPECT_EQ(a.View(), (TAxisRange{87000, 108000}));
}

TEST(TBandAnalyzerTest, ScrollingAndPanningStayInsideTheRangeWithTheSameWidth)
{
    // The two points only reach 87005, yet the full range is 87000 to 108000: the axis follows the
    // start and stop frequencies, not the points.
    TBandAnalyzer a = WithLevels({1, 2});
    a.SetZoom(180);
    const double w = a.View().Width();
    // ScrollMax is the stop frequency minus the view width, rounded, so a scroll to it puts the
    // view's high edge at 108000.
    EXPECT_EQ(a.ScrollMax(), int(std::lround(108000 - w)));

    a.ScrollTo(90000);
    EXPECT_DOUBLE_EQ(a.View().Min, 90000);
    EXPECT_DOUBLE_EQ(a.View().Width(), w);
    a.ScrollTo(107500); // would pass the stop frequency: ends there instead
    EXPECT_DOUBLE_EQ(a.View().Max, 108000);
    EXPECT_DOUBLE_EQ(a.View().Width(), w);
    a.ScrollTo(10);
    EXPECT_DOUBLE_EQ(a.View().Min, 87000);

    // PanTo refuses windows that reach past either edge, as well as empty or inverted ones, and a
    // refused window leaves the view where it was.
    EXPECT_FALSE(a.PanTo({86990, 86990 + w}));
    EXPECT_FALSE(a.PanTo({108000 - w + 1, 108001}));
    EXPECT_FALSE(a.PanTo({95000, 95000})); // empty
    EXPECT_FALSE(a.PanTo({95000, 94000})); // inverted
    EXPECT_DOUBLE_EQ(a.View().Min, 87000);
    EXPECT_TRUE(a.PanTo({95000, 95000 + w}));
    EXPECT_EQ(a.ScrollPosition(), 95000);
}

TEST(TBandAnalyzerTest, NarrowScanRangesStillGiveAnAxisOfSomeWidthInsideTheBand)
{
    // A range narrower than 100 kHz is widened to 100 kHz: around its centre when it is inside the
    // band, pushed inward at 87 MHz and at 108 MHz. A real range such as 90000 to 95000 stays as
    // it is.
    const struct {
        int start, stop;
        TAxisRange full;
    } cases[] = {
        {98000, 98000, {97950, 98050}},
        {87000, 87000, {87000, 87100}},
        {108000, 108000, {107900, 108000}},
        {90000, 95000, {90000, 95000}},
    };
    for (const auto& c : cases) {
        TBandAnalyzer a;
        a.SetStartFrequency(c.start);
        a.SetStopFrequency(c.stop);
        a.AddPoint(c.start, 100);
        EXPECT_EQ(a.FullRange(), c.full) << c.start;
        EXPECT_EQ(a.View(), c.full) << c.start;
        a.SetZoom(180);
        EXPECT_GT(a.View().Width(), 0) << c.start;
        EXPECT_GE(a.View().Min, c.full.Min) << c.start;
        EXPECT_LE(a.View().Max, c.full.Max) << c.start;
    }
}

TEST(TBandAnalyzerTest, MarkerLevelInterpolatesBetweenTheVisibleNeighbours)
{
    // The marker level is interpolated in a straight line: 87050 is halfway between 1000 and 3000,
    // which gives 2000. A marker on the last point gets that point's level, and one outside the
    // points gives false.
    TBandAnalyzer a = WithLevels({1000, 3000, 2000}, 100); // 87000, 87100, 87200
    double level = 0;
    a.SetMarker(87050);
    ASSERT_TRUE(a.MarkerLevel(&level));
    EXPECT_DOUBLE_EQ(level, 2000);
    a.SetMarker(87200);
    ASSERT_TRUE(a.MarkerLevel(&level));
    EXPECT_DOUBLE_EQ(level, 2000);
    a.SetMarker(87250); // past the last point
    EXPECT_FALSE(a.MarkerLevel(&level));
    a.SetMarker(86000);
    EXPECT_FALSE(a.MarkerLevel(&level));
}

TEST(TBandAnalyzerTest, DoubleClickTunesToTheNearestVisiblePeakOnly)
{
    // Before any FindPeaks no peak is visible, so DoubleClick returns -1 and the tuned frequency
    // stays as it was.
    TBandAnalyzer a = WithLevels({0, 9, 0, 0, 0, 9, 0}, 100); // peaks at 87100 and 87500
    a.SetTunedFrequency(98000);
    a.SetReferenceLevel(5);
    EXPECT_EQ(a.DoubleClick(87200), -1); // no peak search yet: nothing visible
    EXPECT_EQ(a.TunedFrequency(), 98000);

    a.FindPeaks();
    // 98000 is inside the scan range, and its nearest peak is the one at 87500, index 1.
    EXPECT_EQ(a.ActivePeak(), 1); // 98 MHz lies in the range: the nearest peak is active
    // 87300 is 200 kHz from both peaks, and the tie goes to the lower index.
    EXPECT_EQ(a.DoubleClick(87300), 87100); // equal distances: the first peak wins
    EXPECT_EQ(a.TunedFrequency(), 87100);
    EXPECT_EQ(a.ActivePeak(), 0);
    EXPECT_EQ(a.DoubleClick(87420), 87500);

    // With the start at 90000 the tuned 87100 falls outside start to stop, so no peak is active.
    a.SetStartFrequency(90000); // tuned frequency outside start-stop: no active peak
    EXPECT_EQ(a.ActivePeak(), -1);
}

} // namespace
