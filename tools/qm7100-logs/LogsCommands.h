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
// Rebuilds the database file through the engine's backup and restore (the program must not
// have it open).
int Cleanup(const QString& dir);
// Backs the selected logs up into backup/backup_yy_mm_dd_hh_nn_ss.zip, reads the archive back,
// then deletes them; all logs only with all set.
int Delete(const QString& dir, const LogSelection& sel, bool all);

// Year, month (0 when not a month folder name) and day from a path ending in YYYY/MON/DD.ext.
bool DateFromPath(const QString& path, int& year, int& month, int& day);

} // namespace LogsCommands
