/*
 * Tests band baselines: BaselineFile maps a serial to a file in the conf folder, SaveBaseline and
 * LoadBaseline write a spectrum and read it back and refuse malformed text, and
 * CompareWithBaseline reports level changes as runs past a threshold. Levels are hundredths of a
 * dB, so a threshold of 1000 means 10 dB.
 */
#include "analysis/TBandBaseline.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Both ends are included: Flat(90000, 90100, 10, …) gives 11 points.
std::vector<TBandPoint> Flat(int from, int to, int step, double level)
{
    std::vector<TBandPoint> p;
    for (int f = from; f <= to; f += step)
        p.push_back({double(f), level});
    return p;
}

TEST(TBandBaselineTest, FileNamesStayInsideTheConfFolder)
{
    // Each '.', '/', '\\' and ':' in a serial becomes '_', so "../../x" turns into six underscores
    // and x, and an empty serial becomes "_".
    const struct {
        const char* serial;
        const char* file;
    } cases[] = {
        {"QM000123", "/prog/conf/QM000123.baseline"},
        {"../../x", "/prog/conf/______x.baseline"},
        {"a/b\\c:d", "/prog/conf/a_b_c_d.baseline"},
        {"", "/prog/conf/_.baseline"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BaselineFile(QStringLiteral("/prog"), QString::fromUtf8(c.serial)), QString::fromUtf8(c.file)) << c.serial;
}

TEST(TBandBaselineTest, SavedPointsComeBackAndBadFilesAreRefused)
{
    QTemporaryDir dir;
    const QString file = BaselineFile(dir.path(), QStringLiteral("S1"));
    const std::vector<TBandPoint> points = {{87000, 1200}, {87005, 1350}, {87010, 6000}};
    ASSERT_TRUE(SaveBaseline(file, points));
    std::vector<TBandPoint> back;
    ASSERT_TRUE(LoadBaseline(file, &back));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].FrequencyKHz, 87010);
    EXPECT_EQ(back[2].Level, 6000);

    // A file needs the header line, then lines of exactly two numeric fields with frequencies that
    // rise from line to line.
    const struct {
        const char* name;
        QByteArray text;
    } bad[] = {
        {"no header", "87000 1200\n"},
        {"word for a level", "QM7100 band baseline 1\n87000 loud\n"},
        {"frequencies going back", "QM7100 band baseline 1\n87005 1\n87000 2\n"},
        {"three fields", "QM7100 band baseline 1\n87000 1 2\n"},
    };
    for (const auto& b : bad) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b.text);
        f.close();
        QString why;
        EXPECT_FALSE(LoadBaseline(file, &back, &why)) << b.name;
        // On failure the output vector is emptied and the reason is filled in, even though back
        // held three points before.
        EXPECT_TRUE(back.empty()) << b.name;
        EXPECT_FALSE(why.isEmpty()) << b.name;
    }
    // The reason argument is optional; a missing file fails as well.
    EXPECT_FALSE(LoadBaseline(dir.filePath(QStringLiteral("missing")), &back));
}

TEST(TBandBaselineTest, DifferencesAreRunsBeyondTheThresholdWithHysteresis)
{
    const std::vector<TBandPoint> base = Flat(90000, 90100, 10, 1000);
    auto now = base;
    // A rise that wobbles around the threshold on its way up stays one run.
    const double rise[] = {1000, 1900, 2050, 1700, 2200, 4000, 2100, 1000, 1000, 1000, 1000};
    for (size_t i = 0; i < now.size(); ++i)
        now[i].Level = rise[i];
    // 0 against a base of 1000 is a drop of exactly the threshold, and that still counts.
    now[9].Level = 0; // a fall of 10 dB at 90090
    const auto d = CompareWithBaseline(base, now, 1000);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].FrequencyKHz, 90050);
    EXPECT_TRUE(d[0].Appeared);
    EXPECT_EQ(d[0].Level, 4000);
    EXPECT_EQ(d[1].FrequencyKHz, 90090);
    EXPECT_FALSE(d[1].Appeared);

    // Points outside the baseline's range are not compared; a coarser baseline interpolates.
    const auto wide = Flat(89000, 91000, 5, 1000);
    // The 50 kHz baseline covers only 90000 to 90100, so wide points outside that span are skipped
    // and points inside it compare with interpolated flat levels. An empty baseline gives no
    // differences at all.
    EXPECT_TRUE(CompareWithBaseline(Flat(90000, 90100, 50, 1000), wide, 100).empty());
    EXPECT_TRUE(CompareWithBaseline({}, wide, 100).empty());
}

} // namespace

#include "analysis/BandTexts.h"

namespace {

TEST(BandTextsTest, ValuesAxesAndListLines)
{
    EXPECT_EQ(BandFrequencyText(98500), QStringLiteral("98.50 MHz"));
    // Levels are hundredths of a dB: 6012 is 60.12 dBµV.
    EXPECT_EQ(BandLevelText(6012), QStringLiteral("60.12 dBµV"));
    EXPECT_EQ(BandBottomAxisLabel(87000), QStringLiteral("87.0 MHz"));
    const struct {
        double level;
        const char* text;
    } left[] = {{0, "dBµV"}, {20, "dBµV"}, {2000, "20"}, {10000, "100"}, {-30, "dBµV"}};
    for (const auto& c : left)
        EXPECT_EQ(BandLeftAxisLabel(c.level), QString::fromUtf8(c.text)) << c.level;
    const double level = 4500;
    EXPECT_EQ(BandCaption(3000, 98500, &level),
              QStringLiteral("Ref Level: 30.00 dBµV, Marker Freq: 98.50 MHz, Marker Level: 45.00 dBµV"));
    EXPECT_EQ(BandCaption(3000, 98500, nullptr), QStringLiteral("Ref Level: 30.00 dBµV, Marker Freq: 98.50 MHz"));
    // The change is Level minus BaselineLevel: 1200 - 6000 is -48.0 dB for a carrier gone, and
    // 5000 - 1200 is +38.0 dB for one that is new.
    EXPECT_EQ(BandDifferenceText({95500, 6000, 1200, false}), QStringLiteral("95.50 MHz gone -48.0 dB"));
    EXPECT_EQ(BandDifferenceText({100300, 1200, 5000, true}), QStringLiteral("100.30 MHz new +38.0 dB"));
}

} // namespace
