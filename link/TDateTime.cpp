#include "link/TDateTime.h"
#include <cmath>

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
    return ToDateTime(QDateTime::currentDateTime());
}

QDateTime FromDateTime(TDateTime value)
{
    const double whole = std::trunc(value);
    const double frac = std::fabs(value - whole);
    const qint64 ms = qint64(std::llround(frac * kMsPerDay));
    QDateTime dt(kEpoch.addDays(qint64(whole)), QTime(0, 0), Qt::LocalTime);
    return dt.addMSecs(ms);
}
