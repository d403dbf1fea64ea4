/*
 * Tests the band-scan path: MakeScanRequest puts a range in order, snaps it and builds the start
 * packet, and TBandScan.Feed checks each scan-data reply against the request before adding its
 * points to the analyzer. A reply is added only when its first frequency is the next one expected;
 * anything else is dropped with a reason and the scan goes on. The scan ends at the stop frequency
 * or at the band's top, and after it ends, or after End, every reply is dropped.
 */
#include "analysis/TBandScan.h"
#include "link/PacketCommands.h"
#include "link/PacketMeasurement.h"
#include <gtest/gtest.h>

namespace {

// The reply's first frequency comes first, then one level per point at the request's step.
QByteArray Reply(int firstKHz, std::vector<uint16_t> levels)
{
    return TScanDataPacket{firstKHz, std::move(levels)}.Build();
}

TEST(TBandScanTest, RequestSnapsLimitsAndOrdersTheRange)
{
    // Step positions 1, 2 and 3 give 5, 10 and 15 kHz, while 0 and 4 give 5. The start is lowered
    // to the 50 kHz raster, so 88.03 becomes 88000, and both 95.0749 and 95.0751 become 95050.
    const struct {
        double from, to;
        int step;
        int start, stop, stepKHz;
    } cases[] = {
        {108.00, 87.00, 1, 87000, 108000, 5},  // swapped
        {88.03, 90.00, 2, 88000, 90000, 10},   // lowered to the 50 kHz raster
        {86.00, 120.00, 3, 87000, 108000, 15}, // limited to the band
        {98.10, 98.10, 0, 98100, 98100, 5},    // an unknown step position counts as 1
        {95.0749, 95.0751, 4, 95050, 95050, 5},
    };
    for (const auto& c : cases) {
        const TScanRequest r = MakeScanRequest(c.from, c.to, c.step);
        EXPECT_EQ(r.StartKHz, c.start) << c.from;
        EXPECT_EQ(r.StopKHz, c.stop) << c.from;
        EXPECT_EQ(r.StepKHz, c.stepKHz) << c.from;
        const auto sent = TStartScanPacket::Parse(r.Packet);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->StartKHz, c.start);
        EXPECT_EQ(sent->StopKHz, c.stop);
        EXPECT_EQ(sent->StepKHz, c.stepKHz);
    }
    EXPECT_EQ(MakeScanRequest(87, 108, 1).Title, QStringLiteral("Scan Range: 87.00 - 108.00 MHz, Scan Step: 5 kHz"));
    EXPECT_EQ(MakeScanRequest(87, 108, 1).Packet, QByteArray::fromHex("090521fc2a3000"));
}

TEST(TBandScanTest, PointsArriveInOrderAndTheScanEndsAtTheStopFrequency)
{
    TBandAnalyzer a;
    TBandScan scan;
    // 98000 to 98100 at 10 kHz is 11 points.
    scan.Begin(MakeScanRequest(98.0, 98.1, 2), a); // 98000 ... 98100, 10 kHz
    EXPECT_EQ(a.Title(), QStringLiteral("Scan Range: 98.00 - 98.10 MHz, Scan Step: 10 kHz"));
    // Running only turns true once the first reply has been added; Begin alone does not set it.
    EXPECT_FALSE(scan.Running());
    EXPECT_EQ(scan.Feed(Reply(98000, {100, 200, 300, 400, 500}), a), TScanFeed::Added);
    EXPECT_TRUE(scan.Running());
    // The marker follows the last point added: the fifth point of the first reply is 98040.
    EXPECT_EQ(a.Marker(), 98040);
    // The second reply starts right after 98040 and reaches the stop at 98100, so the scan ends
    // with 11 points.
    EXPECT_EQ(scan.Feed(Reply(98050, {600, 700, 800, 900, 1000, 1100}), a), TScanFeed::Ended);
    ASSERT_EQ(a.PointCount(), 11);
    EXPECT_EQ(a.RawPoints().back().FrequencyKHz, 98100);
    EXPECT_EQ(a.RawPoints().back().Level, 1100);
    EXPECT_FALSE(scan.Expecting());
    EXPECT_EQ(scan.Feed(Reply(98000, {1}), a), TScanFeed::Dropped); // late: after the end
    EXPECT_EQ(a.PointCount(), 11);

    // The band's top ends a scan even when the receiver stretches a little past it.
    scan.Begin(MakeScanRequest(107.9, 108.0, 3), a);
    EXPECT_EQ(a.PointCount(), 0);
    EXPECT_EQ(scan.Feed(Reply(107900, {1, 2, 3, 4, 5, 6}), a), TScanFeed::Added); // up to 107975
    EXPECT_EQ(scan.Feed(Reply(107990, {7}), a), TScanFeed::Ended);
}

TEST(TBandScanTest, BadRepliesAreDroppedAndLeaveThePointsAlone)
{
    // The level count in the reply no longer matches its bytes: extra has two bytes more than it
    // says, and cut has one byte too few.
    QByteArray extra = Reply(90000, {1, 2});
    extra.append(char(0)).append(char(9)); // more level bytes than the count says
    QByteArray cut = Reply(90000, {1, 2, 3});
    cut.chop(1);
    QByteArray empty = Reply(90000, {});
    const struct {
        const char* name;
        QByteArray payload;
    } cases[] = {
        {"below the start", Reply(89995, {1, 2})},
        {"past the stop", Reply(90995, {1, 2, 3})},
        {"far outside", Reply(0xFFFFFF, {1})},
        {"count larger than the bytes", cut},
        {"count smaller than the bytes", extra},
        {"no points", empty},
        {"not a scan reply", QByteArray::fromHex("0e0102")},
        {"only the id", QByteArray::fromHex("0a")},
    };
    for (const auto& c : cases) {
        TBandAnalyzer a;
        TBandScan scan;
        scan.Begin(MakeScanRequest(90.0, 91.0, 1), a);
        // With a 5 kHz step, points at 90000 and 90005 mean the next reply must start at 90010,
        // which is the check after each bad one.
        ASSERT_EQ(scan.Feed(Reply(90000, {10, 20}), a), TScanFeed::Added);
        QString why;
        EXPECT_EQ(scan.Feed(c.payload, a, &why), TScanFeed::Dropped) << c.name;
        EXPECT_FALSE(why.isEmpty()) << c.name;
        EXPECT_EQ(a.PointCount(), 2) << c.name;
        EXPECT_TRUE(scan.Expecting()) << c.name; // the scan goes on
        EXPECT_EQ(scan.Feed(Reply(90010, {30}), a), TScanFeed::Added) << c.name;
    }
}

TEST(TBandScanTest, RepeatedRepliesAndRepliesWithoutARequestAreDropped)
{
    TBandAnalyzer a;
    TBandScan scan;
    EXPECT_EQ(scan.Feed(Reply(90000, {1}), a), TScanFeed::Dropped); // nothing asked for
    scan.Begin(MakeScanRequest(90.0, 91.0, 1), a);
    ASSERT_EQ(scan.Feed(Reply(90000, {1, 2, 3}), a), TScanFeed::Added);
    // 90000 to 90010 are already in, so 90015 is the next one expected; 90010 overlaps and is
    // refused.
    EXPECT_EQ(scan.Feed(Reply(90010, {3, 4}), a), TScanFeed::Dropped); // overlaps what came
    EXPECT_EQ(scan.Feed(Reply(90015, {4}), a), TScanFeed::Added);
    // End stops the scan but keeps the points that already came in.
    scan.End(); // cancelled: the link dropped, a measurement came, the window closed
    EXPECT_FALSE(scan.Running());
    EXPECT_EQ(scan.Feed(Reply(90020, {5}), a), TScanFeed::Dropped);
    EXPECT_EQ(a.PointCount(), 4); // what arrived stays on the chart
    // The count of 2 covers the overlap and the reply after End; the reply before Begin is not in
    // it.
    EXPECT_EQ(scan.Dropped(), 2);
}

} // namespace
