#pragma once
// Where the log database is: the embedded file conf/LOGMGR.FDB beside the program, or, when
// [LogDatabase] Location in conf/qm7100.ini names one, a database on a Firebird server
// ("host:/path/LOGMGR.FDB" or "host/port:/path/LOGMGR.FDB") that several stations share.
// The server's login may differ from the embedded one: [LogDatabase] User and Password.
#include "registry/FbDatabase.h"
#include <QString>

struct TLogDbLocation {
    QString Name;  // a file path, or host[/port]:path
    FbLogin Login;
    bool Remote = false;

    // The location the program folder's conf/qm7100.ini gives.
    static TLogDbLocation FromProgramDir(const QString& programDir);
    // The embedded file of a program folder, ignoring the ini file's location.
    static TLogDbLocation Embedded(const QString& programDir);
};
