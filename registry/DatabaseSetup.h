#pragma once
// Where the two database files live, how to log in to them, and how a new pair is made from
// the schema scripts shipped beside the program (db/qm7100.sql, db/logmgr.sql).
#include "registry/FbDatabase.h"
#include <QString>

namespace DatabaseSetup {

constexpr int ConfigDbVersion = 5; // GET_DB_VERSION of qm7100.FDB
constexpr int LogDbVersion = 1;    // GET_DB_VERSION of LOGMGR.FDB

// The folder of the program file.
QString ProgramDir();
QString ConfigDbFile(const QString& programDir);  // <dir>/conf/qm7100.FDB
QString LogDbFile(const QString& programDir);     // <dir>/conf/LOGMGR.FDB
// The configuration database's name with the extension ".ini" (conf/qm7100.ini).
QString IniFileFor(const QString& configDbFile);
// The schema scripts: db/ beside the program file.
QString SchemaFile(const QString& name);

// Both databases log in with user SYSDBA and the password of [Database] Password in
// conf/qm7100.ini (its default when absent). The password is never printed or logged.
FbLogin Login(const QString& iniFile);

// Runs "execute procedure GET_DB_VERSION" and returns DBVER.
int ReadVersion(FbDatabase& db);

// Create a database from its script; never overwrite an existing file, and remove a file
// that could not be completed. The configuration database also gets the default program
// settings record in its CONFIG row.
void CreateConfigDb(const QString& file, const FbLogin& login, const QString& script);
void CreateLogDb(const QString& file, const FbLogin& login, const QString& script);

// The text of a schema script; throws FbError naming the file when it cannot be read.
QString ReadScript(const QString& file);

} // namespace DatabaseSetup
