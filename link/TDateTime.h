#pragma once
#include <QDateTime>

// Date-times are doubles counting days from 1899-12-30; the fraction is the time of day.
using TDateTime = double;

TDateTime NowDateTime();                            // local time
TDateTime ToDateTime(const QDateTime& local);
QDateTime FromDateTime(TDateTime value);            // local time
