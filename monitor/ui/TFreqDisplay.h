#pragma once
#include "monitor/ui/TADisplay.h"

// Three digits, the point and two decimals of the frequency in MHz. Slot 0 is the point,
// slots 1-5 the digits from the left; glyph keys 0-9 are the digits, 10 a blank digit, 11 the
// point, and the same keys + 20 their grey looks while disabled.
class TFreqDisplay : public TADisplay {
public:
    static constexpr int BlankDigit = 10;
    static constexpr int Point = 11;
    static constexpr int GreyOffset = 20;

    int Value() const { return value_; }
    // Always refreshes, even for the value it already shows.
    void SetValue(int kHz);

protected:
    void Update() override;

private:
    int value_ = 0;
};
