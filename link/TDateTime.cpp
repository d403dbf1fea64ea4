#include "link/TDateTime.h"
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
}

TDateTime ToDateTime(const QDateTime& local)
{
    const QDateTime l = local.toLocalTime();
    const double days = double(kEpoch.daysTo(l.date()));
    const double frac = double(l.time().msecsSinceStartOfDay()) / kMsPerDay;
    // Days before the epoch carry the time of day as a positive fraction going the other way.
    return days >= 0 ? days + frac : days - frac;
}

TDateTime NowDateTime()
{
    // Called for every received packet: the clock is read directly and the local offset is
    // looked up once per second (per thread), not on every call.
    using namespace std::chrono;
    const int64_t us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const int64_t sec = us >= 0 ? us / 1000000 : -((-us + 999999) / 1000000);
    thread_local int64_t cachedSec = INT64_MIN;
    thread_local int64_t offsetSec = 0;
    if (sec != cachedSec) {
        const time_t t = time_t(sec);
        tm local{};
        localtime_r(&t, &local);
        offsetSec = local.tm_gmtoff;
        cachedSec = sec;
    }
    constexpr double kUnixEpochDays = 25569.0; // 1970-01-01 counted from 1899-12-30
    return kUnixEpochDays + double(us + offsetSec * 1000000) / (kMsPerDay * 1000.0);
}

QDateTime FromDateTime(TDateTime value)
{
    const double whole = std::trunc(value);
    const double frac = std::fabs(value - whole);
    const qint64 ms = qint64(std::llround(frac * kMsPerDay));
    QDateTime dt(kEpoch.addDays(qint64(whole)), QTime(0, 0), Qt::LocalTime);
    return dt.addMSecs(ms);
}
