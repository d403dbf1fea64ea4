#include "analysis/TFMCollector.h"
#include <gtest/gtest.h>

namespace {

constexpr double kDay = 86400000.0;
constexpr TDateTime kT0 = 45000.5; // an arbitrary noon

TDateTime At(double ms)
{
    return kT0 + ms / kDay;
}

// Feeds samples every stepMs on the device clock, arriving exactly then.
void Feed(TFMCollector& c, int count, int stepMs, double value = 1.0, qint64 fromMs = 0)
{
    for (int i = 0; i < count; ++i) {
        const qint64 t = fromMs + qint64(i) * stepMs;
        c.AddSample(t, TFMCollector::mmLarger, At(double(t)), value);
    }
}

TEST(TFMCollectorTest, StatisticsAreZeroUntilTheFirstSampleAndAfterReset)
{
    TFMCollector c;
    EXPECT_EQ(c.Minimum(), 0.0);
    EXPECT_EQ(c.Maximum(), 0.0);
    EXPECT_EQ(c.Mean(), 0.0);
    EXPECT_FALSE(c.ExtractWindow());

    c.AddSample(0, 0, At(0), -5.0); // a first negative value is a real minimum, not "unset"
    c.AddSample(100, 0, At(100), 7.0);
    c.AddSample(200, 0, At(200), 1.0);
    EXPECT_EQ(c.Minimum(), -5.0);
    EXPECT_EQ(c.Maximum(), 7.0);
    EXPECT_DOUBLE_EQ(c.Mean(), 1.0);

    c.SetDistributionEnabled(true);
    c.SetThresholds(75, 80);
    c.Reset();
    EXPECT_EQ(c.SampleCount(), 0);
    EXPECT_EQ(c.Minimum(), 0.0);
    EXPECT_EQ(c.Maximum(), 0.0);
    EXPECT_EQ(c.Mean(), 0.0);
    EXPECT_EQ(c.BaseTime(), 0.0);
    EXPECT_TRUE(c.Bins().empty());
    EXPECT_TRUE(c.DistributionEnabled());
    EXPECT_EQ(c.LowerThreshold(), 75.0);
    EXPECT_EQ(c.UpperThreshold(), 80.0);
}

TEST(TFMCollectorTest, CloseSamplesMergeButTheFirstTwoStaySeparate)
{
    TFMCollector c;
    c.AddSample(1000, TFMCollector::mmLarger, At(0), 5.0);
    c.AddSample(1010, TFMCollector::mmLarger, At(10), 3.0); // 10 ms apart: still kept
    ASSERT_EQ(c.SampleCount(), 2);

    c.AddSample(1060, TFMCollector::mmLarger, At(60), 9.0);   // 50 ms after the last: merged
    c.AddSample(1109, TFMCollector::mmLarger, At(109), 4.0);  // 99 ms: merged, smaller loses
    ASSERT_EQ(c.SampleCount(), 2);
    EXPECT_EQ(c.Sample(1).Value, 9.0);
    EXPECT_DOUBLE_EQ(c.Mean(), (5.0 + 3.0 + 9.0 + 4.0) / 4); // every value counts
    EXPECT_EQ(c.TotalCount(), 4);

    c.AddSample(1110, TFMCollector::mmLarger, At(110), 2.0);  // 100 ms: a new point
    EXPECT_EQ(c.SampleCount(), 3);

    TFMCollector mean;
    mean.AddSample(0, TFMCollector::mmMean, At(0), 1.0);
    mean.AddSample(100, TFMCollector::mmMean, At(100), 4.0);
    mean.AddSample(150, TFMCollector::mmMean, At(150), 8.0);
    EXPECT_EQ(mean.Sample(1).Value, 6.0);
}

TEST(TFMCollectorTest, TimeStampsFollowTheDeviceClockFromTheFirstArrival)
{
    TFMCollector c;
    c.AddSample(5000, 0, At(0), 1.0);
    c.AddSample(5100, 0, At(900), 1.0);  // arrived late: stamped by the device clock
    c.AddSample(5300, 0, At(1000), 1.0);
    EXPECT_DOUBLE_EQ(c.BaseTime(), At(0));
    EXPECT_NEAR((c.Sample(1).Time - kT0) * kDay, 100.0, 1e-3);
    EXPECT_NEAR((c.Sample(2).Time - kT0) * kDay, 300.0, 1e-3);
}

TEST(TFMCollectorTest, RestartedDeviceClockKeepsTheHistoryInOrder)
{
    TFMCollector c;
    Feed(c, 10, 100, 1.0, 500000);
    const TDateTime lastBefore = c.Sample(c.SampleCount() - 1).Time;
    // The uptime counter starts again from a small value; the arrival clock went on.
    c.AddSample(200, 0, At(560000), 2.0);
    c.AddSample(300, 0, At(560100), 3.0);
    ASSERT_EQ(c.SampleCount(), 12);
    EXPECT_NEAR((c.Sample(10).Time - kT0) * kDay, 560000.0, 1e-3);
    EXPECT_NEAR((c.Sample(11).Time - kT0) * kDay, 560100.0, 1e-3);
    EXPECT_EQ(c.Sample(11).Value, 3.0); // not merged into the old last point

    // An arrival clock behind the kept points still appends after them.
    c.AddSample(100, 0, At(0), 4.0);
    EXPECT_EQ(c.SampleCount(), 13);
    EXPECT_GT(c.Sample(12).Time, c.Sample(11).Time);
    EXPECT_GT(c.Sample(10).Time, lastBefore);
}

TEST(TFMCollectorTest, TrimsInBatchesAndKeepsTheWholeRetention)
{
    TFMCollector c;
    Feed(c, 3000, 100); // 300 s of samples, retention 180 s
    const TDateTime last = c.Sample(c.SampleCount() - 1).Time;
    const TDateTime edge = last - c.RetentionMs() / kDay;
    int older = 0;
    int inside = 0;
    for (int i = 0; i < c.SampleCount(); ++i)
        (c.Sample(i).Time < edge - 1e-12 ? older : inside)++;
    EXPECT_EQ(inside, 1801);  // every sample of the last 180 s
    // Old samples go in batches: some wait for the next one, never more than a batch.
    EXPECT_GT(older, 0);
    EXPECT_LE(older, TFMCollector::TrimBatch + 1);
    for (int i = 1; i < c.SampleCount(); ++i)
        ASSERT_LT(c.Sample(i - 1).Time, c.Sample(i).Time);

    // Fewer than a batch of old samples are left alone.
    TFMCollector short_;
    short_.SetRetentionMs(1000);
    Feed(short_, 100, 100);
    EXPECT_EQ(short_.SampleCount(), 100);
}

TEST(TFMCollectorTest, WindowCoversAtLeastTheSpanAndEntersFromTheLeft)
{
    TFMCollector one;
    one.AddSample(0, 0, At(0), 42.0);
    ASSERT_TRUE(one.ExtractWindow());
    EXPECT_DOUBLE_EQ(one.WindowStart(), At(0));
    EXPECT_NEAR((one.WindowEnd() - one.WindowStart()) * kDay, 60000.0, 1e-3);
    ASSERT_EQ(one.WindowValues().size(), 1);
    EXPECT_EQ(one.WindowValues()[0], 42.0);

    TFMCollector c;
    Feed(c, 1500, 100); // 0 .. 149.9 s
    ASSERT_TRUE(c.ExtractWindow());
    // Last sample before 89.9 s is at 89.8 s.
    EXPECT_NEAR((c.WindowStart() - kT0) * kDay, 89800.0, 1e-3);
    EXPECT_NEAR((c.WindowEnd() - kT0) * kDay, 149900.0, 1e-3);
    EXPECT_EQ(c.WindowTimes().size(), 602);
    EXPECT_EQ(c.WindowTimes().size(), c.WindowValues().size());
    EXPECT_DOUBLE_EQ(c.WindowTimes().front(), c.WindowStart());

    c.SetWindowSpanMs(180000); // longer than the history: from the first sample on
    ASSERT_TRUE(c.ExtractWindow());
    EXPECT_EQ(c.WindowTimes().size(), c.SampleCount());
    EXPECT_NEAR((c.WindowEnd() - c.WindowStart()) * kDay, 180000.0, 1e-3);
}

TEST(TFMCollectorTest, LastSampleBefore)
{
    TFMCollector c;
    EXPECT_FALSE(c.LastSampleBefore(At(0)));
    Feed(c, 5, 100); // 0, 100, 200, 300, 400 ms
    EXPECT_EQ(c.LastSampleBefore(At(250)), 2);
    EXPECT_EQ(c.LastSampleBefore(At(300)), 2);  // a sample at exactly x is not older
    EXPECT_EQ(c.LastSampleBefore(At(0)), 0);    // ...except the first one
    EXPECT_FALSE(c.LastSampleBefore(At(-1)));   // every sample is later
    EXPECT_FALSE(c.LastSampleBefore(At(400)));  // none later than x
}

TEST(TFMCollectorTest, DistributionCountsSharesAtOrAboveEachValue)
{
    TFMCollector c;
    c.SetDistributionEnabled(true);
    c.SetThresholds(75, 80);
    const double values[] = {10, 20, 20.004, 30};
    qint64 t = 0;
    for (double v : values) {
        t += 100;
        c.AddSample(t, 0, At(double(t)), v);
    }

    struct Expect {
        double Value;
        int Count;
        double Percent;
    } const expected[] = {{0, 0, 100}, {10, 1, 100}, {20, 2, 75}, {30, 1, 25}, {75, 0, 0}, {80, 0, 0}};
    const auto& bins = c.Bins();
    ASSERT_EQ(bins.size(), std::size(expected));
    for (size_t i = 0; i < bins.size(); ++i) {
        EXPECT_DOUBLE_EQ(bins[i].Value, expected[i].Value) << i;
        EXPECT_EQ(bins[i].Count, expected[i].Count) << i;
        EXPECT_DOUBLE_EQ(bins[i].Percentage, expected[i].Percent) << i;
    }
    EXPECT_DOUBLE_EQ(c.DistributionAt(20), 75.0);
    EXPECT_DOUBLE_EQ(c.DistributionAt(75), 0.0);

    t += 100;
    c.AddSample(t, 0, At(double(t)), 77.0);
    EXPECT_DOUBLE_EQ(c.DistributionAt(75), 20.0);

    // A changed threshold gets its own point at once.
    c.SetThresholds(70, 80);
    EXPECT_DOUBLE_EQ(c.DistributionAt(70), 20.0);

    const TDistributionPoints neg = c.Distribution(true);
    ASSERT_EQ(neg.X.size(), qsizetype(c.Bins().size()));
    EXPECT_EQ(neg.X[1], -10.0);
    EXPECT_EQ(neg.Y[1], 100.0);
}

TEST(TFMCollectorTest, DisabledDistributionKeepsOnlyTheThresholdPoints)
{
    TFMCollector c;
    c.SetThresholds(0, 50); // the lower threshold coincides with the zero point
    Feed(c, 3, 100, 12.0);
    const auto& bins = c.Bins();
    ASSERT_EQ(bins.size(), 2u);
    EXPECT_EQ(bins[0].Value, 0.0);
    EXPECT_EQ(bins[1].Value, 50.0);
    EXPECT_EQ(bins[0].Count + bins[1].Count, 0);
}

TEST(TFMCollectorTest, BinColoursAgainstTheThresholds)
{
    using C = TDevColour;
    struct {
        double Value, Lower, Upper;
        bool Negative;
        C Expected;
    } const cases[] = {
        {75.0, 75, 80, false, C::Green},  {75.0, 75, 80, true, C::Yellow},
        {74.99, 75, 80, true, C::Green},  {80.0, 75, 80, false, C::Yellow},
        {80.0, 75, 80, true, C::Red},     {80.01, 75, 80, false, C::Red},
        {75.0, 75, 75, false, C::Green},  {75.0, 75, 75, true, C::Green},
        {75.01, 75, 75, true, C::Red},
    };
    for (const auto& k : cases)
        EXPECT_EQ(TFMCollector::BinColour(k.Value, k.Lower, k.Upper, k.Negative), k.Expected)
            << k.Value << " in " << k.Lower << ".." << k.Upper << (k.Negative ? " neg" : " pos");

    // 75.004 falls into the 75.00 bin, which is that threshold's point.
    TFMCollector c;
    c.SetDistributionEnabled(true);
    c.SetThresholds(75, 80);
    c.AddSample(0, 0, At(0), 75.004);
    const TDistributionPoints pos = c.Distribution(false);
    const TDistributionPoints neg = c.Distribution(true);
    ASSERT_EQ(pos.X.size(), 3);
    EXPECT_EQ(pos.X[1], 75.0);
    EXPECT_EQ(pos.Y[1], 100.0);
    EXPECT_EQ(pos.Colours[1], C::Green);
    EXPECT_EQ(neg.Colours[1], C::Yellow);
}

} // namespace
