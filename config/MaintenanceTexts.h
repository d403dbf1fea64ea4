#pragma once
// Texts of the maintenance page that come from numbers alone: the mail result codes of a
// notification test, the running time and the lookups of the status enumerations.
#include "monitor/TTranslator.h"
#include <QString>
#include <cstdint>

// Prefix, code, "\r\n", description; empty for 0; "Error Code %d" for a code the table lacks.
QString ResponseCodeText(int code, const TTranslator& tr = Tr);
// True when the table knows the code (so the text carries a description).
bool KnownResponseCode(int code);

// "Relative Timer: %d s" and "Runing Since: %d:%.2d:%.2d:%.2d:%.2d" (weeks, days, hours,
// minutes, seconds) of an uptime in hundredths of a second.
QString RelativeTimerText(uint32_t hundredths, const TTranslator& tr = Tr);
QString RunningSinceText(uint32_t hundredths, const TTranslator& tr = Tr);

// "Jan" ... "Dec" for 0-11; the number itself for anything else.
QString MonthName(int month, const TTranslator& tr = Tr);

// A value the receiver sent that the page has no text for: "<label> %d (unknown)".
QString UnknownValueText(const char* label, int value, const TTranslator& tr = Tr);

// printf-style format translated, then filled.
template <class... A>
QString MaintenanceFormat(const TTranslator& tr, const char* format, A... args)
{
    return QString::asprintf(tr(format).toUtf8().constData(), args...);
}
