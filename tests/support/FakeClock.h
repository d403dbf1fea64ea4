#pragma once
// A clock tests move by hand: steady milliseconds and the wall clock advance together.
#include "monitor/TClock.h"

namespace qmtest {

class TFakeClock final : public TClock {
public:
    static constexpr double MsPerDay = 86400000.0;

    explicit TFakeClock(qint64 steadyStart = 1000) : steady(steadyStart) {}
    qint64 SteadyMs() const override { return steady; }
    TDateTime Now() const override { return wall; }
    void Advance(qint64 ms)
    {
        steady += ms;
        wall += double(ms) / MsPerDay;
    }

    qint64 steady;
    TDateTime wall = 45000.5;
};

} // namespace qmtest
