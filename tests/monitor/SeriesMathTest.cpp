#include "monitor/ProgramVersion.h"
#include "monitor/SeriesMath.h"
#include <gtest/gtest.h>

namespace {

TEST(RescaleTest, ScalesOnlyWhenScalesDiffer)
{
    EXPECT_DOUBLE_EQ(Rescale(1.0, 0.75, 100.0), 75.0);
    EXPECT_DOUBLE_EQ(Rescale(96.0, 144.0, 10.0), 15.0);
    EXPECT_DOUBLE_EQ(Rescale(2.0, 2.0, 7.0), 7.0);
    EXPECT_DOUBLE_EQ(Rescale(0.0, 2.0, 7.0), 7.0); // no division by a zero scale
}

TEST(InterpolateSeriesTest, Cases)
{
    const QList<QPointF> s = {{0, 0}, {10, 100}, {20, 50}, {30, 50}};
    struct {
        int First, Last;
        double X, Expected;
    } const cases[] = {
        {0, 3, 5, 50},
        {0, 3, 10, 100},  // exactly on a point: the next point is the one that exceeds
        {0, 3, 15, 75},
        {0, 3, 25, 50},
        {0, 3, 40, 50},   // past the end: the last segment
        {0, 3, -10, -100}, // before the start: index limited to 1
        {2, 3, 5, 125},   // search starts at first: segment 1-2 extended
        {0, 9, 15, 75},   // last beyond the series is limited
        {-1, 3, 5, 0},
        {0, -1, 5, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(InterpolateSeries(s, c.First, c.Last, c.X), c.Expected)
            << c.First << ".." << c.Last << " at " << c.X;
    EXPECT_DOUBLE_EQ(InterpolateSeries({{5, 1}, {5, 2}}, 0, 1, 5), 0.0); // same x
    EXPECT_DOUBLE_EQ(InterpolateSeries({{5, 1}}, 0, 0, 5), 0.0);
    EXPECT_DOUBLE_EQ(InterpolateSeries({}, 0, 0, 5), 0.0);
}

TEST(ProgramVersionTest, ShortAndFullForms)
{
    const QStringList parts = QStringLiteral(QM_VERSION).split('.');
    ASSERT_GE(parts.size(), 2);
    EXPECT_EQ(ProgramVersion(false), parts[0] + "." + parts[1]);
    const QString full = ProgramVersion(true);
    EXPECT_EQ(full.count('.'), 3);
    EXPECT_TRUE(full.startsWith(QStringLiteral(QM_VERSION)));
}

} // namespace
