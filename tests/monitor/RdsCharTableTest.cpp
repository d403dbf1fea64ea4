/*
 * Checks that RdsToText turns each byte of an RDS text into exactly one UTF-16 character through
 * the chosen character table. A parameterised suite feeds single bytes through the G0, G1 and G2
 * tables and through out-of-range table numbers. A separate test checks that whole buffers keep
 * their length, embedded zero bytes included, and that empty input gives an empty string.
 */
#include "monitor/RdsCharTable.h"
#include <gtest/gtest.h>

namespace {

// One lookup: the table number, the input byte and the single UTF-16 unit it must become.
struct TCharCase {
    int Table;
    uint8_t Byte;
    char16_t Expected;
};

class RdsToTextTest : public ::testing::TestWithParam<TCharCase> {};

TEST_P(RdsToTextTest, MapsOneByte)
{
    const TCharCase& c = GetParam();
    // A one-byte buffer isolates a single mapping; the size assertion stops the test before s[0]
    // is read from a result of the wrong length.
    const QString s = RdsToText(QByteArray(1, char(c.Byte)), c.Table);
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s[0].unicode(), c.Expected) << "table " << c.Table << " byte " << int(c.Byte);
}

// Among these cases, 0xFF gives a space in all three tables, and 0x7F passes through unchanged in
// G0.
INSTANTIATE_TEST_SUITE_P(Cases, RdsToTextTest, ::testing::Values(
    TCharCase{rtG0, 0x80, u'á'},
    TCharCase{rtG0, 0x24, u'$'},
    TCharCase{rtG0, 0x41, u'A'},
    TCharCase{rtG0, 0x7F, 0x7F},
    TCharCase{rtG0, 0xFF, u' '},
    TCharCase{rtG0, 0xAB, u'$'},
    TCharCase{rtG0, 0xA9, u'€'},
    TCharCase{rtG0, 0xBB, u'°'},
    TCharCase{rtG0, 0xCB, u'Č'},
    TCharCase{rtG0, 0xDC, u'š'},
    TCharCase{rtG0, 0xDD, u'ž'},
    TCharCase{rtG0, 0xE3, u'Œ'},
    TCharCase{rtG0, 0xFE, u'ŧ'},
    TCharCase{rtG1, 0x80, u'á'},   // rows 80 and 90 as G0
    TCharCase{rtG1, 0x9F, u'ĳ'},
    TCharCase{rtG1, 0xA1, u'ŀ'},
    TCharCase{rtG1, 0xB8, u'ţ'},
    TCharCase{rtG1, 0xC0, u'Є'},
    TCharCase{rtG1, 0xE1, u'α'},
    TCharCase{rtG1, 0xFE, u'Δ'},
    TCharCase{rtG1, 0xFF, u' '},
    TCharCase{rtG2, 0x80, 0x068A},
    TCharCase{rtG2, 0x9C, u'←'},
    TCharCase{rtG2, 0xA0, u'א'},
    TCharCase{rtG2, 0xBA, u'ת'},
    TCharCase{rtG2, 0xC0, u'Є'},   // rows C0-F0 as G1
    TCharCase{rtG2, 0xFE, u'Δ'},
    TCharCase{rtG2, 0xFF, u' '},
    TCharCase{0, 0x80, u'á'},      // unknown table numbers fall back to G0
    TCharCase{7, 0xC0, u'Á'}));

// In this eight-byte buffer, "RADIO" passes through and the zero byte stays as U+0000 instead of
// ending the string. Under G0, 0xFF becomes a space and 0x8D becomes ß.
TEST(RdsToTextTest, KeepsLengthIncludingZeroBytes)
{
    const QByteArray ps("RADIO\x00\xFF\x8D", 8);
    const QString s = RdsToText(ps, rtG0);
    ASSERT_EQ(s.size(), 8);
    EXPECT_EQ(s, QString::fromUtf16(u"RADIO\0 ß", 8));
    EXPECT_TRUE(RdsToText(QByteArray(), rtG2).isEmpty());
}

} // namespace
