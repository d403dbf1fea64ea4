#pragma once
#include "monitor/ui/TADisplay.h"

// One glyph chosen by value: glyph Value while enabled, Value + Count while disabled.
class TEnumDisplay : public TADisplay {
public:
    int Value() const { return value_; }
    void SetValue(int v);
    int Count() const { return count_; }
    void SetCount(int n);

protected:
    void Update() override;

private:
    int value_ = 0;
    int count_ = 0;
};
