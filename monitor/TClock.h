#pragma once
#include "link/TDateTime.h"
#include <QtGlobal>

// The two clocks of the live view: a steady one for periods (redraw spacing, buffering,
// blinking), which a wall-clock step or a daylight-saving change must not stretch, and the
// wall clock the packets are stamped with. Tests replace both.
class TClock {
public:
    virtual ~TClock() = default;
    virtual qint64 SteadyMs() const = 0;
    virtual TDateTime Now() const = 0;

    static const TClock& System();
};
