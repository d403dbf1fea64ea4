#pragma once
// Firebird's services manager: backup and restore of a database file by the engine itself
// (gbak's work without the gbak program). A local file path uses the embedded engine; a server
// database name ("host[/port]:path") uses that server's services manager, and its paths are
// the server's. Each call runs to the end of the service on the calling thread.
#include "registry/FbDatabase.h"
#include <QString>
#include <functional>

class FbService {
public:
    // Gets each line of the service's verbose output as it comes, and at least every second
    // with an empty line while the service is quiet.
    using TLineHandler = std::function<void(const QString& line)>;

    // Backs database up into backupFile, ignoring transactions in limbo.
    static void Backup(const QString& database, const QString& backupFile, const FbLogin& login, const TLineHandler& onLine = {},
                       int verboseInterval = 0);
    // Restores backupFile into database, which must not exist yet; pages are filled completely
    // (no space kept for later updates), as an archive of logs wants.
    static void Restore(const QString& backupFile, const QString& database, const FbLogin& login, const TLineHandler& onLine = {},
                        int verboseInterval = 0);
};
