// The receiver's clock against the station's: the status block's time reads in the zone of the
// receiver's general section, so the drift is taken in UTC whatever zone either side is in.
#include "config/THealthReport.h"
#include <gtest/gtest.h>

namespace {

QByteArray General(int zoneIndex, bool daylightSaving)
{
    QByteArray g(100, '\xA5'); // unlisted bits set
    g[1] = char(daylightSaving ? 0xE5 : 0xA5 & ~0x40);
    g[2] = char(zoneIndex);
    return g;
}

TDeviceStatusPacket At(int year, int month0, int day, int hour, int minute, int second)
{
    TDeviceStatusPacket s;
    s.Year = uint8_t(year);
    s.Month = uint8_t(month0);
    s.Day = uint8_t(day);
    s.Hour = uint8_t(hour);
    s.Minute = uint8_t(minute);
    s.Second = uint8_t(second);
    return s;
}

TEST(HealthReport, ZoneOfTheGeneralSection)
{
    struct Case {
        int Index;
        bool Dst;
        const char* Zone;
        int Offset;
    };
    const Case cases[] = {
        {0, false, "-12.00", -12 * 3600}, {3, false, "-9.30", -(9 * 3600 + 1800)}, {15, false, "0.00", 0},
        {16, false, "+1.00", 3600},       {16, true, "+1.00", 7200},               {24, false, "+5.45", 5 * 3600 + 45 * 60},
        {39, false, "+14.00", 14 * 3600},
    };
    for (const Case& c : cases) {
        const auto z = ReceiverZone(General(c.Index, c.Dst));
        ASSERT_TRUE(z) << c.Index;
        EXPECT_EQ(z->Zone, c.Zone);
        EXPECT_EQ(z->DaylightSaving, c.Dst);
        EXPECT_EQ(z->UtcOffsetSeconds, c.Offset) << c.Zone;
    }
    EXPECT_FALSE(ReceiverZone(General(40, false)));
    EXPECT_FALSE(ReceiverZone(QByteArray(2, 0)));
}

TEST(HealthReport, DriftIsTakenInUtcWhenTheReceiversZoneIsKnown)
{
    const QDateTime stationUtc(QDate(2026, 12, 13), QTime(12, 0, 0), Qt::UTC);
    // Right clocks in +1.00, in +5.45 and in -9.30 with daylight saving: no drift.
    EXPECT_EQ(ClockDrift(At(26, 11, 13, 13, 0, 0), stationUtc, ReceiverZone(General(16, false))), 0);
    EXPECT_EQ(ClockDrift(At(26, 11, 13, 17, 45, 0), stationUtc, ReceiverZone(General(24, false))), 0);
    EXPECT_EQ(ClockDrift(At(26, 11, 13, 3, 30, 0), stationUtc, ReceiverZone(General(3, true))), 0);
    // Across midnight, 90 s fast.
    EXPECT_EQ(ClockDrift(At(26, 11, 14, 0, 1, 30), QDateTime(QDate(2026, 12, 13), QTime(23, 0, 0), Qt::UTC),
                         ReceiverZone(General(16, false))),
              90);
    // The station's own zone does not matter: the same instant given as local time.
    EXPECT_EQ(ClockDrift(At(26, 11, 13, 13, 0, 0), stationUtc.toLocalTime(), ReceiverZone(General(16, false))), 0);
    // Without the zone the wall clocks are compared, as the station shows its own.
    EXPECT_EQ(ClockDrift(At(26, 11, 13, 13, 0, 0), stationUtc), 3600);
    EXPECT_FALSE(ClockDrift(At(26, 12, 13, 13, 0, 0), stationUtc, ReceiverZone(General(16, false))));
}

} // namespace
