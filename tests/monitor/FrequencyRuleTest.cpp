/*
 * Tests the FM frequency rules. SnapFrequency rounds kHz down to the raster of a kind and clamps
 * into 87000–108000, and MHzToKHz rounds MHz to whole kHz before snapping. Other tests cover the
 * printf-style and display format strings built from a digit count, and AF code conversion.
 */
#include "monitor/FrequencyRule.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

struct TSnapCase {
    int KHz;
    int Kind;
    int Expected;
};

class SnapFrequencyTest : public ::testing::TestWithParam<TSnapCase> {};

TEST_P(SnapFrequencyTest, SnapsDownAndLimitsToBand)
{
    const TSnapCase& c = GetParam();
    EXPECT_EQ(SnapFrequency(c.KHz, c.Kind), c.Expected) << c.KHz << " kind " << c.Kind;
}

// Kind 2 is a 50 kHz raster: 98049 goes down to 98000. Values below the band, including 0 and
// negatives, become 87000, and values above it become 108000.
INSTANTIATE_TEST_SUITE_P(Cases, SnapFrequencyTest, ::testing::Values(
    TSnapCase{98040, 2, 98000},   // 40 above the raster goes down
    TSnapCase{98049, 2, 98000},
    TSnapCase{98050, 2, 98050},
    TSnapCase{98099, 2, 98050},
    TSnapCase{86999, 2, 87000},   // 1 below the band
    TSnapCase{87049, 2, 87000},
    TSnapCase{87000, 2, 87000},
    TSnapCase{108000, 2, 108000},
    TSnapCase{108049, 2, 108000}, // 49 above the band
    TSnapCase{108120, 2, 108000}, // 120 above the band
    TSnapCase{0, 2, 87000},
    TSnapCase{-75, 2, 87000},
    TSnapCase{98150, 1, 98100},   // kind 1: 100 kHz raster
    TSnapCase{98099, 1, 98000},
    TSnapCase{98075, 0, 98050}));

TEST(MHzToKHzTest, RoundsToKHzThenSnaps)
{
    // 98.1 * 1000 is 98099.99… in double; truncating would give 98099, which snaps down to 98050.
    EXPECT_EQ(MHzToKHz(2, 98.1), 98100);     // 98099.99.. must round, not truncate
    EXPECT_EQ(MHzToKHz(2, 98.0495), 98050);  // 98049.5 rounds up onto the raster
    EXPECT_EQ(MHzToKHz(2, 98.0494), 98000);
    EXPECT_EQ(MHzToKHz(2, 87.5), 87500);
    EXPECT_EQ(MHzToKHz(2, 120.0), 108000);
    EXPECT_EQ(MHzToKHz(2, -3.0), 87000);
    // Out-of-range and NaN inputs still end inside the band.
    EXPECT_EQ(MHzToKHz(2, 1e12), 108000);
    EXPECT_EQ(MHzToKHz(2, std::numeric_limits<double>::quiet_NaN()), 87000);
}

TEST(FrequencyFormatTest, BuildsBothFormats)
{
    EXPECT_EQ(FrequencyFormat(2), "%3.2f");
    EXPECT_EQ(FrequencyFormat(0), "%3.0f");
    EXPECT_EQ(FrequencyDisplayFormat(2), "#.00");
    EXPECT_EQ(FrequencyDisplayFormat(3), "#.000");
    EXPECT_EQ(FrequencyDisplayFormat(0), "#.");
}

TEST(AfCodeTest, CodeOneIs876)
{
    // Each code adds 0.1 MHz to 87.5: code 204 gives 87.5 + 20.4 = 107.9, and code 250 gives
    // 112.5.
    EXPECT_DOUBLE_EQ(AfCodeToMHz(1), 87.6);
    EXPECT_DOUBLE_EQ(AfCodeToMHz(204), 107.9); // last FM code of the RDS standard
    EXPECT_DOUBLE_EQ(AfCodeToMHz(0), 87.5);    // not range-checked
    EXPECT_DOUBLE_EQ(AfCodeToMHz(250), 112.5);
}

} // namespace
