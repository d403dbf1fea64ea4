#include "monitor/ui/TFreqDisplay.h"

void TFreqDisplay::SetValue(int kHz)
{
    value_ = kHz;
    Refresh();
}

void TFreqDisplay::Update()
{
    const int grey = Enabled() ? 0 : GreyOffset;
    if (TitPosition* point = Position(0))
        point->SpriteKey = Point + grey;
    int b = value_ / 10; // units of 10 kHz
    for (int n = 4; n >= 0; --n) {
        int c = b % 10;
        if (c < 0)
            c = -c; // a frequency is never negative; show its digits rather than nothing
        if (c == 0 && n == 0)
            c = BlankDigit; // a leading zero of the hundreds digit stays dark
        if (TitPosition* slot = Position(n + 1))
            slot->SpriteKey = c + grey;
        b /= 10;
    }
    Compose();
}
