/*
 * Feeds log files to the collector as byte arrays, runs it with Start and waits with WaitDone,
 * then checks what it gathered: frequencies in order of first appearance, each frequency's records
 * on one time-of-day axis, interrupt and end-of-file markers, and chart series with gaps. A
 * ProgressLog records every Progress signal so the reporting pattern can be checked. Clear empties
 * the collector between runs, and Start succeeds only while it is idle.
 */
#include "LogLines.h"
#include "logs/TMultiLogCollector.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace logtest;

namespace {

// Renders a record's time down to milliseconds, or "(none)" for a null pointer, so out-of-range
// lookups compare as plain strings too.
QString Hms(const TLogRecord* r)
{
    return r ? r->Time().toString(u"hh:mm:ss.zzz") : QStringLiteral("(none)");
}

// Keeps each Progress signal as a tuple of queued-file count, file name, line count and current
// line; the collector is the connection context, so the lambda goes with it.
struct ProgressLog {
    std::vector<std::tuple<int, QString, int, int>> calls;
    void Attach(TMultiLogCollector& c)
    {
        QObject::connect(&c, &TMultiLogCollector::Progress, &c,
                         [this](int q, const QString& n, int count, int line) { calls.emplace_back(q, n, count, line); });
    }
};

} // namespace

// Frequencies come back in hundredths: " 98.50" is 9850 and "101.10" is 10110.
TEST(TMultiLogCollector, MergesDaysInTimeOrderWithMarkers)
{
    // Day one: two frequencies, a power fail, the day's last line at 23:59:59.
    const QByteArray day1 = File({"QM7100 log 2013-01-05", WithFrequency("10:00:00", " 98.50"), WithFrequency("10:00:01", "101.10"),
                                  "@10:00:02 Power fail!", WithFrequency("23:59:59", " 98.50")});
    // Day two: a header, a line at the same 10:00:00, a time going backwards, an unreadable time.
    const QByteArray day2 = File({"Time Freq", WithFrequency("10:00:00", " 98.50"), WithFrequency("09:00:00", " 98.50"),
                                  WithFrequency("24:00:00", " 98.50"), WithFrequency("11:00:00", " 87.60")});
    TMultiLogCollector c;
    ProgressLog progress;
    progress.Attach(c);
    c.AddFile(QStringLiteral("2013\\JAN\\05.log"), day1);
    c.AddFile(QStringLiteral("2013\\JAN\\06.log"), day2);
    ASSERT_TRUE(c.Start());
    ASSERT_TRUE(c.WaitDone(30000));
    EXPECT_FALSE(c.Canceled());
    EXPECT_EQ(c.State(), TMultiLogCollector::csIdle);

    ASSERT_EQ(c.FrequencyCount(), 3);
    EXPECT_EQ(c.Frequency(0), 9850) << "in order of first appearance";
    EXPECT_EQ(c.Frequency(1), 10110);
    EXPECT_EQ(c.Frequency(2), 8760);
    EXPECT_EQ(c.Frequency(3), 0);
    EXPECT_EQ(c.Frequency(-1), 0);

    // The four 98.50 readings are 10:00:00 and 23:59:59 from day one, and 10:00:00 and 09:00:00
    // from day two; "24:00:00" is left out, and sorting by time of day alone puts 09:00 first.
    ASSERT_EQ(c.RecordCount(0), 4) << "the unreadable line is not counted";
    EXPECT_EQ(Hms(c.RecordAt(0, 0)), QStringLiteral("09:00:00.000"));
    EXPECT_EQ(Hms(c.RecordAt(0, 1)), QStringLiteral("10:00:00.000"));
    EXPECT_EQ(Hms(c.RecordAt(0, 2)), QStringLiteral("10:00:00.000")) << "both days at 10:00 on one axis";
    EXPECT_EQ(Hms(c.RecordAt(0, 3)), QStringLiteral("23:59:59.000"));
    EXPECT_EQ(c.RecordAt(0, 4), nullptr);
    EXPECT_EQ(c.RecordAt(7, 0), nullptr);
    EXPECT_EQ(c.RecordCount(1), 1);

    // An interrupt sits 50 ms after its line (10:00:02 becomes 10:00:02.050). An end marker sits
    // 100 ms after the file's last line, so day two ends at 11:00:00.100 even though day one's
    // earlier 09:00 line is not the latest.
    ASSERT_EQ(c.MarkerCount(), 3);
    EXPECT_EQ(c.MarkerAt(0)->Kind, lkInterrupt);
    EXPECT_EQ(Hms(c.MarkerAt(0)), QStringLiteral("10:00:02.050"));
    EXPECT_EQ(c.MarkerAt(1)->Kind, lkEndOfFile);
    EXPECT_EQ(Hms(c.MarkerAt(1)), QStringLiteral("11:00:00.100")) << "after the last line read, not the latest time";
    EXPECT_EQ(c.MarkerAt(1)->Text.View(), "End of 2013\\JAN\\06.log");
    EXPECT_EQ(Hms(c.MarkerAt(2)), QStringLiteral("23:59:59.100"));
    EXPECT_EQ(c.MarkerAt(3), nullptr);

    // The 10 are 3 readings per day, the power fail, the 24:00:00 line and one end marker per
    // file; header lines are not records.
    const std::vector<TLogRecord> all = c.Records();
    ASSERT_EQ(all.size(), 10u) << "6 measurements, 1 interrupt, 1 unreadable, 2 end markers";
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const TLogRecord& a, const TLogRecord& b) { return a.TimeMs < b.TimeMs; }));
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const TLogRecord& r) { return r.Kind == lkUnreadable; }), 1);

    // Every file reports its first line and its end, with its line count.
    ASSERT_FALSE(progress.calls.empty());
    const auto& last = progress.calls.back();
    EXPECT_EQ(std::get<1>(last), QStringLiteral("2013\\JAN\\06.log"));
    EXPECT_EQ(std::get<2>(last), 5);
    EXPECT_EQ(std::get<3>(last), 5);
    EXPECT_EQ(std::get<0>(progress.calls.front()), 1) << "one more file queued behind the first";
}

TEST(TMultiLogCollector, ProgressEveryHundredLinesAndEmptyFiles)
{
    std::string many;
    for (int i = 0; i < 250; ++i)
        many += At("08:00:00") + "\r\n";
    TMultiLogCollector c;
    ProgressLog progress;
    progress.Attach(c);
    c.AddFile(QStringLiteral("empty.log"), QByteArray());
    c.AddFile(QStringLiteral("headers.log"), File({"Header", "# nothing else"}));
    c.AddFile(QStringLiteral("many.log"), QByteArray::fromStdString(many));
    ASSERT_TRUE(c.Start());
    ASSERT_TRUE(c.WaitDone(30000));
    std::vector<int> manyLines;
    for (const auto& [q, name, count, line] : progress.calls)
        if (name == QStringLiteral("many.log"))
            manyLines.push_back(line);
    EXPECT_EQ(manyLines, (std::vector<int> {0, 100, 200, 250}));
    EXPECT_EQ(c.MarkerCount(), 1) << "files without records get no end marker";
    EXPECT_EQ(c.RecordCount(0), 250);

    // A file without any CR LF is one line.
    c.Clear();
    EXPECT_EQ(c.FrequencyCount(), 0);
    // Without a trailing CR LF the text still ends a line and yields one record.
    c.AddFile(QStringLiteral("one.log"), QByteArray::fromStdString(At("07:00:00")));
    ASSERT_TRUE(c.Start());
    ASSERT_TRUE(c.WaitDone(30000));
    EXPECT_EQ(c.RecordCount(0), 1);
}

TEST(TMultiLogCollector, ChartDataWithGapsAtMarkers)
{
    TMultiLogCollector c;
    c.AddFile(QStringLiteral("a.log"), File({WithFrequency("10:00:00", " 98.50"), "@10:00:01 Reset!", WithFrequency("10:00:02", " 98.50"),
                                             WithFrequency("10:00:03", "101.10")}));
    ASSERT_TRUE(c.Start());
    ASSERT_TRUE(c.WaitDone(30000));
    TLogChartData d;
    // X is seconds of the day: 10:00:00 is 36000, and the interrupt gap at 10:00:01.050 is
    // 36001.05 with a NaN y.
    ASSERT_TRUE(c.BuildChart(0, d));
    const auto& mpx = d.Series[1];
    ASSERT_EQ(mpx.size(), 4u) << "two points, a gap at the interrupt and one at the file end";
    EXPECT_DOUBLE_EQ(mpx[0].x(), 36000.0);
    EXPECT_DOUBLE_EQ(mpx[0].y(), 75.3);
    EXPECT_TRUE(std::isnan(mpx[1].y()));
    EXPECT_DOUBLE_EQ(mpx[1].x(), 36001.05);
    EXPECT_DOUBLE_EQ(d.Series[0][0].y(), 65.2) << "RF";
    EXPECT_DOUBLE_EQ(d.Series[12][0].y(), 2.5) << "MULTIPATH";
    ASSERT_EQ(d.Markers.size(), 2u);
    EXPECT_EQ(d.Markers[0].y(), 160);
    EXPECT_EQ(d.Markers[1].y(), 165);

    d.Markers.clear();
    // Asking again for the frequency just built returns false and leaves the chart data untouched.
    EXPECT_FALSE(c.BuildChart(0, d)) << "the same frequency twice is not rebuilt";
    EXPECT_TRUE(d.Markers.empty());
    ASSERT_TRUE(c.BuildChart(1, d));
    // 101.10 has one reading; together with the two marker gaps that makes 3 points.
    EXPECT_EQ(d.Series[0].size(), 3u);
}

TEST(TMultiLogCollector, CancelStopsALongRun)
{
    std::string big;
    const std::string line = At("12:00:00") + "\r\n";
    // 40 MiB of identical lines keeps the run busy long enough that Cancel arrives mid-file, so
    // fewer records than lines proves the run stopped early.
    while (big.size() < 40u * 1024 * 1024)
        big += line;
    TMultiLogCollector c;
    c.AddFile(QStringLiteral("big.log"), QByteArray::fromStdString(big));
    c.AddFile(QStringLiteral("next.log"), QByteArray::fromStdString(big.substr(0, line.size() * 10)));
    ASSERT_TRUE(c.Start());
    EXPECT_FALSE(c.Start()) << "only from Idle";
    c.Cancel();
    ASSERT_TRUE(c.WaitDone(60000));
    EXPECT_TRUE(c.Canceled());
    EXPECT_LT(c.RecordCount(0), int(big.size() / line.size()));

    // The next run starts afresh.
    c.Clear();
    c.AddFile(QStringLiteral("small.log"), File({At("01:00:00")}));
    ASSERT_TRUE(c.Start());
    ASSERT_TRUE(c.WaitDone(30000));
    EXPECT_FALSE(c.Canceled());
    EXPECT_EQ(c.RecordCount(0), 1);
}
