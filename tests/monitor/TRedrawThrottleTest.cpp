/*
 * Drives TRedrawThrottle with a fake clock that has a steady millisecond counter and a wall time
 * counted in days. NoteArrival smooths each packet's delay into LatencyMs, and RedrawDue and Plan
 * space redraws by (span + 1) × latency on the steady clock. Buffering runs for three seconds
 * after Reset or creation, and a freeze request takes hold only at the next BeginBatch.
 */
#include "monitor/TRedrawThrottle.h"
#include "support/FakeClock.h"
#include <gtest/gtest.h>

namespace {

using qmtest::TFakeClock;
// Milliseconds per day, to turn delays into the wall clock's day units.
constexpr double kDay = TFakeClock::MsPerDay;

class TRedrawThrottleTest : public ::testing::Test {
protected:
    // A packet that waited delayMs before being handled now.
    void Arrive(double delayMs) { throttle.NoteArrival(clock.wall - delayMs / kDay); }

    TFakeClock clock;
    // Declared after clock, so the clock already exists when the throttle is built from it.
    TRedrawThrottle throttle{clock};
};

TEST_F(TRedrawThrottleTest, LatencyIsASmoothedWholeMillisecondDelay)
{
    EXPECT_EQ(throttle.LatencyMs(), 0.0);
    Arrive(2000.7); // whole milliseconds only
    // Starting from 0, each arrival moves the latency 5% of the way to the new delay: 2000 × 0.05
    // = 100, then 100 × 0.95 = 95.
    EXPECT_DOUBLE_EQ(throttle.LatencyMs(), 100.0);
    Arrive(0);
    EXPECT_DOUBLE_EQ(throttle.LatencyMs(), 95.0);
    Arrive(-3600000); // stamped "in the future": the wall clock went back an hour
    // A negative delay counts as 0: 95 × 0.95 = 90.25.
    EXPECT_DOUBLE_EQ(throttle.LatencyMs(), 90.25);
}

TEST_F(TRedrawThrottleTest, RedrawsAreSpacedBySpanPlusOneTimesTheLatency)
{
    Arrive(2000); // LatencyMs 100
    EXPECT_TRUE(throttle.RedrawDue(1, true)); // the first packet always redraws
    // With latency 100 and span 1 the limit is 200 ms and must be exceeded: 100 and 200 ms after
    // the first redraw are refused, 201 passes.
    for (int step : {100, 100}) { // 200 ms is not more than (1 + 1) x 100
        clock.Advance(step);
        EXPECT_FALSE(throttle.RedrawDue(1, true)) << clock.steady;
    }
    clock.Advance(1);
    EXPECT_TRUE(throttle.RedrawDue(1, true));

    // 301 ms after the last redraw is under span 3's limit of 4 × 100; 401 ms is over it.
    clock.Advance(301);
    EXPECT_FALSE(throttle.RedrawDue(3, true)); // span 3: limit 400
    clock.Advance(100);
    EXPECT_TRUE(throttle.RedrawDue(3, true));
}

TEST_F(TRedrawThrottleTest, LimitRoundsHalvesToEven)
{
    Arrive(10); // LatencyMs 0.5: span 2 gives 1.5, rounded to 2
    EXPECT_TRUE(throttle.RedrawDue(2, true));
    // 2 ms does not exceed the rounded limit of 2; 3 ms does.
    clock.Advance(2);
    EXPECT_FALSE(throttle.RedrawDue(2, true));
    clock.Advance(1);
    EXPECT_TRUE(throttle.RedrawDue(2, true));
    // span 4 gives 2.5, rounded down to 2: 3 ms are enough
    clock.Advance(3);
    EXPECT_TRUE(throttle.RedrawDue(4, true));
}

TEST_F(TRedrawThrottleTest, HiddenWindowsNeverRedrawAndKeepTheirSpacing)
{
    EXPECT_TRUE(throttle.RedrawDue(1, true));
    clock.Advance(10000);
    // While hidden the throttle refuses even after 10 s, and the hidden plan asks for no drawing
    // at all.
    EXPECT_FALSE(throttle.RedrawDue(1, false));
    const TRedrawPlan hidden = throttle.Plan(1, false, TLivePage::Main);
    EXPECT_FALSE(hidden.Redraw || hidden.RefillCharts || hidden.MainMeters || hidden.RepaintDistribution);
    EXPECT_TRUE(throttle.RedrawDue(1, true)); // shown again: at once
}

TEST_F(TRedrawThrottleTest, PlanFollowsTheVisiblePageAndTheFreeze)
{
    struct {
        TLivePage Page;
        bool Frozen;
        TRedrawPlan Expected;
    } const cases[] = {
        {TLivePage::Main, false, {true, true, false, true, false}},
        {TLivePage::Rds, false, {true, true, false, false, true}},
        {TLivePage::Other, false, {true, true, false, false, false}},
        {TLivePage::Main, true, {true, false, true, true, false}},
    };
    // Each case uses a new throttle, so its first plan is a redraw; freezing needs RequestFreeze
    // followed by BeginBatch.
    for (const auto& c : cases) {
        TRedrawThrottle t(clock);
        if (c.Frozen) {
            t.RequestFreeze();
            t.BeginBatch();
        }
        const TRedrawPlan p = t.Plan(1, true, c.Page);
        EXPECT_EQ(p.Redraw, c.Expected.Redraw);
        EXPECT_EQ(p.RefillCharts, c.Expected.RefillCharts);
        EXPECT_EQ(p.RepaintDistribution, c.Expected.RepaintDistribution);
        EXPECT_EQ(p.MainMeters, c.Expected.MainMeters);
        EXPECT_EQ(p.RdsPage, c.Expected.RdsPage);
    }
    // Between redraws the RDS page is still served on every packet; the Main meters are not.
    const TRedrawPlan skipped = throttle.Plan(1, true, TLivePage::Rds);
    EXPECT_TRUE(skipped.Redraw);
    // Raising the latency to 100 without moving the clock makes the next redraw not yet due.
    Arrive(2000);
    const TRedrawPlan next = throttle.Plan(1, true, TLivePage::Rds);
    EXPECT_FALSE(next.Redraw);
    EXPECT_TRUE(next.RdsPage);
    EXPECT_FALSE(throttle.Plan(1, true, TLivePage::Main).MainMeters);
}

TEST_F(TRedrawThrottleTest, BufferingLastsThreeSecondsWithABlinkingBanner)
{
    throttle.Reset();
    struct {
        qint64 At;
        bool Buffering, Blink;
    } const steps[] = {{0, true, true},    {499, true, true},   {500, true, false},
                       {999, true, false}, {1000, true, true},  {2999, true, false},
                       {3000, false, true}, {3500, false, false}};
    // Steady time is set from a fixed start: the banner is on for 500 ms, then off for 500 ms, and
    // buffering ends at 3000 ms.
    const qint64 start = clock.steady;
    for (const auto& s : steps) {
        clock.steady = start + s.At;
        EXPECT_EQ(throttle.IsBuffering(), s.Buffering) << s.At;
        EXPECT_EQ(throttle.BlinkOn(), s.Blink) << s.At;
    }
    // Reset starts buffering again.
    throttle.Reset();
    EXPECT_TRUE(throttle.IsBuffering());
}

TEST_F(TRedrawThrottleTest, WallClockStepsDoNotStretchBufferingOrSpacing)
{
    throttle.Reset();
    EXPECT_TRUE(throttle.RedrawDue(1, true));
    clock.wall -= 3600000 / kDay; // daylight saving ends: local time falls back an hour
    clock.Advance(3000);
    // Buffering and spacing go by the steady clock, so 3000 steady ms end buffering whatever the
    // wall time did.
    EXPECT_FALSE(throttle.IsBuffering());
    EXPECT_TRUE(throttle.RedrawDue(1, true));
}

TEST_F(TRedrawThrottleTest, BuildsUpBufferingFromCreation)
{
    EXPECT_TRUE(throttle.IsBuffering()); // created = reset
    clock.Advance(3000);
    EXPECT_FALSE(throttle.IsBuffering());
}

TEST_F(TRedrawThrottleTest, FreezeTakesEffectWithTheNextBatch)
{
    // With no freeze pending, BeginBatch returns false.
    EXPECT_FALSE(throttle.BeginBatch());
    throttle.RequestFreeze();
    EXPECT_TRUE(throttle.FreezeRequested());
    EXPECT_FALSE(throttle.Frozen());
    EXPECT_TRUE(throttle.BeginBatch()); // refill once, then stand still
    EXPECT_TRUE(throttle.Frozen());
    EXPECT_FALSE(throttle.FreezeRequested());
    // Only the batch that applies the freeze returns true.
    EXPECT_FALSE(throttle.BeginBatch());
    throttle.Unfreeze();
    EXPECT_FALSE(throttle.Frozen());

    throttle.RequestFreeze(); // unfrozen again before any batch came
    throttle.Unfreeze();
    // Unfreeze also drops a pending request, so the next batch applies nothing.
    EXPECT_FALSE(throttle.BeginBatch());
    EXPECT_FALSE(throttle.Frozen());
}

} // namespace
