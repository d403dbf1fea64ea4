#pragma once
// Dates and times as the language in use writes them (month and day names); the system's
// conventions while the program speaks English. Numbers keep the program's own format.
#include <QLocale>

QLocale TextLocale();
