/*
 * Assembles a front-panel readout from three sprite displays, a frequency display and two
 * two-value indicators, all cut from artwork sheets, and draws them into a shared display image
 * once AttachTo has given their targets. SetEnabled, SetStereo and SetRds remember the last state
 * and pass only changes on to the underlying displays.
 */
#include "monitor/ui/TMultiDisplay.h"
#include "monitor/ui/DisplayArtwork.h"

namespace {

// Sheet id used for every sprite the three displays load.
constexpr int kSheet = 1;

// The four looks of an indicator: off, on, and both again greyed.
void SetUpIndicator(TEnumDisplay& d, const QImage& sheet, int w, int h, const int (&tops)[4])
{
    // All four sprites come from column x=0 of the sheet, stacked at the given tops and keyed
    // 0..3.
    d.AddSheetFromImage(sheet, kSheet);
    for (int key = 0; key < 4; ++key)
        d.AddSprite(0, tops[key], w, h, key, kSheet);
    d.SetCount(2);
    d.AddPosition(0, 0, 0);
    d.SetWidth(w);
    d.SetHeight(h);
}

} // namespace

TMultiDisplay::TMultiDisplay()
{
    // Digit sprites are 26 px wide on a 28 px pitch; the normal row sits at y=0 and the grey row
    // at y=39, under keys shifted by GreyOffset.
    freq_.AddSheetFromImage(FrequencySheet(), kSheet);
    for (int key = 0; key <= TFreqDisplay::BlankDigit; ++key) {
        freq_.AddSprite(28 * key, 0, 26, 39, key, kSheet);
        freq_.AddSprite(28 * key, 39, 26, 39, key + TFreqDisplay::GreyOffset, kSheet);
    }
    freq_.AddSprite(306, 0, 6, 39, TFreqDisplay::Point, kSheet);
    freq_.AddSprite(306, 39, 6, 39, TFreqDisplay::Point + TFreqDisplay::GreyOffset, kSheet);
    // Digits at x 0, 26 and 52 end at 78, where the 6 px point sits, so the next digits start at
    // 85 and 111.
    freq_.AddPosition(78, 0, TFreqDisplay::Point);
    freq_.AddPosition(0, 0, 0);
    freq_.AddPosition(26, 0, 1);
    freq_.AddPosition(52, 0, 2);
    freq_.AddPosition(85, 0, 3);
    freq_.AddPosition(111, 0, 4);
    // The last digit's rightmost (always dark) column falls outside.
    freq_.SetWidth(136);
    freq_.SetHeight(39);

    SetUpIndicator(stereo_, StereoSheet(), 25, 16, {0, 16, 32, 48});
    SetUpIndicator(rds_, RdsSheet(), 30, 20, {0, 21, 41, 61});
}

void TMultiDisplay::AttachTo(TDisplayImage* image, int x, int y)
{
    // The frequency starts at x+2 and is 136 px wide, so it ends at x+138, leaving the two
    // indicators to its right.
    freq_.AddTarget(image, x + 2, y + 2);
    stereo_.AddTarget(image, x + 146, y + 2);
    rds_.AddTarget(image, x + 143, y + 22);
    freq_.Refresh();
    stereo_.Refresh();
    rds_.Refresh();
}

void TMultiDisplay::SetEnabled(bool on)
{
    // An unchanged state returns early, so repeated calls reach none of the displays.
    if (on == enabled_)
        return;
    freq_.SetEnabled(on);
    stereo_.SetEnabled(on);
    rds_.SetEnabled(on);
    enabled_ = on;
}

void TMultiDisplay::SetStereo(bool on)
{
    if (on == stereoOn_)
        return;
    stereoOn_ = on;
    stereo_.SetValue(on ? 1 : 0);
}

void TMultiDisplay::SetRds(bool on)
{
    if (on == rdsOn_)
        return;
    rdsOn_ = on;
    rds_.SetValue(on ? 1 : 0);
}
