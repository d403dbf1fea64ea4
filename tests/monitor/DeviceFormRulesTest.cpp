// Rules of the device window that need no window: the status log's line format, filter and
// delivery reports, the "Listen" playlist, and the texts built from numbers.
#include "monitor/DeviceFormTexts.h"
#include "monitor/ListenPlaylist.h"
#include "monitor/TStatusLog.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QDateTime At(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

TEST(StatusLogLineTest, FixedColumns)
{
    TStatusLogLine l;
    ASSERT_TRUE(TStatusLog::ParseLine("A042 13/12/26  14:05:33  CH01 98.50 MHz: RF Level Low", l));
    EXPECT_EQ(l.Type, slAlarm);
    EXPECT_EQ(l.Event, 42);
    EXPECT_TRUE(l.TimeValid);
    EXPECT_EQ(FromDateTime(l.Time), At(2026, 12, 13, 14, 5, 33));
    EXPECT_EQ(l.Description, "CH01 98.50 MHz: RF Level Low");

    // Fields that are not numbers read as 0, day and month as 1.
    ASSERT_TRUE(TStatusLog::ParseLine("Sxyz xx/xx/xx  xx:xx:xx  boot", l));
    EXPECT_EQ(l.Type, slSystem);
    EXPECT_EQ(l.Event, 0);
    EXPECT_EQ(FromDateTime(l.Time), At(2000, 1, 1, 0, 0, 0));
    EXPECT_EQ(l.Description, "boot");

    // A line cut short still yields its type, with an empty description.
    ASSERT_TRUE(TStatusLog::ParseLine("T7", l));
    EXPECT_EQ(l.Type, slTest);
    EXPECT_EQ(l.Event, 7);
    EXPECT_TRUE(l.Description.isEmpty());

    // Outside the format: unknown letters are dropped; impossible times keep the event.
    EXPECT_FALSE(TStatusLog::ParseLine("X001 13/12/26  14:05:33  what", l));
    EXPECT_FALSE(TStatusLog::ParseLine("", l));
    ASSERT_TRUE(TStatusLog::ParseLine("I003 31/02/26  25:61:00  idle", l));
    EXPECT_FALSE(l.TimeValid);
    EXPECT_EQ(l.Description, "idle");

    // Descriptions are single-byte text, at most 255 characters.
    ASSERT_TRUE(TStatusLog::ParseLine("S001 13/12/26  14:05:33  M\xfc" "nchen " + QByteArray(300, 'x'), l));
    EXPECT_TRUE(l.Description.startsWith(QString::fromUtf8("München ")));
    EXPECT_EQ(l.Description.size(), 255);
}

class StatusLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        log.OnAdded = [this](int i) { events.push_back("added " + std::to_string(i)); };
        log.OnChanged = [this](int i) { events.push_back("changed " + std::to_string(i)); };
    }
    TStatusLog log;
    std::vector<std::string> events;
};

TEST_F(StatusLogTest, ResultsBecomeDeliveryReportsOfTheLatestEntryOfTheirEvent)
{
    ASSERT_TRUE(log.AddLine("A005 13/12/26  14:00:00  RF Level Low"));
    ASSERT_TRUE(log.AddLine("S006 13/12/26  14:00:01  System started"));
    ASSERT_TRUE(log.AddLine("A005 13/12/26  14:00:02  RF Level Low again"));
    EXPECT_EQ(events, (std::vector<std::string>{"added 0", "changed 0", "added 1", "changed 1", "added 2", "changed 2"}));
    events.clear();

    ASSERT_TRUE(log.AddLine("R005 13/12/26  14:00:09  E-mail delivered"));
    EXPECT_EQ(log.Count(), 3); // results add no entry
    EXPECT_EQ(log.Entry(2).DeliveryReport, "E-mail delivered");
    EXPECT_TRUE(log.Entry(0).DeliveryReport.isEmpty());
    EXPECT_EQ(events, (std::vector<std::string>{"changed 2"}));
    EXPECT_EQ(log.FindLast(5), 2);
    EXPECT_EQ(log.FindLast(9), -1);

    // A result for an event nobody logged goes nowhere.
    events.clear();
    EXPECT_FALSE(log.AddLine("R009 13/12/26  14:00:09  SMS delivered"));
    EXPECT_TRUE(events.empty());
}

TEST_F(StatusLogTest, FilterHidesAndShowsByType)
{
    for (const char* line : {"S001 13/12/26  14:00:00  s", "A002 13/12/26  14:00:00  a", "I003 13/12/26  14:00:00  i",
                             "T004 13/12/26  14:00:00  t"})
        log.AddLine(line);
    const auto visible = [&] {
        std::string v;
        for (int i = 0; i < log.Count(); ++i)
            v += log.Entry(i).Visible ? '1' : '0';
        return v;
    };
    EXPECT_EQ(visible(), "1111");
    events.clear();
    log.SetFilter(sfEvents); // "Alarms"
    EXPECT_EQ(visible(), "0111");
    EXPECT_EQ(events.size(), 4u); // every entry announced
    log.SetFilter(sfSystem); // "System"
    EXPECT_EQ(visible(), "1000");
    // Entries added under a filter start with its verdict.
    log.AddLine("A005 13/12/26  14:00:00  a");
    EXPECT_FALSE(log.Entry(4).Visible);
    log.SetFilter(sfAll);
    EXPECT_EQ(visible(), "11111");

    bool cleared = false;
    log.OnCleared = [&] { cleared = true; };
    log.Clear();
    EXPECT_TRUE(cleared);
    EXPECT_EQ(log.Count(), 0);
}

TEST(ListenPlaylistTest, ThreeLinesWithoutFinalBreak)
{
    EXPECT_EQ(ListenPlaylistText("127.0.0.1", 8090), QByteArray("#EXTM3U\r\n#EXTINF:0,QM7100\r\nhttp://127.0.0.1:8090/QM7100"));

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("conf"));
    const QString file = ListenPlaylistFile(dir.path());
    EXPECT_TRUE(file.endsWith("/conf/listen.m3u"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(500, 'x')); // a longer file from before is replaced whole
    }
    QString error;
    ASSERT_TRUE(WriteListenPlaylist(file, "10.0.0.7", 8000, &error)) << error.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("#EXTM3U\r\n#EXTINF:0,QM7100\r\nhttp://10.0.0.7:8000/QM7100"));

    // Without the conf folder the file cannot be made, and the reason is given.
    QTemporaryDir bare;
    EXPECT_FALSE(WriteListenPlaylist(ListenPlaylistFile(bare.path()), "10.0.0.7", 8000, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(DeviceFormTextsTest, PresetCaptions)
{
    EXPECT_EQ(PresetCaption(87500, "CLASSIC"), " 87.50 CLASSIC");
    EXPECT_EQ(PresetCaption(107900, "NEWS"), "107.90 NEWS");
    EXPECT_EQ(PresetCaption(98000, ""), " 98.00 "); // an empty alias leaves the space
}

TEST(DeviceFormTextsTest, DeviationInformationAndCursorLabels)
{
    EXPECT_EQ(WindowSpanText(2), "2 min");
    EXPECT_EQ(MeasureTimeText(3723999), "01:02:03");
    EXPECT_EQ(MeasureTimeText(-5), "00:00:00");
    EXPECT_EQ(MeasureTimeText(qint64(30) * 3600 * 1000), "30:00:00");
    EXPECT_EQ(TotalDeviationInfo(75, "kHz", 7.24, "00:01:00"), "Total: ±75.0 kHz - Overshoot:7.2%, Measure Time:00:01:00 ");
    EXPECT_EQ(PosNegDeviationInfo(100, 1.5, -100, 2.5, "%", "00:00:09"),
              "Pos: 100.0 % - Overshoot:1.5%, Neg: -100.0 % - Overshoot:2.5%, Measure Time:00:00:09 ");
    EXPECT_EQ(DeviationCursorText(TCursorSide::Total, 75, "kHz", 7.24), " 75.0 kHz - 7.2% ");
    EXPECT_EQ(DeviationCursorText(TCursorSide::Neg, -75, "kHz", 3), " Neg: -75.0 kHz - 3.0% ");
    // Pieces pass through the translation.
    const TTranslator german = [](const char* s) { return QString::fromUtf8(s).replace("Pos:", "Pos.:"); };
    EXPECT_EQ(DeviationCursorText(TCursorSide::Pos, 75, "kHz", 3, german), " Pos.: 75.0 kHz - 3.0% ");
}

TEST(DeviceFormTextsTest, SpectrumSeriesFollowTheUnit)
{
    EXPECT_EQ(SpectrumSeriesCaption(0, "kHz"), "MPX Neg [kHz]");
    EXPECT_EQ(SpectrumSeriesCaption(2, "%"), "MPX [%]");
    EXPECT_EQ(SpectrumSeriesCaption(5, "%"), "LEFT [dB]");
    EXPECT_EQ(SpectrumSeriesCaption(9, "%"), "RF Level [dBµV]");
    EXPECT_EQ(SpectrumSeriesCaption(10, "%"), "MULTIPATH [%]");
    // Every channel and every trace exactly once.
    std::set<int> channels, traces;
    for (int row = 0; row < SpectrumSeriesCount; ++row) {
        channels.insert(SpectrumSeries(row).Channel);
        traces.insert(SpectrumSeries(row).Trace);
    }
    EXPECT_EQ(channels.size(), size_t(MeasChannelCount));
    EXPECT_EQ(traces.size(), size_t(TraceCount));
    EXPECT_EQ(SpectrumSeries(9).Channel, mcRf);
    EXPECT_EQ(SpectrumSeries(9).Trace, trRF);
}

} // namespace
