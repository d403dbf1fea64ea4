/*
 * Checks the simulator's log files against the receiver's fixed-column line layout.
 * TemplateColumns derives the column positions from a character template and checks them against
 * the documented table; Cut and Number then read single columns from generated lines. The tests go
 * from single measurement and marker lines, to whole day files read back by the program's
 * LogLineParser, to the year/month/day folder tree with deletes and folder removal, and finally to
 * writing that tree to disk. Most day-file tests share the Logger configuration and the fixed time
 * kNow, so their expected counts and times follow from those two values.
 */
#include "logs/LogLineParser.h"
#include "sim/TSimLogFiles.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The receiver's line layout: every run of one repeated character is a column.
const char kTemplate[] =
    "11 22 33 4444 555555 666666 77777 8888 99999 AAAAA BBBBB CCCCC DDDDD EEEEEE FFFFF GGGGG HHHHHH IIIIII JJJJJJ "
    "KKKKKK LLLLLL MMMMMM NNNN OOOOO PPPPPP QQQQ RRRRRRRR SSSSSSSS T   UUU VVV WW  X    "
    "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ a    bb  "
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc";

// One column of a log line, in the same 1-based inclusive positions as the documented table.
struct Column {
    int first, last; // 1-based, inclusive
};

// The column positions as the reader documents them.
const std::vector<Column> kColumns = {
    {1, 2}, {4, 5}, {7, 8}, {10, 13}, {15, 20}, {22, 27}, {29, 33}, {35, 38}, {40, 44}, {46, 50},
    {52, 56}, {58, 62}, {64, 68}, {70, 75}, {77, 81}, {83, 87}, {89, 94}, {96, 101}, {103, 108}, {110, 115},
    {117, 122}, {124, 129}, {131, 134}, {136, 140}, {142, 147}, {149, 152}, {154, 161}, {163, 170}, {172, 172},
    {176, 178}, {180, 182}, {184, 185}, {188, 188}, {193, 256}, {258, 258}, {263, 264}, {267, 1024}};

// Scans the template for runs of one repeated character, skipping blanks; "11 22 33" gives {1,2},
// {4,5}, {7,8}.
std::vector<Column> TemplateColumns()
{
    std::vector<Column> cols;
    const std::string t = kTemplate;
    for (size_t i = 0; i < t.size();) {
        if (t[i] == ' ') {
            ++i;
            continue;
        }
        size_t j = i;
        // A run ends at the first different character, so neighbouring columns need different
        // letters or a blank between them.
        while (j < t.size() && t[j] == t[i])
            ++j;
        cols.push_back({int(i) + 1, int(j)});
        i = j;
    }
    // The run of 'c' starts at 267; widening it to 1024 marks it as the open-ended last column
    // that Cut treats specially.
    cols.back().last = 1024; // the last column runs to the end of the line
    return cols;
}

// A column's text; characters past the end of a short line read as blanks.
QByteArray Cut(const QByteArray& line, const Column& c)
{
    // Cuts one column's bytes from a line, e.g. {7,8} on a 5-byte line gives two blanks.
    QByteArray out;
    // Only the open-ended column (last == 1024) stops at the line's end; any other column is
    // always its full width, padded with blanks.
    for (int p = c.first; p <= c.last && (c.last != 1024 || p <= line.size()); ++p)
        out += p <= line.size() ? line[p - 1] : ' ';
    return out;
}

// Numbers are read digit by digit, a "-" anywhere making them negative.
int Number(const QByteArray& text)
{
    // Ignores dots and other non-digits, so "61.3" reads as 613 and "-10.2" as -102; a blank
    // column reads as 0.
    int v = 0;
    for (char ch : text)
        if (ch >= '0' && ch <= '9')
            v = v * 10 + (ch - '0');
    return text.contains('-') ? -v : v;
}

TEST(SimLogFiles, TemplateGivesTheDocumentedColumns)
{
    const std::vector<Column> cols = TemplateColumns();
    ASSERT_EQ(cols.size(), kColumns.size());
    for (size_t i = 0; i < cols.size(); ++i) {
        EXPECT_EQ(cols[i].first, kColumns[i].first) << "column " << i;
        EXPECT_EQ(cols[i].last, kColumns[i].last) << "column " << i;
    }
}

// Builds one line with every field set and checks each column as exact text or as the number
// Number reads from it.
TEST(SimLogFiles, MeasurementLineFillsEveryColumn)
{
    TSimLogLine v;
    v.Hour = 9;
    v.Minute = 5;
    v.Second = 42;
    v.Channel = 12;
    v.FrequencyKHz = 98500;
    v.Alarm = 3;
    v.Rf = 61.26;
    v.MpxAverage = 42.04;
    v.MpxPeak = 75.3;
    v.MpxMinimum = 18.7;
    v.Pilot = 6.8;
    v.Rds = 3.5;
    v.Stereo = 2;
    v.LeftAverage = -10.2;
    v.RightAverage = -9.8;
    v.LeftPeak = -4.1;
    v.RightPeak = -3.9;
    v.LeftMinimum = -25.5;
    v.RightMinimum = -24.4;
    v.Multipath = 2.3;
    v.RdsPresent = true;
    v.Rbds = true;
    v.RdsQuality = 97.4;
    v.Ber = 0.0012;
    v.Pi = "D3C2";
    v.Ps = "SIMRADIO";
    v.Pty = "Pop M";
    v.Music = true;
    v.Ta = false;
    v.Tp = true;
    v.Di = 1;
    v.RtFlag = 'B';
    v.RadioText = "Simulated receiver - radiotext";
    v.AfMethod = 'A';
    v.AfKHz = {87600, 101300};
    const QByteArray line = TSimLogFiles::MeasurementLine(v);

    struct Expect {
        int column;
        QByteArray text;  // exact text of the column, or
        int number;       // the number it reads as when text is empty
    };
    // Numbers come out with their decimal points dropped: 98500 kHz reads 9850, Rf 61.26 reads 613
    // (one decimal, rounded), Ber 0.0012 reads 12.
    const std::vector<Expect> expected = {
        {0, "", 9}, {1, "", 5}, {2, "", 42}, {3, "", 12}, {4, "", 9850}, {5, "Active", 0}, {6, "", 613},
        {7, "kHz ", 0}, {8, "", 420}, {9, "", 753}, {10, "", 187}, {11, "", 68}, {12, "", 35},
        {13, "F.Mono", 0}, {14, "", -102}, {15, "", -98}, {16, "", -41}, {17, "", -39}, {18, "", -255},
        {19, "", -244}, {20, "", 23}, {21, "Yes   ", 0}, {22, "RBDS", 0}, {23, "", 974}, {24, "", 12},
        {25, "D3C2", 0}, {26, "SIMRADIO", 0}, {27, "Pop M   ", 0}, {28, "M", 0}, {29, "Off", 0},
        {30, "On ", 0}, {31, "", 1}, {32, "B", 0}, {33, QByteArray("Simulated receiver - radiotext").leftJustified(64), 0},
        {34, "A", 0}, {35, "", 2}, {36, "87.6 101.3", 0}};
    for (const Expect& e : expected) {
        const QByteArray got = Cut(line, kColumns[size_t(e.column)]);
        if (e.text.isEmpty()) {
            EXPECT_EQ(Number(got), e.number) << "column " << e.column << ": \"" << got.constData() << '"';
        } else {
            EXPECT_EQ(got, e.text) << "column " << e.column;
        }
    }
    // The blanks between columns stay blanks, apart from the time's colons.
    const std::vector<Column> cols = TemplateColumns();
    // Positions 1 to 266 cover every column except the open-ended last one.
    for (int p = 1; p < 267; ++p) {
        const bool inColumn = std::any_of(cols.begin(), cols.end(), [p](const Column& c) { return p >= c.first && p <= c.last; });
        // Positions 3 and 6 hold the colons between hour, minute and second, so they are the only
        // gaps allowed to be non-blank.
        if (!inColumn && p != 3 && p != 6) {
            EXPECT_EQ(line[p - 1], ' ') << "position " << p;
        }
    }
}

// Feeds a generated day through the program's own LogLineParser; no record may come back as
// lkUnreadable.
TEST(SimLogFiles, TheProgramsParserReadsBackEveryLineOfADay)
{
    TSimConfig c;
    c.Serial = "PARSE001";
    c.Stations = {TSimStation{88100, 55}};
    c.AltFreqs = {TSimAltFreq{87600, false}, TSimAltFreq{101300, true}};
    c.Rbds = true;
    TSimLogFiles files(c);
    const QDateTime now(QDate(2013, 1, 6), QTime(18, 0));
    // The restart at 07:00:01 must show up as an lkInterrupt record.
    files.AddRestart(QDateTime(now.date(), QTime(7, 0, 1)));
    std::vector<TLogRecord> records;
    TLogTexts texts;
    const QByteArray day = files.DayFile(now.date(), now);
    LogLineParser::ParseBuffer(day, records, texts);
    int measured = 0, markers = 0;
    for (const TLogRecord& r : records) {
        ASSERT_NE(r.Kind, lkUnreadable) << r.Text.Bytes().constData();
        if (r.Kind == lkInterrupt) {
            ++markers;
            continue;
        }
        ++measured;
        // Two channels are logged, and only the one reading 9850 carries RDS; its AF list
        // 87600/101300 comes out as the text "87.6 101.3".
        EXPECT_TRUE(r.Frequency == 9850 || r.Frequency == 8810) << r.Frequency;
        EXPECT_EQ(r.PercentUnit, 1); // RBDS receivers give deviations in percent
        EXPECT_EQ(r.Stereo, 1);
        if (r.Frequency == 9850) {
            EXPECT_EQ(r.RdsPresent, 1);
            EXPECT_EQ(r.Rbds, 1);
            EXPECT_EQ(r.PI.Bytes(), "D3C2");
            EXPECT_EQ(r.PS.Bytes(), "SIMRADIO");
            EXPECT_EQ(r.AfCount, 2);
            EXPECT_EQ(r.Text.Bytes(), "87.6 101.3");
        } else {
            EXPECT_EQ(r.RdsPresent, 0);
        }
    }
    // Two channels every five minutes up to 18:00; an outage takes an hour at most.
    EXPECT_LE(measured, 2 * (18 * 12 + 1));
    // 18 * 12 + 1 = 217 five-minute slots from 00:00 to 18:00 inclusive, times two channels, gives
    // at most 434 lines; an outage of up to an hour can take 13 slots per channel, so more than
    // 408 must remain.
    EXPECT_GT(measured, 2 * (18 * 12 + 1) - 2 * 13);
    EXPECT_GE(markers, 1); // the reset at 07:00:01
}

// Covers the other words each column can hold: percent units, the alarm value 4, mono, plain RDS
// and an empty AF list.
TEST(SimLogFiles, WordsAndUnitsOfTheOtherCases)
{
    TSimLogLine v;
    v.Percent = true;
    v.Alarm = 4;
    v.Stereo = 0;
    v.RdsPresent = false;
    const QByteArray noRds = TSimLogFiles::MeasurementLine(v);
    EXPECT_EQ(Cut(noRds, kColumns[7]), "%   ");
    EXPECT_EQ(Cut(noRds, kColumns[5]).left(1), "R");
    EXPECT_EQ(Cut(noRds, kColumns[13]).mid(1, 1), "o");
    EXPECT_EQ(Cut(noRds, kColumns[21]).left(1), "N");
    // 129 is the last position of column 21, which holds the RDS flag.
    EXPECT_LE(noRds.size(), 129); // nothing is written after the RDS flag

    v.RdsPresent = true;
    v.Stereo = 1;
    v.AfKHz.clear();
    const QByteArray rds = TSimLogFiles::MeasurementLine(v);
    EXPECT_EQ(Cut(rds, kColumns[13]).mid(1, 1), "t");
    EXPECT_EQ(Cut(rds, kColumns[22]).mid(1, 1), "D"); // RDS, not RBDS
    EXPECT_EQ(Cut(rds, kColumns[35]).left(1), "N");   // no AF list

    // Markers are "@HH:MM:SS", a blank, the text and a closing "!".
    EXPECT_EQ(TSimLogFiles::MarkerLine(12, 30, 5, "Power fail"), "@12:30:05 Power fail!");
}

// Two configured stations and one alternative frequency: the day files carry three channels,
// logged every 300 s over 30 days.
TSimConfig Logger()
{
    TSimConfig c;
    c.Serial = "LOG00001";
    c.Stations = {TSimStation{88100, 55}, TSimStation{101300, 48}};
    c.AltFreqs = {TSimAltFreq{87600, false}};
    c.LogIntervalSeconds = 300;
    c.LogDays = 30;
    return c;
}

// Seven seconds past the 12:00 slot, so all three 12:00 lines exist; the third of them is stamped
// 12:00:04.
const QDateTime kNow(QDate(2013, 2, 3), QTime(12, 0, 7));

TEST(SimLogFiles, DayFilesHoldEveryChannelInTimeOrderWithMarkersAfterOutages)
{
    const TSimLogFiles files(Logger());
    // Days returns 30 dates ending with today.
    const QList<QDate> days = files.Days(kNow);
    ASSERT_EQ(days.size(), 30);
    EXPECT_EQ(days.last(), kNow.date());
    int outages = 0;
    for (const QDate& d : days) {
        const QByteArray file = files.DayFile(d, kNow);
        ASSERT_TRUE(file.endsWith("\r\n"));
        // Because the file ends in "\r\n", the split leaves an empty last element.
        QList<QByteArray> lines = file.split('\n');
        lines.removeLast(); // after the last line end
        int last = -1, measured = 0;
        QSet<int> freqs;
        for (QByteArray line : lines) {
            ASSERT_TRUE(line.endsWith('\r'));
            line.chop(1);
            ASSERT_FALSE(line.isEmpty());
            if (line[0] == '@') {
                EXPECT_TRUE(line.endsWith("Power fail!")) << line.constData();
                // A marker's time is read from positions 1, 4 and 7 of "@HH:MM:SS".
                const int at = Number(line.mid(1, 2)) * 3600 + Number(line.mid(4, 2)) * 60 + Number(line.mid(7, 2));
                // A marker must follow the line before it; last is left unchanged, so the next
                // measurement is still compared with the line before the marker.
                EXPECT_GT(at, last);
                ++outages;
                continue;
            }
            // Lines that start with neither '@' nor a digit are headers.
            if (line[0] < '0' || line[0] > '9')
                continue; // headers
            // Measurement times come from the first three columns and must strictly increase
            // through the file.
            const int at = Number(Cut(line, kColumns[0])) * 3600 + Number(Cut(line, kColumns[1])) * 60 + Number(Cut(line, kColumns[2]));
            EXPECT_GT(at, last) << line.constData();
            last = at;
            ++measured;
            freqs.insert(Number(Cut(line, kColumns[4])));
            EXPECT_EQ(Cut(line, kColumns[7]), "kHz ");
            const int rf = Number(Cut(line, kColumns[6]));
            EXPECT_GT(rf, 300);
            EXPECT_LT(rf, 800);
        }
        // Every day carries all three channels: 9850, 8810 and 10130.
        EXPECT_EQ(freqs, (QSet<int>{9850, 8810, 10130})) << d.toString().toStdString();
        if (d < kNow.date()) {
            // 3 * 288 = 864 lines make a full day; an outage of up to an hour removes 3 * 13 = 39,
            // so more than 825 must remain.
            EXPECT_GT(measured, 3 * 288 - 3 * 13) << d.toString().toStdString(); // an outage takes an hour at most
        } else {
            // Today's file stops at kNow, with the third 12:00 channel at 12:00:04.
            EXPECT_EQ(last, 12 * 3600 + 4); // today: written up to now (the third channel of 12:00)
        }
    }
    EXPECT_GT(outages, 2);
}

TEST(SimLogFiles, TodayGrowsDaysReadTheSameAndResetsLeaveMarkers)
{
    TSimLogFiles files(Logger());
    // Today's file only grows: the 08:00 content must be an exact prefix of the noon content.
    const QByteArray morning = files.DayFile(kNow.date(), QDateTime(kNow.date(), QTime(8, 0)));
    const QByteArray noon = files.DayFile(kNow.date(), kNow);
    EXPECT_TRUE(noon.startsWith(morning));
    EXPECT_GT(noon.size(), morning.size());
    // Two separate instances produce the same bytes for a past day, so a day's content depends
    // only on the configuration and the date.
    EXPECT_EQ(TSimLogFiles(Logger()).DayFile(kNow.date().addDays(-3), kNow), files.DayFile(kNow.date().addDays(-3), kNow));
    // A day after kNow has no content.
    EXPECT_TRUE(files.DayFile(kNow.date().addDays(1), kNow).isEmpty());

    files.AddRestart(QDateTime(kNow.date(), QTime(10, 0, 9)));
    const QByteArray after = files.DayFile(kNow.date(), kNow);
    // The reset at 10:00:09 is placed between the 10:00:04 line and the 10:05:00 line.
    const int marker = after.indexOf("\r\n@10:00:09 Reset!\r\n");
    ASSERT_GT(marker, 0);
    // Between the last line before the reset and the first one after it.
    EXPECT_TRUE(after.mid(marker - 300, 300).contains("\r\n10:00:04 "));
    EXPECT_TRUE(after.mid(after.indexOf("\r\n", marker + 2) + 2).startsWith("10:05:00 "));
    // "@10:00:09 Reset!" is 16 bytes plus "\r\n" = 18, so the restart only adds the marker and
    // removes no measurement line.
    EXPECT_EQ(after.size(), noon.size() + 18);
}

TEST(SimLogFiles, TreeByYearMonthDayWithDeletesAndRemovedFolders)
{
    TSimLogFiles files(Logger());
    QList<TSimLogEntry> e;
    // The root lists only the year; the 30 days before kNow run from 5 January to 3 February 2013.
    ASSERT_TRUE(files.List("/", kNow, &e));
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e[0].Name, "2013");
    EXPECT_TRUE(e[0].Directory);
    // Backslash separators and trailing slashes are both accepted in paths.
    ASSERT_TRUE(files.List("\\2013", kNow, &e));
    ASSERT_EQ(e.size(), 2);
    EXPECT_EQ(e[0].Name, "JAN");
    EXPECT_EQ(e[1].Name, "FEB");
    ASSERT_TRUE(files.List("/2013/FEB/", kNow, &e));
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[0].Name, "01.log");
    // A listed file's Size equals the length of DayFile at the same time.
    EXPECT_EQ(e[2].Size, files.DayFile(kNow.date(), kNow).size());
    EXPECT_FALSE(files.List("/2013/MAR", kNow, &e));
    // A day file is not a folder, so listing it fails.
    EXPECT_FALSE(files.List("/2013/FEB/01.log", kNow, &e));

    EXPECT_EQ(TSimLogFiles::DayPath(QDate(2013, 1, 5)), "/2013/JAN/05.log");
    EXPECT_EQ(TSimLogFiles::DayOfPath("\\2013\\JAN\\05.log"), QDate(2013, 1, 5));
    // A day name must have two digits: "5.log" gives an invalid date.
    EXPECT_FALSE(TSimLogFiles::DayOfPath("/2013/JAN/5.log").isValid());

    // A month folder goes only once it is empty; the root and files are not folders.
    EXPECT_FALSE(files.RemoveDir("/2013/FEB", kNow));
    EXPECT_TRUE(files.Delete("/2013/FEB/01.log", kNow));
    // Deleting the same file twice fails the second time.
    EXPECT_FALSE(files.Delete("/2013/FEB/01.log", kNow));
    EXPECT_TRUE(files.Delete("/2013/FEB/02.log", kNow));
    EXPECT_TRUE(files.Delete("/2013/FEB/03.log", kNow));
    ASSERT_TRUE(files.List("/2013/FEB", kNow, &e));
    EXPECT_TRUE(e.isEmpty());
    EXPECT_TRUE(files.RemoveDir("/2013/FEB", kNow));
    EXPECT_FALSE(files.RemoveDir("/2013/FEB", kNow));
    // The root cannot be removed.
    EXPECT_FALSE(files.RemoveDir("/", kNow));
    ASSERT_TRUE(files.List("/2013", kNow, &e));
    // Only JAN is left under 2013.
    ASSERT_EQ(e.size(), 1);

    // Today's file comes back with the next line written after its deletion, header first.
    const QDateTime later = kNow.addSecs(600);
    // Ten minutes later, today's file is back in the re-created FEB folder.
    ASSERT_TRUE(files.List("/2013/FEB", later, &e));
    ASSERT_EQ(e.size(), 1);
    const QByteArray regrown = files.DayFile(kNow.date(), later);
    // The regrown file starts with the header "QM7100 <serial> log <yyyy-MM-dd>", and lines from
    // before the deletion are gone.
    EXPECT_TRUE(regrown.startsWith("QM7100 LOG00001 log 2013-02-03\r\n"));
    EXPECT_FALSE(regrown.contains("\r\n12:00:00 "));
    EXPECT_TRUE(regrown.contains("\r\n12:05:00 "));
}

TEST(SimLogFiles, WritesTheTreeToDisk)
{
    TSimConfig c = Logger();
    // Three days back from 3 February means only 1 to 3 February are written, so no 31 January
    // file appears.
    c.LogDays = 3;
    const TSimLogFiles files(c);
    QTemporaryDir dir;
    ASSERT_TRUE(files.WriteTree(dir.path(), kNow));
    QFile f(dir.path() + "/2013/FEB/02.log");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file on disk must be byte-for-byte the same as DayFile for that day.
    EXPECT_EQ(f.readAll(), files.DayFile(QDate(2013, 2, 2), kNow));
    EXPECT_TRUE(QFile::exists(dir.path() + "/2013/FEB/03.log"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/2013/JAN/31.log"));
}

} // namespace
