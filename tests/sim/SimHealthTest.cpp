// The simulated receiver's health: the card fills as it logs and empties when formatted, the
// temperature drifts within bounds, the fan follows its setting, notification paths fail on
// request, and a format can drop the link.
#include "SimClient.h"
#include "sim/TSimHealth.h"
#include <gtest/gtest.h>

using namespace simtest;

namespace {

constexpr uint32_t kMiB = 1024u * 1024;

// Copies the health state into a fresh status packet, so each check reads the fields as they would
// be sent.
TDeviceStatusPacket Filled(const TSimHealth& h)
{
    TDeviceStatusPacket s;
    h.Fill(s);
    return s;
}

} // namespace

TEST(SimHealth, CardFillsAsItLogsAndEmptiesWhenFormatted)
{
    TSimConfig c;
    c.StorageMB = 2;
    c.StorageFreeMB = 1;
    c.LogBytesPerSecond = 100000;
    c.FormatSeconds = 3;
    TSimHealth h(c, 1);
    h.Advance(0);
    // Advance(0) only sets the start time, so free space is still StorageFreeMB: 1 MiB = 1048576
    // bytes.
    EXPECT_EQ(h.SpaceFree(), kMiB);
    // 5500 ms at 100000 B/s counts five whole seconds, 500000 bytes; the half second is not logged
    // yet.
    h.Advance(5500); // five whole steps
    EXPECT_EQ(h.SpaceFree(), kMiB - 500000);
    // By 60 s the log would need 6000000 bytes, far more than the 548576 left, so free space stops
    // at 0 and the card reports full.
    h.Advance(60000);
    EXPECT_EQ(h.SpaceFree(), 0u);
    EXPECT_EQ(Filled(h).StorageFull, 1);

    // With FormatSeconds 3, a format started at 61000 ms ends at 64000 ms; until then StorageState
    // is 1 and the full flag is cleared.
    h.StartFormat(61000);
    TDeviceStatusPacket s = Filled(h);
    EXPECT_EQ(s.StorageState, 1);
    EXPECT_EQ(s.StorageFull, 0);
    // One millisecond short of the end it is still formatting; at exactly 64000 the format is done
    // and the whole 2 MiB is free.
    h.Advance(63999);
    EXPECT_TRUE(h.Formatting());
    h.Advance(64000);
    EXPECT_FALSE(h.Formatting());
    s = Filled(h);
    EXPECT_EQ(s.StorageState, 0);
    EXPECT_EQ(s.SpaceTotal, 2 * kMiB);
    EXPECT_EQ(s.SpaceFree, 2 * kMiB);
}

TEST(SimHealth, TemperatureDriftsNearItsMeanAndTheFanFollows)
{
    TSimConfig c;
    c.TemperatureC = 40;
    TSimHealth h(c, 7);
    double lo = 1e9, hi = -1e9;
    // One sample a second for an hour: 3601 readings, all within 3 degrees of 40 and not all
    // equal.
    for (int64_t t = 0; t <= 3600 * 1000; t += 1000) {
        h.Advance(t);
        lo = std::min(lo, double(h.Temperature()));
        hi = std::max(hi, double(h.Temperature()));
    }
    EXPECT_GE(lo, 37.0);
    EXPECT_LE(hi, 43.0);
    EXPECT_GT(hi - lo, 0.2); // it does move
    const TDeviceStatusPacket s = Filled(h);
    EXPECT_EQ(s.FanFlags, 4);
    // Fan speed is 1800 plus 60 per degree above 30: at 40 degrees that is 2400, allowed to be off
    // by 2.
    EXPECT_NEAR(s.FanSpeed, 1800 + (s.Temperature - 30) * 60, 2);

    // Each fan setting gives its own flags byte, None 0, Warning 5, Fail 6, next to the default 4.
    const std::pair<TSimFan, uint8_t> fans[] = {{TSimFan::None, 0}, {TSimFan::Warning, 5}, {TSimFan::Fail, 6}};
    for (auto [fan, flags] : fans) {
        c.Fan = fan;
        EXPECT_EQ(Filled(TSimHealth(c, 1)).FanFlags, flags);
    }
}

TEST(SimHealth, TestFailKey)
{
    struct Case {
        const char* Value;
        bool Ok;
        uint8_t Bits;
        uint16_t Primary, Secondary;
    };
    // An empty list is accepted and leaves 0x9F; naming paths clears bits from it, e.g. primary
    // alone gives 0x9E. A code may follow primary or secondary only, must be a nonzero number, and
    // unknown names are rejected.
    const Case cases[] = {
        {"primary:535", true, 0x9E, 535, 0},
        {"secondary:1001, gsm2", true, 0x95, 0, 1001},
        {"snmp", true, 0x1F, 0, 0},
        {"primary,secondary:2006,gsm1,gsm3", true, 0x88, 0, 2006},
        {"", true, 0x9F, 0, 0},
        {"gsm1:5", false, 0, 0, 0},
        {"fax", false, 0, 0, 0},
        {"primary:0", false, 0, 0, 0},
        {"primary:x", false, 0, 0, 0},
    };
    for (const Case& k : cases) {
        TSimConfig c;
        QString error;
        // Apply reports whether the value was accepted; for rejected values the fields are not
        // checked.
        EXPECT_EQ(c.Apply(QStringLiteral("test_fail"), QString::fromLatin1(k.Value), &error), k.Ok) << k.Value;
        if (!k.Ok)
            continue;
        EXPECT_EQ(c.TestBits, k.Bits) << k.Value;
        EXPECT_EQ(c.TestPrimaryCode, k.Primary) << k.Value;
        EXPECT_EQ(c.TestSecondaryCode, k.Secondary) << k.Value;
    }
}

TEST(SimHealth, OnTheWireFailedTestAndAFormatThatDropsTheLink)
{
    TSimConfig c = Receiver();
    // Status every 200 ms and 1 MB/s of logging make free space drop visibly between two status
    // blocks.
    c.StatusIntervalMs = 200;
    c.LogBytesPerSecond = 1000000;
    QString error;
    ASSERT_TRUE(c.Apply(QStringLiteral("test_fail"), QStringLiteral("primary:535"), &error));
    c.FormatSeconds = 30;
    // With FormatDrop the receiver closes the link during the 30 s format instead of finishing it
    // while the client is connected.
    c.FormatDrop = true;
    SimFleetHolder holder({c});
    ASSERT_TRUE(holder.Start());
    SimClient client;
    uint8_t code = 0;
    ASSERT_TRUE(client.LogIn(holder.fleet->DataPort(0), c.Password, &code));
    ASSERT_EQ(code, 2);

    client.Send(TRequestTestPacket{3}.Build());
    ASSERT_TRUE(client.WaitCount(TestResults, 1, 20000));
    const auto results = TTestResultsPacket::Parse(client.Last(TestResults));
    EXPECT_EQ(results->Bits, 0x9E);
    EXPECT_EQ(results->PrimaryCode, 535);

    // The card fills between two status blocks.
    ASSERT_TRUE(client.WaitCount(DeviceStatus, 1, 20000));
    const uint32_t before = TDeviceStatusPacket::Parse(client.Last(DeviceStatus))->SpaceFree;
    // Waits for a later status block with less free space than the first one.
    ASSERT_TRUE(qmtest::WaitUntil([&] { return TDeviceStatusPacket::Parse(client.Last(DeviceStatus))->SpaceFree < before; }, 20000));

    client.Send(BuildRequest(FormatStorage));
    EXPECT_TRUE(client.WaitClosed(20000));
    EXPECT_TRUE(holder.WaitLine(QStringLiteral("link dropped in the middle of the format")));
    // The format is counted once even though the link was dropped during it.
    EXPECT_EQ(holder.fleet->Snapshot(0).Formats, 1);
}
