#pragma once
// Deleting stored logs after a backup: every selected log goes into a new ZIP archive under
// the program's backup/ folder ("backup_yy_mm_dd_hh_nn_ss.zip"), the archive is closed and
// read back, and only then are the rows deleted, all in one transaction. A folder that cannot
// be written, a full disk, a log that does not read back, a failed delete or a cancel leave
// every row in place (and no archive of a delete that did not happen).
// Runs on any one thread: it opens its own attachment to the log database.
#include "logs/LogDbLocation.h"
#include "logs/TBrowseQuery.h"
#include "logs/TMaintenanceTask.h"
#include <QDateTime>

struct TStoredLog;

class TLogBackupDelete {
public:
    // The rows the clause selects (by the browsing query's columns) are backed up and deleted.
    static TMaintenanceResult Run(const TLogDbLocation& location, const QString& programDir, const TWhereClause& where,
                                  const TMaintenanceProgress& progress = {}, const QDateTime& now = QDateTime::currentDateTime());

    // A clause that selects one row by its ID.
    static TWhereClause ById(int32_t id);
    // backup/backup_yy_mm_dd_hh_nn_ss.zip of the program folder.
    static QString ArchiveFile(const QString& programDir, const QDateTime& now);
    // "SERIAL_DNAME_dd_Mon_yyyy_FNAME" in the code page of stored texts; characters that would
    // make a folder of the name (slashes, control characters) become "_".
    static QByteArray EntryName(const TStoredLog& log);
};
