/*
 * Converts an RDS clock-time group into the texts of TRDSDateTime: the day number goes through the
 * standard's date formulas to a calendar date, weekday and week, the time word is split into bit
 * fields, and every name passes through the translator.
 */
#include "monitor/RdsClockTime.h"
#include "monitor/RdsNames.h"

namespace {
// int() of the date formulas: truncation towards zero.
int Trunc(double v)
{
    return static_cast<int>(v);
}
} // namespace

TRDSDateTime DecodeClockTime(uint32_t mjd, uint32_t time, const TTranslator& tr)
{
    TRDSDateTime r;
    // Only the low 17 bits of each word count, and the zero test comes after that masking.
    mjd &= 0x1FFFF;
    time &= 0x1FFFF;
    if (mjd == 0 || time == 0) {
        r.Full = tr("not transmitted");
        return r;
    }
    // Date conversion of the RDS standard (valid 1900-03-01 .. 2100-02-28).
    const int m = int(mjd);
    // Example, mjd 45218: yp = 82, mp = trunc(311.9 / 30.6001) = 10, day = 6, k = 0, giving 6 Sep
    // 1982; (45218 + 2) % 7 = 0 is Mon. An mp of 14 or 15 is January or February, moved into the
    // next year.
    const int yp = Trunc((m - 15078.2) / 365.25);
    const int mp = Trunc((m - 14956.1 - Trunc(yp * 365.25)) / 30.6001);
    const int day = m - 14956 - Trunc(yp * 365.25) - Trunc(mp * 30.6001);
    const int k = (mp == 14 || mp == 15) ? 1 : 0;
    const int year = yp + k + 1900;
    const int month = mp - 1 - 12 * k;
    const int weekday = (m + 2) % 7;
    const int wp = Trunc(m / 7.0 - 2144.64);
    const int wy = Trunc(wp * 28 / 1461.0 - 0.0079);
    const int week = wp - Trunc(wy * 1461 / 28.0 + 0.41);

    // Hour in bits 16..12, minute in 11..6, bit 5 the offset sign, bits 4..1 whole offset hours,
    // bit 0 an added half hour: 59587 gives 14:35, offset "+ 1:30".
    const unsigned hour = time >> 12;
    const unsigned minute = (time >> 6) & 63;
    const char* sign = (time & 0x20) ? "-" : "+";
    const int ofsHours = int((time >> 1) & 15);
    const int ofsMinutes = 30 * int(time & 1);

    const QString monthName = tr(MonthName(month - 1));
    const QString weekdayName = tr(WeekdayName(weekday));
    r.Day = QString::asprintf("%02d", day);
    r.Month = monthName;
    r.Year = QString::asprintf("%04d", year);
    r.Weekday = weekdayName;
    r.Week = QString::asprintf("%02d", week);
    r.Hour = QString::asprintf("%-2u", hour);
    r.Minute = QString::asprintf("%-2u", minute);
    r.Offset = QString::asprintf("%s%2d:%-2d", sign, ofsHours, ofsMinutes);
    r.Full = QString::asprintf("%02d ", day) + monthName + QString::asprintf(" %04d, ", year)
        + weekdayName
        + QString::asprintf(", week %02d, %-2u:%-2u %s%2d:%-2d", week, hour, minute, sign, ofsHours,
                            ofsMinutes);
    return r;
}
