#pragma once
// Clean-up of the log database file: the engine backs it up and restores the backup, which
// drops the space of deleted logs and old record versions. The restore goes into a new file
// beside the database; only when it is complete and holds the same rows does it replace the
// database. Any failure, or a cancel, leaves the database file as it was. The backup file
// (the database's name with "_" appended) stays on disk.
// The database must be closed by its other users; while the clean-up runs it keeps an
// attachment of its own, so no other program can open the file meanwhile.
#include "logs/LogDbLocation.h"
#include "logs/TMaintenanceTask.h"

class TLogDbCleanup {
public:
    static TMaintenanceResult Run(const TLogDbLocation& location, const TMaintenanceProgress& progress = {});

    static QString BackupFileFor(const QString& database) { return database + u'_'; }
    static QString RestoreFileFor(const QString& database) { return database + QStringLiteral(".restore"); }
};
