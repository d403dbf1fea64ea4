/*
 * Update sets slot 0's glyph key to Value, or to Value + Count while disabled, then composes the
 * display.
 */
#include "monitor/ui/TEnumDisplay.h"

void TEnumDisplay::SetValue(int v)
{
    // An unchanged value skips the refresh.
    if (v == value_)
        return;
    value_ = v;
    Refresh();
}

void TEnumDisplay::SetCount(int n)
{
    if (n == count_)
        return;
    count_ = n;
    Refresh();
}

void TEnumDisplay::Update()
{
    if (TitPosition* slot = Position(0))
        slot->SpriteKey = Enabled() ? value_ : value_ + count_;
    Compose();
}
