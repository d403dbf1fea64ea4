/*
 * Checks DecodeClockTime, which turns the modified Julian day and the packed time word of an RDS
 * clock-time group into display strings: day, month, year, weekday, ISO week, hour, minute, UTC
 * offset and a combined Full line. TimeWord packs test inputs in the layout the decoder unpacks.
 * Month and weekday names come from the RdsNames lookups and pass through an optional translator.
 * The tests cover the not-transmitted case, two known dates, translation, a day-by-day comparison
 * with QDate over the intended range, and a sweep of odd inputs.
 */
#include "monitor/RdsClockTime.h"
#include "monitor/RdsNames.h"
#include <QDate>
#include <gtest/gtest.h>

namespace {

// Builds the time word of a 4A group.
uint32_t TimeWord(int hour, int minute, bool negative, int halfHours)
{
    // The hour starts at bit 12 and the minute at bit 6, bit 5 marks a negative offset, and the
    // low five bits count half-hours. For example, TimeWord(9, 5, false, 2) is 9<<12 | 5<<6 | 2 =
    // 37186.
    return uint32_t(hour) << 12 | uint32_t(minute) << 6 | (negative ? 0x20u : 0u)
        | uint32_t(halfHours & 31);
}

TEST(DecodeClockTimeTest, NothingTransmitted)
{
    // A zero day number or a zero time word on its own is enough to give the not-transmitted text,
    // with every other field left empty.
    for (auto [mjd, t] : {std::pair{0u, 100u}, std::pair{58849u, 0u}, std::pair{0u, 0u}}) {
        const TRDSDateTime r = DecodeClockTime(mjd, t);
        EXPECT_EQ(r.Full, "not transmitted");
        EXPECT_TRUE(r.Day.isEmpty());
        EXPECT_TRUE(r.Hour.isEmpty());
    }
}

TEST(DecodeClockTimeTest, NewYear2020)
{
    // Two half-hours format as the "+ 1:0 " offset. A single-digit hour or minute is padded with a
    // trailing space, which also shows in the Full line.
    const TRDSDateTime r = DecodeClockTime(58849, TimeWord(9, 5, false, 2));
    EXPECT_EQ(r.Day, "01");
    EXPECT_EQ(r.Month, "Jan");
    EXPECT_EQ(r.Year, "2020");
    EXPECT_EQ(r.Weekday, "Wed");
    EXPECT_EQ(r.Week, "01");
    EXPECT_TRUE(r.Reserved.isEmpty());
    EXPECT_EQ(r.Hour, "9 ");
    EXPECT_EQ(r.Minute, "5 ");
    EXPECT_EQ(r.Offset, "+ 1:0 ");
    EXPECT_EQ(r.Full, "01 Jan 2020, Wed, week 01, 9 :5  + 1:0 ");
}

TEST(DecodeClockTimeTest, ExampleOfTheStandardAndNegativeHalfHourOffset)
{
    // MJD 45218 is Monday 6 September 1982, ISO week 36.
    const TRDSDateTime r = DecodeClockTime(45218, TimeWord(23, 59, true, 11));
    // Here the sign bit makes the offset negative, and 11 half-hours format as 5:30.
    EXPECT_EQ(r.Day, "06");
    EXPECT_EQ(r.Month, "Sep");
    EXPECT_EQ(r.Year, "1982");
    EXPECT_EQ(r.Weekday, "Mon");
    EXPECT_EQ(r.Week, "36");
    EXPECT_EQ(r.Hour, "23");
    EXPECT_EQ(r.Minute, "59");
    EXPECT_EQ(r.Offset, "- 5:30");
}

TEST(DecodeClockTimeTest, NamesGoThroughTheTranslator)
{
    // The translator wraps each looked-up name in angle brackets, so the assertions can see which
    // pieces went through it.
    const TTranslator tr = [](const char* s) { return QStringLiteral("<%1>").arg(QString::fromUtf8(s)); };
    EXPECT_EQ(DecodeClockTime(0, 0, tr).Full, "<not transmitted>");
    const TRDSDateTime r = DecodeClockTime(58849, TimeWord(0, 0, false, 1), tr);
    EXPECT_EQ(r.Month, "<Jan>");
    EXPECT_EQ(r.Weekday, "<Wed>");
    EXPECT_TRUE(r.Full.startsWith("01 <Jan> 2020, <Wed>, week 01")) << r.Full.toStdString();
}

// The formulas against the calendar for every day they are meant for (1900-03-01 to
// 2100-02-28), weekday and ISO week included.
TEST(DecodeClockTimeTest, MatchesCalendarOverItsRange)
{
    const uint32_t t = TimeWord(12, 0, false, 0);
    // 15079 and 88127 are the MJDs of the first and last day of the range. Adding 2400001 turns an
    // MJD into the Julian day number that QDate expects.
    for (uint32_t mjd = 15079; mjd <= 88127; ++mjd) {
        const QDate d = QDate::fromJulianDay(qint64(mjd) + 2400001);
        const TRDSDateTime r = DecodeClockTime(mjd, t);
        // The expected prefix is built from QDate and the same name tables, so only the decoder's
        // date arithmetic is under test. QDate numbers weekdays from 1 for Monday, hence the -1
        // index.
        const QString expected = QString::asprintf("%02d ", d.day())
            + QString::fromLatin1(MonthName(d.month() - 1)) + QString::asprintf(" %04d, ", d.year())
            + QString::fromLatin1(WeekdayName(d.dayOfWeek() - 1))
            + QString::asprintf(", week %02d", d.weekNumber());
        ASSERT_TRUE(r.Full.startsWith(expected)) << mjd << ": " << r.Full.toStdString()
                                                 << " vs " << expected.toStdString();
    }
}

TEST(DecodeClockTimeTest, AnySeventeenBitInputGivesSomeText)
{
    // Steps of 7 run across every nonzero 17-bit day number. The time word is nonzero, so the
    // not-transmitted shortcut never applies, and even days far outside the calendar range must
    // leave Full non-empty.
    for (uint32_t mjd = 1; mjd <= 0x1FFFF; mjd += 7)
        ASSERT_FALSE(DecodeClockTime(mjd, 1).Full.isEmpty()) << mjd;
    // In the TimeWord layout, 0x1FFFF sets every field at once: hour 31, minute 63, the negative
    // flag and 31 half-hours.
    EXPECT_FALSE(DecodeClockTime(1, 0x1FFFF).Full.isEmpty());
}

} // namespace
