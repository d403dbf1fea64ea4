/*
 * Parses lines built by the shared helpers with LogLineParser::ParseLine, turns each TLogRecord
 * into a cell row with LogExport::Row and a fixed TSource, then looks cells up by header name or
 * renders them with CsvLine and JsonLine. The tests pin fixed-decimal output, the split between
 * kHz and percent columns, date_time with and without a known date, interrupt markers, CSV quoting
 * with an apostrophe before formula-like text, and JSON that keeps raw text, real numbers and null
 * for empty cells.
 */
#include "LogLines.h"
#include "logs/LogExport.h"
#include "logs/LogLineParser.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace logtest;

namespace {

// A failed parse is reported, but the record is still returned so the test goes on; the run-wide
// text store keeps the record's text views valid after this returns.
TLogRecord Parse(const std::string& line)
{
    TLogRecord r;
    EXPECT_TRUE(LogLineParser::ParseLine(line, r, ParsedTexts()));
    return r;
}

// indexOf gives -1 for a name missing from Header, which cast to size_t is far out of range, so
// only names that Header contains may be passed.
QString Cell(const std::vector<LogExport::TCell>& row, const char* column)
{
    return row[size_t(LogExport::Header().indexOf(QString::fromLatin1(column)))].Value;
}

// The second field, holding a comma and quotes, is the one the CSV test expects quoted; the valid
// date gives rows a full date_time.
const LogExport::TSource kSource {QStringLiteral("ABC12345"), QStringLiteral("Tower, \"A\""), QDate(2013, 1, 5), QStringLiteral("05.log")};

} // namespace

// The point sits the given number of digits from the right: 9850 with 2 gives 98.50, -5 with 1
// keeps the sign on a zero integer part, 12 with 4 is zero-padded, and 0 decimals prints the plain
// integer.
TEST(LogExport, FixedDecimals)
{
    EXPECT_EQ(LogExport::Fixed(9850, 2), QStringLiteral("98.50"));
    EXPECT_EQ(LogExport::Fixed(-125, 1), QStringLiteral("-12.5"));
    EXPECT_EQ(LogExport::Fixed(-5, 1), QStringLiteral("-0.5"));
    EXPECT_EQ(LogExport::Fixed(12, 4), QStringLiteral("0.0012"));
    EXPECT_EQ(LogExport::Fixed(7, 0), QStringLiteral("7"));
}

TEST(LogExport, RowsCarryUnitsDatesAndKinds)
{
    const auto row = LogExport::Row(kSource, Parse(Line(TypicalColumns())));
    ASSERT_EQ(row.size(), size_t(LogExport::Header().size()));
    // The line's time of day is joined to the source date, with milliseconds.
    EXPECT_EQ(Cell(row, "date_time"), QStringLiteral("2013-01-05T10:15:30.000"));
    EXPECT_EQ(Cell(row, "frequency_MHz"), QStringLiteral("98.50"));
    EXPECT_EQ(Cell(row, "mpx_avg_kHz"), QStringLiteral("75.3"));
    // The unit column reads kHz, so the value lands in the kHz column and the percent one is
    // empty; setting the unit to % below swaps them.
    EXPECT_EQ(Cell(row, "mpx_avg_pct"), QString());
    EXPECT_EQ(Cell(row, "left_avg_dB"), QStringLiteral("-12.4"));
    EXPECT_EQ(Cell(row, "rds_block_error_rate"), QStringLiteral("0.0012"));
    EXPECT_EQ(Cell(row, "radiotext"), QStringLiteral("Now playing: the morning show"));

    auto cols = TypicalColumns();
    cols[7] = "%   ";
    const auto percent = LogExport::Row(kSource, Parse(Line(cols)));
    EXPECT_EQ(Cell(percent, "mpx_avg_kHz"), QString());
    EXPECT_EQ(Cell(percent, "mpx_avg_pct"), QStringLiteral("75.3"));

    // The @ line is an interrupt; its time gets 50 ms added and its text loses the trailing !.
    const auto marker = LogExport::Row(kSource, Parse("@12:30:05 Power fail!"));
    EXPECT_EQ(Cell(marker, "kind"), QStringLiteral("interrupt"));
    EXPECT_EQ(Cell(marker, "date_time"), QStringLiteral("2013-01-05T12:30:05.050"));
    EXPECT_EQ(Cell(marker, "text"), QStringLiteral("12:30:05 Power fail"));

    // With a null source date, date_time falls back to the time of day alone.
    const auto unknownMonth = LogExport::Row(LogExport::TSource {QStringLiteral("S"), QString(), QDate(), QStringLiteral("x")},
                                             Parse(Line(TypicalColumns())));
    EXPECT_EQ(Cell(unknownMonth, "date_time"), QStringLiteral("10:15:30.000"));
}

TEST(LogExport, CsvQuotesAndNeverHandsASpreadsheetAFormula)
{
    auto cols = TypicalColumns();
    cols[33] = "=HYPERLINK(\"http://x\",\"y\")";
    cols[26] = "+1 RADIO";
    const QByteArray line = LogExport::CsvLine(LogExport::Row(kSource, Parse(Line(cols))));
    EXPECT_TRUE(line.endsWith("\r\n"));
    EXPECT_TRUE(line.contains(",\"Tower, \"\"A\"\"\",")) << line.constData();
    // Text starting with = gets an apostrophe and, holding quotes and commas, is also quoted with
    // doubled quotes; the +1 name gets only the apostrophe.
    EXPECT_TRUE(line.contains(",\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",")) << line.constData();
    EXPECT_TRUE(line.contains(",'+1 RADIO,")) << line.constData();
    // A leading minus on a number does not get an apostrophe.
    EXPECT_TRUE(line.contains(",-12.4,")) << "numbers stay numbers";
    EXPECT_EQ(LogExport::CsvHeader().count(','), LogExport::Header().size() - 1);

    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(LogExport::JsonLine(LogExport::Row(kSource, Parse(Line(cols)))), &err);
    ASSERT_EQ(err.error, QJsonParseError::NoError) << err.errorString().toStdString();
    // JSON keeps the radiotext without the apostrophe, writes frequency as a number and the empty
    // percent cell as null.
    EXPECT_EQ(doc.object().value(QStringLiteral("radiotext")).toString(), QStringLiteral("=HYPERLINK(\"http://x\",\"y\")"));
    EXPECT_EQ(doc.object().value(QStringLiteral("device")).toString(), kSource.DeviceName);
    EXPECT_DOUBLE_EQ(doc.object().value(QStringLiteral("frequency_MHz")).toDouble(), 98.5);
    EXPECT_TRUE(doc.object().value(QStringLiteral("mpx_avg_pct")).isNull());
}
