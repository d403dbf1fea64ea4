/*
 * The real clocks behind TClock::System(): milliseconds since its single instance was built on the
 * first call, and NowDateTime() for wall time.
 */
#include "monitor/TClock.h"
#include <QElapsedTimer>

namespace {

class TSystemClock final : public TClock {
public:
    TSystemClock() { timer_.start(); }
    qint64 SteadyMs() const override { return timer_.elapsed(); }
    TDateTime Now() const override { return NowDateTime(); }

private:
    QElapsedTimer timer_;
};

} // namespace

const TClock& TClock::System()
{
    static const TSystemClock clock;
    return clock;
}
