/*
 * Tests IpToText and TextToIp, where the flag sets whether the first written number is the lowest
 * byte, and checks that text written by one is read back by the other.
 */
#include "monitor/IpText.h"
#include <gtest/gtest.h>

namespace {

TEST(IpTextTest, ByteOrderFollowsLowFirst)
{
    EXPECT_EQ(IpToText(0xC0A80001u, false), "192.168.0.1");
    EXPECT_EQ(IpToText(0xC0A80001u, true), "1.0.168.192");
    EXPECT_EQ(IpToText(0, false), "0.0.0.0");
    EXPECT_EQ(IpToText(0xFFFFFFFFu, true), "255.255.255.255");
}

TEST(IpTextTest, TextToIpCases)
{
    struct {
        const char* Text;
        bool LowFirst;
        uint32_t Expected;
    } const cases[] = {
        {"192.168.0.1", false, 0xC0A80001u},
        {"192.168.0.1", true, 0x0100A8C0u},
        {"10.x.0.7", false, 0x0A000007u},  // a part that is not a number is 0
        {"10..0.7", false, 0x0A000007u},
        {"1.2", false, 0x0102u},           // parts are not counted
        {"1.2", true, 0x0201u},
        {"", false, 0u},
        {" 8 .8.4.4", false, 0x08080404u},
        {"1.2.3.4.5", false, 0x02030405u}, // the last number stays the lowest byte
        {"1.2.3.4.5", true, 0x04030201u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToIp(QString::fromLatin1(c.Text), c.LowFirst), c.Expected) << c.Text;
}

TEST(IpTextTest, RoundTrips)
{
    // Writing then reading with the same byte order returns every value unchanged.
    for (uint32_t v : {0x7F000001u, 0x0A0B0C0Du, 0xFFFFFF00u, 0x00000001u})
        for (bool low : {false, true})
            EXPECT_EQ(TextToIp(IpToText(v, low), low), v);
}

} // namespace
