#pragma once
// The commands of qm7100-logs. Each prints to stdout/stderr and returns the exit code.
#include <QDate>
#include <QString>
#include <QStringList>

// Which stored logs a command works on; every value reaches the database as a parameter.
struct LogSelection {
    QString Serial;
    QString DeviceName;
    QDate From; // inclusive, by the log's date
    QDate To;
};

struct ExportArgs {
    QString Format = QStringLiteral("csv"); // csv or json
    QString OutFile;                        // standard output when empty
};

struct ImportArgs {
    QStringList Files;
    QString Serial;
    QString DeviceName;
    QDate Date; // from each file's path (.../YYYY/MON/DD.log) when invalid
};

namespace LogsCommands {

int List(const QString& dir, const LogSelection& sel);
int Export(const QString& dir, const LogSelection& sel, const ExportArgs& args);
int Import(const QString& dir, const ImportArgs& args);
int Check(const QString& dir, const LogSelection& sel);

// Year, month (0 when not a month folder name) and day from a path ending in YYYY/MON/DD.ext.
bool DateFromPath(const QString& path, int& year, int& month, int& day);

} // namespace LogsCommands
