#pragma once
// Parsed log records as rows for other programs: CSV (one header line, units in the column
// names) or JSON lines, with each record's date taken from its stored file and its time of day
// from the line, as ISO-8601 local time.
#include "logs/TLogRecord.h"
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace LogExport {

// Which file a record came from.
struct TSource {
    QString Serial;
    QString DeviceName;
    QDate Date; // invalid when the stored month is 0
    QString FileName;
};

struct TCell {
    enum Kind { ckNull, ckNumber, ckText };
    Kind Type = ckNull;
    QString Value;
};

const QStringList& Header();
std::vector<TCell> Row(const TSource& source, const TLogRecord& r);

QByteArray CsvHeader();
QByteArray CsvLine(const std::vector<TCell>& row);
QByteArray JsonLine(const std::vector<TCell>& row);

// Tenths (or other fixed decimals) as text: Fixed(-125, 1) is "-12.5".
QString Fixed(int64_t value, int decimals);

} // namespace LogExport
