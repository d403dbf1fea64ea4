#pragma once
#include "monitor/TTranslator.h"
#include <QString>
#include <cstdint>

// Texts of one RDS clock-time group (4A), as the RDS page shows them.
struct TRDSDateTime {
    QString Day;
    QString Month;    // month name
    QString Year;
    QString Weekday;  // weekday name
    QString Week;
    QString Reserved; // always empty
    QString Hour;
    QString Minute;
    QString Offset;   // local time offset, "+ 1:0 "
    QString Full;

    bool operator==(const TRDSDateTime&) const = default;
};

// The group's 17-bit Modified Julian Day and 17-bit time word (hour, minute, offset).
// Either being 0 means nothing was transmitted: only Full is set, to "not transmitted".
TRDSDateTime DecodeClockTime(uint32_t mjd, uint32_t time, const TTranslator& tr = Tr);
