/*
 * Checks the fixed lookup texts in RdsNames: programme-type names for the RDS and RBDS lists,
 * decoder-identification texts, on/off and music/speech texts, and weekday and month
 * abbreviations. Each lookup returns a C string, and the out-of-range indices tried here give an
 * empty string.
 */
#include "monitor/RdsNames.h"
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(PtyNameTest, RdsAndRbdsLists)
{
    // Indices 32 and -1 fall outside 0-31 and give empty strings in both lists.
    struct {
        int Pty;
        const char* Rds;
        const char* Rbds;
    } const cases[] = {
        {0, "None", "None"},
        {2, "Current Affairs", "Information"},
        {4, "Sport", "Talk"},
        {18, "Children's Progs", "Foreign Language"},
        {24, "Jazz Music", "Unassigned"},
        {29, "Documentary", "Weather"},
        {30, "Alarm Test", "Emergency Test"},
        {31, "Alarm", "Emergency"},
        {32, "", ""},
        {-1, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(PtyName(c.Pty, false)), c.Rds) << c.Pty;
        EXPECT_EQ(std::string(PtyName(c.Pty, true)), c.Rbds) << c.Pty;
    }
}

// Position p reads bit 3 - p of the value, and a set bit picks the first text. Position 3 tests
// bit 0 (1 against 0), position 2 tests bit 1 (2 against 13), position 1 tests bit 2 (4 against
// 11), and position 0 tests bit 3 (8 against 7).
TEST(DiTextTest, EachPositionReadsItsBit)
{
    EXPECT_EQ(std::string(DiText(1, 3)), "STEREO");
    EXPECT_EQ(std::string(DiText(0, 3)), "MONO");
    EXPECT_EQ(std::string(DiText(2, 2)), "AH");
    EXPECT_EQ(std::string(DiText(13, 2)), "Not AH");
    EXPECT_EQ(std::string(DiText(4, 1)), "Compressed");
    EXPECT_EQ(std::string(DiText(11, 1)), "Not Compressed");
    EXPECT_EQ(std::string(DiText(8, 0)), "Dynamic");
    EXPECT_EQ(std::string(DiText(7, 0)), "Static");
    EXPECT_EQ(std::string(DiText(15, 4)), "");
    EXPECT_EQ(std::string(DiText(15, -1)), "");
}

TEST(FlagTextTest, OnOffMusicSpeech)
{
    EXPECT_EQ(std::string(OnOffText(true)), "ON");
    EXPECT_EQ(std::string(OnOffText(false)), "OFF");
    EXPECT_EQ(std::string(MusicSpeechText(true)), "MUSIC");
    EXPECT_EQ(std::string(MusicSpeechText(false)), "SPEECH");
    // Weekday indices start at Monday, so 6 is Sunday. Months run 0-11, so 12 is already out of
    // range.
    EXPECT_EQ(std::string(WeekdayName(6)), "Sun");
    EXPECT_EQ(std::string(MonthName(11)), "Dec");
    EXPECT_EQ(std::string(MonthName(12)), "");
}

} // namespace
