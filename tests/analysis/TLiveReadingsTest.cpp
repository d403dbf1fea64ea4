// The live readings of a device window with a fake clock: buffering after a reset, feeding the
// collectors, span and thresholds, and the group indicators.
#include "analysis/TLiveReadings.h"
#include "support/FakeClock.h"
#include <gtest/gtest.h>

namespace {

using qmtest::TFakeClock;

TMeasurement Packet(uint32_t uptime, double mpx)
{
    TMeasurement m;
    m.Uptime = uptime;
    m.FrequencyKHz = 98500;
    for (int c = 0; c < MeasChannelCount; ++c)
        m.Values[size_t(c)] = mpx + c;
    return m;
}

class TLiveReadingsTest : public ::testing::Test {
protected:
    // One packet a tenth of a second, handled at once.
    bool Tick(double mpx)
    {
        clock.Advance(100);
        uptime += 10;
        return readings.Feed(Packet(uptime, mpx), clock.wall);
    }
    TFakeClock clock{5000};
    TLiveReadings readings{clock};
    uint32_t uptime = 1000;
};

TEST_F(TLiveReadingsTest, NothingIsCollectedWhileBuffering)
{
    // The buffering period starts with the readings.
    for (int i = 0; i < 29; ++i)
        EXPECT_FALSE(Tick(70)) << i;
    EXPECT_EQ(readings.Collector(mcMpx).SampleCount(), 0);
    EXPECT_EQ(readings.Stats(mcMpx).Maximum, 0.0);
    EXPECT_TRUE(Tick(70)); // 3000 ms after the reset
    EXPECT_TRUE(Tick(80));
    EXPECT_EQ(readings.Collector(mcRds).SampleCount(), 2);
    const TChannelStats s = readings.Stats(mcMpxPositive);
    EXPECT_DOUBLE_EQ(s.Minimum, 71);
    EXPECT_DOUBLE_EQ(s.Maximum, 81);
    EXPECT_DOUBLE_EQ(s.Mean, 76);

    // A reset forgets everything and buffers again.
    readings.Reset();
    EXPECT_EQ(readings.Collector(mcMpx).SampleCount(), 0);
    EXPECT_FALSE(Tick(70));
    EXPECT_TRUE(readings.Throttle().IsBuffering());
}

TEST_F(TLiveReadingsTest, DeviationCollectorsKeepDistributionsAndThresholds)
{
    readings.SetDeviationThresholds(75, 80);
    for (TMeasChannel c : {mcMpx, mcMpxPositive, mcMpxNegative})
        EXPECT_TRUE(readings.Collector(c).DistributionEnabled()) << c;
    for (TMeasChannel c : {mcMpxMean, mcLeft, mcRf, mcRds})
        EXPECT_FALSE(readings.Collector(c).DistributionEnabled()) << c;
    for (TMeasChannel c : {mcMpx, mcMpxPositive, mcMpxNegative, mcMpxMean, mcMpxMinimum})
        EXPECT_EQ(readings.Collector(c).UpperThreshold(), 80) << c;
    EXPECT_EQ(readings.Collector(mcPilot).UpperThreshold(), 0);
}

TEST_F(TLiveReadingsTest, WindowSpanIsBoundByTheHistory)
{
    EXPECT_EQ(readings.MaxWindowSpan(), 3); // 180 s kept
    readings.SetWindowSpan(2);
    EXPECT_EQ(readings.Collector(mcMultipath).WindowSpanMs(), 120000);
    readings.SetWindowSpan(9);
    EXPECT_EQ(readings.WindowSpan(), 3);
    readings.SetWindowSpan(0);
    EXPECT_EQ(readings.Collector(mcMpx).WindowSpanMs(), 60000);
}

TEST_F(TLiveReadingsTest, MeasureTimeRunsFromTheFirstSample)
{
    clock.Advance(3000);
    EXPECT_EQ(readings.MeasureTimeMs(), 0);
    Tick(70);
    clock.Advance(4900);
    EXPECT_EQ(readings.MeasureTimeMs(), 4900);
}

TEST_F(TLiveReadingsTest, GroupIndicatorsHoldHalfASecond)
{
    TMeasurement m = Packet(1, 70);
    m.HasGroups = true;
    m.GroupsA = 0x0005; // 0A and 2A
    m.GroupsB = 0x8000; // 15B
    EXPECT_TRUE(readings.UpdateGroups(m));
    EXPECT_EQ(readings.Groups().LitMask(false), 0x0005);
    EXPECT_EQ(readings.Groups().LitMask(true), 0x8000);
    m.GroupsA = 0x0001;
    m.GroupsB = 0;
    clock.Advance(400);
    EXPECT_FALSE(readings.UpdateGroups(m)); // still held
    clock.Advance(200);
    EXPECT_TRUE(readings.UpdateGroups(m));
    EXPECT_EQ(readings.Groups().LitMask(false), 0x0001);
    EXPECT_EQ(readings.Groups().LitMask(true), 0);
    // A 60-byte packet carries no groups and leaves them alone.
    m.HasGroups = false;
    m.GroupsA = 0;
    clock.Advance(1000);
    EXPECT_FALSE(readings.UpdateGroups(m));
    readings.Reset();
    EXPECT_EQ(readings.Groups().LitMask(false), 0);
}

} // namespace
