#include "monitor/RdsCallLetters.h"
#include <gtest/gtest.h>

namespace {

struct TPiCase {
    uint16_t Pi;
    const char* Letters;
};

class PiToCallLettersTest : public ::testing::TestWithParam<TPiCase> {};

TEST_P(PiToCallLettersTest, Converts)
{
    const TPiCase& c = GetParam();
    EXPECT_EQ(PiToCallLetters(c.Pi), QString::fromLatin1(c.Letters)) << std::hex << c.Pi;
}

INSTANTIATE_TEST_SUITE_P(Cases, PiToCallLettersTest, ::testing::Values(
    // Edges of the K and W blocks.
    TPiCase{0x0FFF, "----"},
    TPiCase{0x1000, "KAAA"},
    TPiCase{0x1001, "KAAB"},
    TPiCase{0x101A, "KABA"},   // 26 carries into the third letter
    TPiCase{0x12A4, "KBAA"},   // 676 carries into the second letter
    TPiCase{0x54A7, "KZZZ"},
    TPiCase{0x54A8, "WAAA"},
    TPiCase{0x994E, "WZZY"},
    TPiCase{0x994F, "WZZZ"},   // last code of the W block in the RBDS rules
    // Three-letter block: listed codes only.
    TPiCase{0x9950, "KEX"},
    TPiCase{0x9961, "----"},
    TPiCase{0x9970, "----"},
    TPiCase{0x99B9, "WRC"},
    TPiCase{0x99BA, "----"},
    // Table entries win over the arithmetic, outside and inside the K/W blocks.
    TPiCase{0x6346, "WFNY"},
    TPiCase{0x03AD, "CKGE"},
    TPiCase{0xC008, "CJBC-1"},
    TPiCase{0xCB41, "CBA-FM"},
    TPiCase{0xCB4D, "CBHM"},
    // Canadian and other codes with no letters.
    TPiCase{0x0000, "----"},
    TPiCase{0xC007, "----"},
    TPiCase{0xFFFF, "----"},
    TPiCase{0xAF00, "----"}));

TEST(PiToCallLettersFoldTest, FoldedCodesMatchTheirUnfoldedForm)
{
    // AFxy stands for xy00 and Axyz for x0yz.
    EXPECT_EQ(PiToCallLetters(0xAF21), PiToCallLetters(0x2100));
    EXPECT_EQ(PiToCallLetters(0xA123), PiToCallLetters(0x1023));
    EXPECT_EQ(PiToCallLetters(0xA123), "KABJ");
    EXPECT_EQ(PiToCallLetters(0xA4BC), PiToCallLetters(0x40BC));
    EXPECT_NE(PiToCallLetters(0xAF21), "----");
}

} // namespace
