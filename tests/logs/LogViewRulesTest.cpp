/*
 * Checks the pure rules behind the log viewer, the cursor info panel and the settings pages
 * against fixed inputs. Most cases build a TMultiLogCollector from measurement lines of one
 * frequency through Collected, or parse one simulator line through Parse, and then compare the
 * texts and numbers the rules derive from them. The save tests write into a QTemporaryDir, so each
 * run starts from an empty folder and nothing outlives the test. The settings case copies one
 * edited TLogMgrSettings per page, so each reset is checked against the same starting values.
 */
#include "LogLines.h"
#include "logs/CursorInfoTexts.h"
#include "logs/LogLineParser.h"
#include "logs/LogMgrSettingsPages.h"
#include "logs/LogViewRules.h"
#include "logs/TDMLogMgr.h"
#include "logs/TMultiLogCollector.h"
#include "monitor/RdsCharTable.h"
#include "sim/TSimLogFiles.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace logtest;

namespace {

// A collector holding the given measurement lines of one frequency.
struct Collected {
    // Joins the lines into one CRLF-separated file named 05.log, starts the collector and waits up
    // to 30 s. A failed start or a timeout is only reported through EXPECT, so the test goes on
    // with whatever was collected.
    explicit Collected(std::initializer_list<std::string> times)
    {
        QByteArray file;
        for (const std::string& t : times)
            file += QByteArray::fromStdString(At(t)) + "\r\n";
        c.AddFile(QStringLiteral("05.log"), file);
        EXPECT_TRUE(c.Start());
        EXPECT_TRUE(c.WaitDone(30000));
    }
    TMultiLogCollector c;
};

// A line the parser rejects fails the test through EXPECT, but r is still returned, so later
// checks run against whatever the parser left in it.
TLogRecord Parse(const QByteArray& line)
{
    TLogRecord r;
    EXPECT_TRUE(LogLineParser::ParseLine(std::string_view(line.constData(), size_t(line.size())), r, ParsedTexts()));
    return r;
}

} // namespace

TEST(LogViewRules, FrequencyText)
{
    // The input counts in 10 kHz steps: 9850 / 100 gives 98, and the remainder 50 gives the two
    // decimals, so 98.50 MHz. 8760 keeps its trailing zero as 87.60.
    EXPECT_EQ(LogView::FrequencyText(9850), QStringLiteral("98.50 MHz"));
    EXPECT_EQ(LogView::FrequencyText(10110), QStringLiteral("101.10 MHz"));
    EXPECT_EQ(LogView::FrequencyText(8760), QStringLiteral("87.60 MHz"));
}

TEST(LogViewRules, FitSpanCoversFirstToLastRecord)
{
    // The span is the whole hours from the first to the last record plus one. 23:59:40 apart gives
    // 23 + 1 = 24, two and a half hours gives 2 + 1 = 3, exactly one hour gives 1 + 1 = 2, and
    // 59:59 still gives 0 + 1 = 1.
    const struct {
        std::initializer_list<std::string> times;
        int span;
    } cases[] = {
        {{"00:00:10", "12:00:00", "23:59:50"}, 24},
        {{"10:00:00", "11:00:00", "12:30:00"}, 3},
        {{"10:00:00"}, 1},
        {{"10:00:00", "10:59:59"}, 1},
        {{"10:00:00", "11:00:00"}, 2},
    };
    for (const auto& c : cases) {
        Collected col(c.times);
        EXPECT_EQ(LogView::FitSpan(col.c, 0), c.span) << *c.times.begin();
    }
    // An empty collector has no records at all, yet the span never drops below one hour.
    Collected none({});
    EXPECT_EQ(LogView::FitSpan(none.c, 0), 1);
}

TEST(LogViewRules, WindowAndNearestRecord)
{
    Collected col({"10:00:00", "10:05:00", "10:10:00", "12:30:00"});
    // The collector holds a single frequency, so index 1 yields no window.
    EXPECT_FALSE(LogView::WindowOf(col.c, 1, 1, 0)) << "no such frequency";
    // Frequency 0 with a 2 h span starting at record 1. The records run from 10:00:00 to 12:30:00,
    // so StartMax is the last index, 3. From is 10:05:00 as seconds of the day, 10 * 3600 + 300 =
    // 36300, and To lies two hours later.
    const auto w = LogView::WindowOf(col.c, 0, 2, 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Records, 4);
    EXPECT_EQ(w->StartMax, 3);
    EXPECT_EQ(w->StartTick, 1);
    EXPECT_EQ(w->TimeBegin, QStringLiteral("10:00:00"));
    EXPECT_EQ(w->TimeEnd, QStringLiteral("12:30:00"));
    EXPECT_EQ(w->SpanText, QStringLiteral("Window Span: 2 h"));
    EXPECT_EQ(w->StartText, QStringLiteral("Window Start: 10:05:00"));
    EXPECT_DOUBLE_EQ(w->From, 10 * 3600 + 300);
    EXPECT_DOUBLE_EQ(w->To, w->From + 7200);
    // A start index past the end is held at the last record, index 3.
    EXPECT_EQ(LogView::WindowOf(col.c, 0, 1, 99)->StartRecord, 3) << "the start stays on a record";

    // The records sit at 36000, 36300, 36600 and 45000 seconds. 36150 is exactly halfway between
    // the first two and goes to the earlier one; one second later it goes to the next. Times
    // before the first record or after the last pick the end records.
    const struct {
        double seconds;
        int record;
    } near[] = {{0, 0}, {36000, 0}, {36149, 0}, {36150, 0}, {36151, 1}, {36600, 2}, {86399, 3}};
    for (const auto& n : near)
        EXPECT_EQ(LogView::NearestRecord(col.c, 0, n.seconds), n.record) << n.seconds;
    // An unknown frequency index yields -1 instead of a record index.
    EXPECT_EQ(LogView::NearestRecord(col.c, 5, 0), -1);
}

TEST(LogViewRules, SaveFileNamesStayInTheFolder)
{
    // The name joins serial, two-digit day, three-letter month, year and the device's file name
    // with underscores.
    EXPECT_EQ(LogView::SaveFileName(QStringLiteral("ABC12345"), 2013, 1, 5, QStringLiteral("05.log")),
              QStringLiteral("ABC12345_05_Jan_2013_05.log"));
    EXPECT_EQ(LogView::SaveFileName(QStringLiteral("S1"), 2014, 12, 31, QStringLiteral("31.log")), QStringLiteral("S1_31_Dec_2014_31.log"));
    // A month outside 1..12 has no name, so it is written as two digits, here 00.
    EXPECT_EQ(LogView::SaveFileName(QStringLiteral("S1"), 2014, 0, 3, QStringLiteral("x")), QStringLiteral("S1_03_00_2014_x"));
    // Path parts in the serial or the file name must not survive: the result keeps no separator of
    // either kind and no leading dot.
    const QString hostile = LogView::SaveFileName(QStringLiteral("../.."), 2013, 1, 5, QStringLiteral("..\\..\\evil/x.log"));
    EXPECT_FALSE(hostile.contains(u'/'));
    EXPECT_FALSE(hostile.contains(u'\\'));
    EXPECT_FALSE(hostile.startsWith(u'.'));
}

TEST(LogViewRules, SaveLogWritesOnceAndNamesAFailure)
{
    QTemporaryDir dir;
    TStoredLog log;
    log.Key = TLogKey {QStringLiteral("ABC12345"), 2013, 1, 5, QStringLiteral("05.log")};
    log.Data = "line one\r\nline two\r\n";
    // The first save of a key creates the file named by SaveFileName and writes Data unchanged.
    EXPECT_EQ(LogView::SaveLog(dir.path(), log), LogView::srWritten);
    QFile f(dir.filePath(QStringLiteral("ABC12345_05_Jan_2013_05.log")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), log.Data);
    f.close();

    log.Data = "other";
    // A second save of the same key reports srExists and keeps the first contents, even though
    // Data now differs.
    EXPECT_EQ(LogView::SaveLog(dir.path(), log), LogView::srExists);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("line one\r\nline two\r\n")) << "an existing file is never overwritten";

    QString error;
    // A folder that does not exist makes the write fail, and the error text names the file that
    // could not be written.
    EXPECT_EQ(LogView::SaveLog(dir.filePath(QStringLiteral("missing/folder")), log, &error), LogView::srFailed);
    EXPECT_TRUE(error.contains(QStringLiteral("ABC12345_05_Jan_2013_05.log"))) << error.toStdString();
}

TEST(CursorInfoTexts, KnownLineFromTheSimulator)
{
    TSimLogLine v;
    v.Hour = 13;
    v.Minute = 4;
    v.Second = 55;
    v.FrequencyKHz = 98500;
    v.Alarm = 3;
    v.Rf = 65.2;
    v.MpxAverage = 75.3;
    v.MpxPeak = 82.1;
    v.MpxMinimum = 12;
    v.Pilot = 7.5;
    v.Rds = 3.9;
    v.Stereo = 2;
    v.LeftAverage = -12.4;
    v.RightAverage = -11.9;
    v.LeftPeak = -3.1;
    v.RightPeak = -3.3;
    v.LeftMinimum = -40.2;
    v.RightMinimum = -41;
    v.Multipath = 2.5;
    v.RdsPresent = true;
    v.Rbds = true;
    v.RdsQuality = 99.5;
    v.Ber = 0.0012;
    v.Pi = "D3C1";
    v.Ps = "K\xC4LTE  ";
    v.Pty = "POP M";
    v.Music = false;
    v.Ta = true;
    v.Tp = false;
    v.Di = 9;
    v.RtFlag = 'B';
    v.RadioText = "Gr\x91\xDF Gott";
    v.AfMethod = 'A';
    v.AfKHz = {87600, 95200};
    // Builds a full measurement line with the simulator's writer and parses it back, so the texts
    // are checked on what the parser really yields.
    const TLogRecord r = Parse(TSimLogFiles::MeasurementLine(v));

    // The second argument picks the RDS character table used for PS and radiotext. Table 1 is used
    // here and table 3 below.
    const TCursorInfoTexts t = TCursorInfoTexts::Of(r, 1);
    EXPECT_EQ(t.Caption, QStringLiteral("Cursor Info: 13:04:55"));
    // Levels show one decimal, so 12 becomes 12.0 and -41 becomes -41.0. The order is the panel's
    // own: MPX, pilot and RDS first, then left, right, RF and multipath, which differs from the
    // field order above.
    const char* levels[TCursorInfoTexts::LevelCount] = {"75.3", "82.1", "12.0", "7.5", "3.9", "-12.4", "-3.1",
                                                        "-40.2", "-11.9", "-3.3", "-41.0", "65.2", "2.5"};
    for (int i = 0; i < TCursorInfoTexts::LevelCount; ++i)
        EXPECT_EQ(t.Levels[size_t(i)], QString::fromLatin1(levels[i])) << i;
    // Alarm 3 shows as Active, Stereo 2 as F.Mono, and Music false further down reads SPEECH.
    EXPECT_EQ(t.AlarmStatus, QStringLiteral("Active"));
    EXPECT_EQ(t.Stereo, QStringLiteral("F.Mono"));
    EXPECT_EQ(t.RdsPresent, QStringLiteral("Yes"));
    EXPECT_EQ(t.RdsMode, QStringLiteral("RBDS"));
    EXPECT_EQ(t.Quality, QStringLiteral("99.5"));
    EXPECT_EQ(t.Ber, QStringLiteral("0.0012"));
    EXPECT_EQ(t.PI, QStringLiteral("D3C1"));
    // PTY keeps the padding to eight characters it has in the log column.
    EXPECT_EQ(t.PTY, QStringLiteral("POP M   ")) << "as the column holds it";
    EXPECT_EQ(t.MusicSpeech, QStringLiteral("SPEECH"));
    EXPECT_EQ(t.TA, QStringLiteral("ON"));
    EXPECT_EQ(t.TP, QStringLiteral("OFF"));
    EXPECT_EQ(t.DI, QStringLiteral("9"));
    EXPECT_EQ(t.AfCount, QStringLiteral("2"));
    EXPECT_EQ(t.AfMethod, QStringLiteral("A"));
    // AF frequencies given in kHz show one decimal in MHz, so 87600 becomes 87.6 MHz, and AfCount
    // is their number.
    EXPECT_EQ(t.AfLines, QStringList({QStringLiteral("87.6 MHz"), QStringLiteral("95.2 MHz")}));
    // PS and radiotext through the chosen RDS table: 0xC4 and 0x91 differ between G0 and G1.
    EXPECT_TRUE(t.PS.startsWith(QStringLiteral("K") + QChar(0x00CD) + QStringLiteral("LTE"))) << t.PS.toStdString();
    EXPECT_EQ(t.PS, RdsToText(r.PS.Bytes(), 1));
    // The radiotext gets its A/B flag in brackets in front of the decoded bytes.
    EXPECT_EQ(t.RT, QStringLiteral("[B] ") + RdsToText(r.RadioText.Bytes(), 1));
    EXPECT_TRUE(t.RT.startsWith(QStringLiteral("[B] Gr")));
    // Table 3 must decode the same bytes differently from table 1, which shows that the table
    // choice reaches both PS and RT.
    const TCursorInfoTexts g2 = TCursorInfoTexts::Of(r, 3);
    EXPECT_NE(g2.PS, t.PS);
    EXPECT_NE(g2.RT, t.RT);
    EXPECT_EQ(g2.PS, RdsToText(r.PS.Bytes(), 3));
    EXPECT_EQ(g2.RT, QStringLiteral("[B] ") + RdsToText(r.RadioText.Bytes(), 3));
}

TEST(CursorInfoTexts, RecordWithoutRdsLeavesRdsFieldsEmpty)
{
    TSimLogLine v;
    v.RdsPresent = false;
    // Only RdsPresent is set here; every other field keeps the defaults of TSimLogLine.
    const TCursorInfoTexts t = TCursorInfoTexts::Of(Parse(TSimLogFiles::MeasurementLine(v)), 1);
    EXPECT_EQ(t.RdsPresent, QStringLiteral("No"));
    // Without RDS every RDS-derived text is empty rather than a placeholder; only RdsPresent says
    // No.
    for (const QString& s : {t.PI, t.PS, t.PTY, t.RT, t.AfCount, t.AfMethod, t.RdsMode, t.Ber})
        EXPECT_TRUE(s.isEmpty()) << s.toStdString();
    EXPECT_TRUE(t.AfLines.isEmpty());
}

TEST(LogMgrSettingsPages, DefaultResetsOnlyItsPage)
{
    using S = TLogMgrSettings;
    // Every setting touched here differs from its default, so a reset shows up as a return to the
    // default value.
    S edited;
    edited.SetSaveGeneralLog(false);
    edited.SetKeepFilesOnDevice(false);
    edited.SetWidth(1234);
    // Visuals 1 to 21 all get the same colour and alternating shown flags.
    for (int n = 1; n <= 21; ++n) {
        edited.SetVisualColor(n, 0x00123456);
        edited.SetVisualShown(n, n % 2 == 0);
    }
    edited.SetCursorFollowsMouse(false);
    const S defaults;

    S downloader = edited;
    // The downloader page resets its two switches only; visual colours keep their edited values.
    RestoreLogMgrDefaults(downloader, lpDownloader);
    EXPECT_TRUE(downloader.SaveGeneralLog());
    EXPECT_TRUE(downloader.KeepFilesOnDevice());
    EXPECT_EQ(downloader.VisualColor(S::vsRF), 0x00123456u);

    S visuals = edited;
    // Common visuals reset the chart background, grid, cursor, axis and line width entries, with
    // line width stored as a colour value of 1. Their shown flags stay edited, and so do the trace
    // colours and the downloader switches.
    RestoreLogMgrDefaults(visuals, lpCommonVisuals);
    EXPECT_EQ(visuals.VisualColor(S::vsChartBackground), clBtnFace);
    EXPECT_EQ(visuals.VisualColor(S::vsGrid), 0x00000000u);
    EXPECT_EQ(visuals.VisualColor(S::vsCursor), 0x00008000u);
    EXPECT_EQ(visuals.VisualColor(S::vsAxis), 0x00000000u);
    EXPECT_EQ(visuals.VisualColor(S::vsLineWidth), 1u);
    EXPECT_EQ(visuals.VisualShown(S::vsGrid), edited.VisualShown(S::vsGrid)) << "shown flags stay";
    EXPECT_EQ(visuals.VisualColor(S::vsRF), 0x00123456u);
    EXPECT_FALSE(visuals.SaveGeneralLog());

    S viewer = edited;
    // The viewer page resets the colour and shown flag of each trace from vsRF to vsFileMarkers,
    // and the cursor option. The grid colour and the width stay edited.
    RestoreLogMgrDefaults(viewer, lpViewer);
    for (int n = S::vsRF; n <= S::vsFileMarkers; ++n) {
        EXPECT_EQ(viewer.VisualColor(n), defaults.VisualColor(n)) << n;
        EXPECT_EQ(viewer.VisualShown(n), defaults.VisualShown(n)) << n;
    }
    // In the defaults these six traces are shown.
    for (int n : {S::vsRF, S::vsMpxAverage, S::vsPilot, S::vsRds, S::vsLeftAverage, S::vsRightAverage})
        EXPECT_TRUE(viewer.VisualShown(n)) << n;
    EXPECT_TRUE(viewer.CursorFollowsMouse());
    EXPECT_EQ(viewer.VisualColor(S::vsGrid), 0x00123456u);
    EXPECT_EQ(viewer.Width(), 1234);

    S all = edited;
    // A page value that names no page resets every setting, so the result equals a
    // default-constructed one.
    RestoreLogMgrDefaults(all, 99);
    EXPECT_TRUE(all == defaults);
}
