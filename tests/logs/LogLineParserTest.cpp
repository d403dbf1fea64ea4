/*
 * Tests LogLineParser against lines that the LogLines.h helpers build at the receiver's positions,
 * checking first that those positions agree with the parser's own column table. Each test changes
 * one column or the shape of a line and checks the TLogRecord fields: numbers read digit by digit
 * into integers, keyword columns mapped to small codes, RDS columns read only when RDS is present,
 * short lines read as padded, the last column trimmed and capped, @ interrupt markers, and lines
 * with an invalid time turned into unreadable records. ForEachLine and ParseBuffer are checked for
 * splitting only at CR LF and for what they count and keep.
 */
#include "LogLines.h"
#include "logs/LogLineParser.h"
#include <gtest/gtest.h>
#include <functional>

using namespace logtest;

namespace {

// expectRecord is what ParseLine should return; the record comes back either way, so a test can
// look at a partial or unreadable result.
TLogRecord Parse(const std::string& line, bool expectRecord = true)
{
    TLogRecord r;
    EXPECT_EQ(LogLineParser::ParseLine(line, r, ParsedTexts()), expectRecord) << line;
    return r;
}

} // namespace

// kPositions is 1-based and inclusive while First and Last are 0-based, hence the +1.
TEST(LogLineParser, ColumnsFollowTheDocumentedPositions)
{
    const auto& cols = LogLineParser::Columns();
    for (int i = 0; i < LogLineParser::ColumnCount; ++i) {
        EXPECT_EQ(cols[size_t(i)].First + 1, kPositions[i].first) << "column " << i;
        EXPECT_EQ(cols[size_t(i)].Last + 1, kPositions[i].second) << "column " << i;
    }
}

// Decimal points are dropped: 98.50 becomes 9850, -12.4 becomes -124, and 0.0012 becomes 12.
TEST(LogLineParser, TypicalLineFillsEveryField)
{
    const TLogRecord r = Parse(Line(TypicalColumns()));
    EXPECT_EQ(r.Kind, lkMeasurement);
    // Milliseconds since midnight: 10:15:30 is 36930 s, so 36930000 ms.
    EXPECT_EQ(r.TimeMs, (10 * 3600 + 15 * 60 + 30) * 1000);
    EXPECT_EQ(r.Column3, 1);
    EXPECT_EQ(r.Frequency, 9850);
    EXPECT_EQ(r.AlarmState, 0);
    EXPECT_EQ(r.RF, 652);
    EXPECT_EQ(r.PercentUnit, 0);
    EXPECT_EQ(r.MpxAverage, 753);
    EXPECT_EQ(r.MpxPeak, 821);
    EXPECT_EQ(r.MpxMinimum, 120);
    EXPECT_EQ(r.Pilot, 75);
    EXPECT_EQ(r.Rds, 39);
    EXPECT_EQ(r.Stereo, 1);
    EXPECT_EQ(r.LeftAverage, -124);
    EXPECT_EQ(r.RightAverage, -119);
    EXPECT_EQ(r.LeftPeak, -31);
    EXPECT_EQ(r.RightPeak, -33);
    EXPECT_EQ(r.LeftMinimum, -402);
    EXPECT_EQ(r.RightMinimum, -410);
    EXPECT_EQ(r.Multipath, 25);
    EXPECT_EQ(r.RdsPresent, 1);
    EXPECT_EQ(r.Rbds, 0);
    EXPECT_EQ(r.RdsQuality, 995);
    EXPECT_EQ(r.Ber, 12);
    EXPECT_EQ(r.PI.View(), "D3C1");
    EXPECT_EQ(r.PS.View(), "ANTENNE ");
    EXPECT_EQ(r.PTY.View(), "POP M   ");
    EXPECT_EQ(r.Music, 1);
    EXPECT_EQ(r.TA, 1);
    EXPECT_EQ(r.TP, 1);
    EXPECT_EQ(r.DI, 9);
    EXPECT_EQ(r.RtFlag, 'A');
    EXPECT_EQ(r.RadioText.View().substr(0, 29), "Now playing: the morning show");
    // Fixed text columns keep their padding, so Len is the full width of 64 with trailing blanks
    // after the text.
    EXPECT_EQ(r.RadioText.Len, 64) << "the radiotext column is 64 characters wide";
    EXPECT_EQ(r.AfMethod, 'A');
    EXPECT_EQ(r.AfCount, 3);
    // Text holds the last column, read to the end of the line.
    EXPECT_EQ(r.Text.View(), "87.6, 95.2, 101.3");
}

// One column changed at a time on the typical line.
TEST(LogLineParser, ColumnTable)
{
    // field picks the record member to compare, widened to int, so one table covers members of
    // different types.
    struct Case {
        int column;
        std::string text;
        std::function<int(const TLogRecord&)> field;
        int expected;
    };
    const auto freq = [](const TLogRecord& r) { return r.Frequency; };
    const auto alarm = [](const TLogRecord& r) { return int(r.AlarmState); };
    const auto unit = [](const TLogRecord& r) { return int(r.PercentUnit); };
    const auto stereo = [](const TLogRecord& r) { return int(r.Stereo); };
    const auto rf = [](const TLogRecord& r) { return r.RF; };
    const Case cases[] = {
        {4, " 98.50", freq, 9850},
        {4, "108.00", freq, 10800},
        {4, "  87.5", freq, 875}, // digit by digit: the receiver's fixed decimals are the caller's matter
        {4, "      ", freq, 0},   // no digits
        {4, "9-8.50", freq, -9850}, // a "-" anywhere
        {6, "-12.5", rf, -125},
        {6, "12.-5", rf, -125},
        {6, "abcde", rf, 0},
        {5, "Off   ", alarm, 0},
        {5, "Idle  ", alarm, 1},
        {5, "T-Out ", alarm, 2},
        {5, "Active", alarm, 3},
        {5, "Recov.", alarm, 4},
        {5, "active", alarm, 0},
        {5, "      ", alarm, 0},
        {7, "kHz ", unit, 0},
        {7, "%   ", unit, 1},
        {7, "KHz ", unit, 1},
        {7, "kHz%", unit, 1},
        {13, "Mono  ", stereo, 0},
        {13, "Stereo", stereo, 1},
        {13, "F.Mono", stereo, 2},
        {13, "??????", stereo, 0},
        {3, " 300", [](const TLogRecord& r) { return int(r.Column3); }, 300 & 0xFF},
        {8, " 75.3", [](const TLogRecord& r) { return r.MpxAverage; }, 753},
        {20, "100.0", [](const TLogRecord& r) { return r.Multipath; }, 1000},
        {22, "RBDS", [](const TLogRecord& r) { return int(r.Rbds); }, 1},
        {22, "RDS ", [](const TLogRecord& r) { return int(r.Rbds); }, 0},
        {24, "1.0000", [](const TLogRecord& r) { return r.Ber; }, 10000},
        {28, "S", [](const TLogRecord& r) { return int(r.Music); }, 0},
        {29, "Off", [](const TLogRecord& r) { return int(r.TA); }, 0},
        {30, "Off", [](const TLogRecord& r) { return int(r.TP); }, 0},
        {31, "15", [](const TLogRecord& r) { return int(r.DI); }, 15},
        {35, "N ", [](const TLogRecord& r) { return int(r.AfCount); }, 0},
        {35, "25", [](const TLogRecord& r) { return int(r.AfCount); }, 25},
    };
    // Each case starts from the full typical line, so only the changed column differs and the line
    // stays a measurement.
    for (const Case& c : cases) {
        auto cols = TypicalColumns();
        cols[c.column] = c.text;
        const TLogRecord r = Parse(Line(cols));
        EXPECT_EQ(r.Kind, lkMeasurement);
        EXPECT_EQ(c.field(r), c.expected) << "column " << c.column << " \"" << c.text << "\"";
    }
}

// "No" in column 21 leaves every RDS field after it at zero and every text empty.
TEST(LogLineParser, RdsColumnsAreReadOnlyWhenRdsIsPresent)
{
    auto cols = TypicalColumns();
    cols[21] = "No    ";
    const TLogRecord r = Parse(Line(cols));
    EXPECT_EQ(r.Kind, lkMeasurement);
    EXPECT_EQ(r.Multipath, 25) << "columns before RDS present are read";
    EXPECT_EQ(r.RdsPresent, 0);
    EXPECT_EQ(r.RdsQuality, 0);
    EXPECT_EQ(r.Ber, 0);
    EXPECT_EQ(r.PI.Len, 0);
    EXPECT_EQ(r.PS.Len, 0);
    EXPECT_EQ(r.RadioText.Len, 0);
    EXPECT_EQ(r.AfCount, 0);
    EXPECT_EQ(r.Text.Len, 0);
}

TEST(LogLineParser, ShortLinesReadAsPaddedWithBlanks)
{
    const std::string full = Line(TypicalColumns());
    // Cut inside the frequency column, right after "kHz" (whose blank is missing) and inside the PS name.
    TLogRecord r = Parse(full.substr(0, 18));
    EXPECT_EQ(r.Kind, lkMeasurement);
    // Cut at 18 characters, the frequency column (positions 15 to 20) keeps " 98.", so only 98 is
    // read; RF and the unit are wholly missing and read as blanks.
    EXPECT_EQ(r.Frequency, 98) << "the digits present";
    EXPECT_EQ(r.RF, 0);
    EXPECT_EQ(r.PercentUnit, 1) << "four blanks are not kHz";

    // At 37 characters the unit column ends on "kHz"; RDS present, at positions 124 to 129, lies
    // beyond the cut.
    r = Parse(full.substr(0, 37));
    EXPECT_EQ(r.RF, 652);
    EXPECT_EQ(r.PercentUnit, 0) << "a missing last character counts as the blank of \"kHz \"";
    EXPECT_EQ(r.RdsPresent, 0);

    // 157 characters keep the first four of the eight PS characters; the wholly missing PTY is
    // empty and the missing single-character flags read as blanks.
    r = Parse(full.substr(0, 157));
    EXPECT_EQ(r.RdsPresent, 1);
    EXPECT_EQ(r.PS.View(), "ANTE");
    EXPECT_EQ(r.PTY.Len, 0);
    EXPECT_EQ(r.RtFlag, ' ');
    EXPECT_EQ(r.AfMethod, ' ');

    // A lone "1" is hour 1, with the blank minutes and seconds read as zero: 3600 s, or 3600000
    // ms.
    r = Parse("1");
    EXPECT_EQ(r.Kind, lkMeasurement);
    EXPECT_EQ(r.TimeMs, 3600000);
}

TEST(LogLineParser, LastColumnRunsToTheLineEndAndIsCut)
{
    auto cols = TypicalColumns();
    // The last column is trimmed of blanks on both sides.
    cols[36] = "   87.6 95.2   ";
    EXPECT_EQ(Parse(Line(cols)).Text.View(), "87.6 95.2") << "blanks trimmed";

    std::string longList;
    // The list grows past 2000 characters; Text keeps only the first 255 bytes.
    while (longList.size() < 2000)
        longList += "101.1,";
    cols[36] = longList;
    const TLogRecord r = Parse(Line(cols));
    EXPECT_EQ(r.Text.Len, 255);
    EXPECT_EQ(r.Text.View(), std::string_view(longList).substr(0, 255));

    // Past 1024 characters of the column, blanks are cut away before trimming matters.
    cols[36] = std::string(1024, ' ') + "X";
    // The X is character 1025 of the column, beyond the 1024 read, so the remaining blanks trim to
    // nothing.
    EXPECT_EQ(Parse(Line(cols)).Text.Len, 0);
}

TEST(LogLineParser, TextsKeepTheirBytesAndReadAsWindows1252)
{
    auto cols = TypicalColumns();
    cols[26] = "R\xC4" "DIO \x80 ";
    const TLogRecord r = Parse(Line(cols));
    // View gives the stored bytes unchanged; Text() converts them as Windows-1252, compared here
    // with the UTF-8 spelling of the same characters.
    EXPECT_EQ(r.PS.View(), "R\xC4" "DIO \x80 ");
    EXPECT_EQ(r.PS.Text(), QString::fromUtf8("RÄDIO € "));
}

TEST(LogLineParser, InterruptMarkers)
{
    TLogRecord r = Parse("@12:30:05 Power fail!");
    EXPECT_EQ(r.Kind, lkInterrupt);
    // The marker's time gets 50 ms added; the text drops the @ and the trailing !.
    EXPECT_EQ(r.TimeMs, (12 * 3600 + 30 * 60 + 5) * 1000 + 50);
    EXPECT_EQ(r.Time().toString(u"hh:mm:ss.zzz"), QStringLiteral("12:30:05.050"));
    EXPECT_EQ(r.Text.View(), "12:30:05 Power fail");

    // A non-digit, an hour or minute out of range, a short or bare time and a negative hour each
    // give an unreadable record that still carries a message.
    for (const char* bad : {"@1x:30:05 Reset!", "@25:00:00 Reset!", "@12:60:00 x", "@12:30", "@", "@-1:00:00 x"}) {
        r = Parse(bad);
        EXPECT_EQ(r.Kind, lkUnreadable) << bad;
        EXPECT_GT(r.Text.Len, 0) << bad;
    }
}

TEST(LogLineParser, InvalidTimeMakesAnUnreadableRecordAndStops)
{
    auto cols = TypicalColumns();
    // Hour 25 is out of range, so reading stops at the time and no later column is filled.
    cols[0] = "25";
    TLogRecord r = Parse(Line(cols));
    EXPECT_EQ(r.Kind, lkUnreadable);
    EXPECT_EQ(r.Text.View().substr(0, 2), "2:") << "the column that failed comes first";
    EXPECT_EQ(r.Frequency, 0) << "reading stops at the time";

    cols = TypicalColumns();
    // A minus in the seconds column makes the time invalid too.
    cols[2] = "-5";
    EXPECT_EQ(Parse(Line(cols)).Kind, lkUnreadable);
}

TEST(LogLineParser, OnlyDigitAndMarkerLinesAreRecords)
{
    // Only lines starting with a digit or @ are records: an empty line, a leading blank, letters,
    // #, high bytes and a leading minus all return false.
    for (const char* other : {"", " 10 15 30", "Time  Freq   Alarm", "# comment", "\xFF\xFE", "-1 00 00"})
        Parse(other, false);
}

TEST(LogLineParser, LinesAreCutAtCrLfOnly)
{
    const auto split = [](const std::string& bytes) {
        std::vector<std::string> out;
        LogLineParser::ForEachLine(bytes, [&](std::string_view l) { out.emplace_back(l); });
        return out;
    };
    // Empty lines, whether from empty input or from adjacent CR LF pairs, yield nothing.
    EXPECT_EQ(split(""), std::vector<std::string>());
    EXPECT_EQ(split("\r\n\r\n"), std::vector<std::string>());
    EXPECT_EQ(split("a\r\nb"), (std::vector<std::string> {"a", "b"}));
    EXPECT_EQ(split("a\r\n\r\nb\r\n"), (std::vector<std::string> {"a", "b"}));
    // A lone LF or CR stays inside the line; only the pair splits, and a trailing CR without an LF
    // stays in the last line.
    EXPECT_EQ(split("a\nb\rc\r\nd\r"), (std::vector<std::string> {"a\nb\rc", "d\r"}));
    EXPECT_EQ(split("\r"), (std::vector<std::string> {"\r"}));

    std::vector<TLogRecord> out;
    TLogTexts texts;
    {
        // The input has five non-empty lines, matching the returned 5, while only the measurement,
        // the marker and the bad-time line are appended as records.
        const std::string file = "Header\r\n" + Line(TypicalColumns()) + "\r\n@10:20:30 x!\r\n\r\n99 99 99\r\nfooter";
        EXPECT_EQ(LogLineParser::ParseBuffer(QByteArray::fromStdString(file), out, texts), 5u);
    }
    // The texts outlive the caller's bytes: the store holds them.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].Kind, lkMeasurement);
    EXPECT_EQ(out[0].RadioText.View().substr(0, 29), "Now playing: the morning show");
    EXPECT_EQ(out[0].Text.View(), "87.6, 95.2, 101.3");
    EXPECT_EQ(out[1].Kind, lkInterrupt);
    EXPECT_EQ(out[1].Text.View(), "10:20:30 x");
    // "99 99 99" puts 99 in each time column, so it is kept as an unreadable record carrying the
    // error text.
    EXPECT_EQ(out[2].Kind, lkUnreadable);
    EXPECT_EQ(out[2].Text.View(), "2: Invalid time of day 99:99:99");
}
