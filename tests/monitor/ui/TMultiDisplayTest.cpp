/*
 * Tests the front-panel frequency display, its indicator lamps, the sprite store beneath them and
 * the built-in artwork sheets. Each display test reads the sprite key chosen for every slot
 * through Keys and checks the rendered picture for green pixels with AnyPixel and Greenish. The
 * fixture attaches one display to an image and sets 87000 before each test, so every test starts
 * from the same value with the display still disabled.
 */
#include "monitor/ui/DisplayArtwork.h"
#include "monitor/ui/TDisplayImage.h"
#include "monitor/ui/TMultiDisplay.h"
#include <gtest/gtest.h>

namespace {

// Collects the sprite key of every slot in order. This lets a test compare a whole row of digits
// or one lamp as a vector.
std::vector<int> Keys(TADisplay& d)
{
    std::vector<int> keys;
    for (int i = 0; i < d.PositionCount(); ++i)
        keys.push_back(d.Position(i)->SpriteKey);
    return keys;
}

// Share of green in a pixel: the lit look is green, the disabled look grey.
bool Greenish(QRgb c)
{
    // A pixel counts as green only when its green channel exceeds both red and blue by more than
    // 60. Grey pixels, with equal channels, never pass.
    return qGreen(c) > qRed(c) + 60 && qGreen(c) > qBlue(c) + 60;
}

bool AnyPixel(const QImage& img, QRect r, bool (*pred)(QRgb))
{
    // Walks the rectangle with inclusive bounds, since QRect's bottom and right are the last row
    // and column inside it. It stops at the first matching pixel.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (pred(img.pixel(x, y)))
                return true;
    return false;
}

class TMultiDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display.AttachTo(&image, 3, 4);
        display.SetValue(87000);
    }

    TDisplayImage image;
    TMultiDisplay display;
};

TEST_F(TMultiDisplayTest, DigitsShowMHzWithABlankLeadingZero)
{
    // Slots: point, then the digits from the left.
    display.SetEnabled(true);
    // 87000 gives the point key 11, a blank key 10 for the leading zero, then 8, 7, 0, 0. Likewise
    // 98500 gives blank, 9, 8, 5, 0, and 100000 fills all five digit slots as 1, 0, 0, 0, 0.
    EXPECT_EQ(Keys(display.Frequency()), (std::vector<int>{11, 10, 8, 7, 0, 0}));
    display.SetValue(100000);
    EXPECT_EQ(Keys(display.Frequency()), (std::vector<int>{11, 1, 0, 0, 0, 0}));
    display.SetValue(98500);
    EXPECT_EQ(Keys(display.Frequency()), (std::vector<int>{11, 10, 9, 8, 5, 0}));
    display.SetValue(101700);
    EXPECT_EQ(Keys(display.Frequency()), (std::vector<int>{11, 1, 0, 1, 7, 0}));
    EXPECT_EQ(display.Value(), 101700);
}

TEST_F(TMultiDisplayTest, GreyUntilEnabledThenGreenAtOnce)
{
    EXPECT_FALSE(display.Enabled());
    // While disabled, every key is the lit key plus 20. The point 11 becomes 31, the blank 10
    // becomes 30, and 8, 7, 0, 0 become 28, 27, 20, 20.
    EXPECT_EQ(Keys(display.Frequency()), (std::vector<int>{31, 30, 28, 27, 20, 20}));
    const QRect digits(5, 6, 136, 39);
    EXPECT_FALSE(AnyPixel(image.Picture(), digits, Greenish));

    display.SetEnabled(true); // same value: the digits change look at once
    EXPECT_EQ(Keys(display.Frequency()), (std::vector<int>{11, 10, 8, 7, 0, 0}));
    EXPECT_TRUE(AnyPixel(image.Picture(), digits, Greenish));

    display.SetEnabled(false);
    EXPECT_FALSE(AnyPixel(image.Picture(), digits, Greenish));
}

TEST_F(TMultiDisplayTest, IndicatorsFollowStateAndLook)
{
    // The stereo lamp uses key 2 for off and 3 for on while the display is grey. Once enabled, on
    // is 1; the RDS lamp below shows the bright off key as 0.
    EXPECT_EQ(Keys(display.Stereo()), std::vector<int>{2}); // off, grey
    display.SetStereo(true);
    EXPECT_EQ(Keys(display.Stereo()), std::vector<int>{3}); // on, grey
    display.SetEnabled(true);
    EXPECT_EQ(Keys(display.Stereo()), std::vector<int>{1}); // on, bright
    display.SetRds(true);
    EXPECT_EQ(Keys(display.Rds()), std::vector<int>{1});
    display.SetRds(false);
    EXPECT_EQ(Keys(display.Rds()), std::vector<int>{0});
    EXPECT_TRUE(display.StereoOn());
    EXPECT_FALSE(display.RdsOn());
    EXPECT_TRUE(AnyPixel(image.Picture(), QRect(149, 6, 25, 16), Greenish));
}

TEST(TADisplayTest, FirstDefinitionOfAKeyStays)
{
    TEnumDisplay d;
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    TitSurface* first = d.AddSheetFromImage(red, 1);
    // Adding a second sheet under key 1 hands back the first sheet unchanged. The blue image,
    // which is also larger, is dropped.
    EXPECT_EQ(d.AddSheetFromImage(blue, 1), first);
    EXPECT_EQ(first->Width, 4);
    EXPECT_EQ(first->Bitmap().pixel(0, 0), QColor(Qt::red).rgb());

    d.AddSprite(0, 0, 2, 2, 5, 1);
    d.AddSprite(1, 1, 3, 3, 5, 1);
    EXPECT_EQ(d.Sprite(5)->Rect, QRect(0, 0, 2, 2));
    // Position returns null for any index without a slot, including negative ones.
    EXPECT_EQ(d.Position(0), nullptr);
    d.AddPosition(0, 0, 5);
    EXPECT_NE(d.Position(0), nullptr);
    EXPECT_EQ(d.Position(1), nullptr);
    EXPECT_EQ(d.Position(-1), nullptr);

    // A slot whose sprite or sheet is missing leaves the picture alone.
    d.SetWidth(4);
    d.SetHeight(4);
    d.AddPosition(2, 2, 99);
    d.SetEnabled(true); // value 0: sprite 0 is not defined either
    // The slot at 2,2 names sprite 99, which does not exist, and sprite 0 for value 0 is undefined
    // as well. The pixel at 3,3 therefore keeps its black starting colour.
    EXPECT_EQ(d.Bitmap().pixel(3, 3), QColor(Qt::black).rgb());
}

TEST(DisplayArtworkTest, SheetsHaveTheirLayoutSizes)
{
    EXPECT_EQ(FrequencySheet().size(), QSize(312, 78));
    EXPECT_EQ(StereoSheet().size(), QSize(25, 64));
    EXPECT_EQ(RdsSheet().size(), QSize(30, 80));
    // The blank digit (key 10) has no lit segment; the 8 lights them all.
    const QImage sheet = FrequencySheet();
    // The rectangles checked here are a blank cell and an all-lit cell in the top row. The whole
    // lower half of the sheet is the grey row and holds no green.
    EXPECT_FALSE(AnyPixel(sheet, QRect(280, 0, 26, 39), Greenish));
    EXPECT_TRUE(AnyPixel(sheet, QRect(224, 0, 26, 39), Greenish));
    EXPECT_FALSE(AnyPixel(sheet, QRect(0, 39, 312, 39), Greenish)); // grey row
}

} // namespace
