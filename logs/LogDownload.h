#pragma once
// What a download job asks of the log database: the key a remote file's full name gives
// (\YYYY\MON\DD.log), whether to fetch a file, and storing a fetched file.
#include "logs/TDMLogMgr.h"

namespace LogDownload {

// The month of a remote month folder: "JAN" to "DEC" exactly, otherwise 0.
int MonthOfName(const QString& name);
// False when the full name does not hold a numeric year and day where the tree puts them.
bool KeyFromPath(const QString& serial, const QString& fullName, TLogKey* key);
// Fetch unless the database holds a row of at least the remote size. A closed or foreign
// database answers yes; a name outside the year/month/day layout answers no (it could not be stored).
bool Decide(TDMLogMgr* db, const QString& serial, const QString& fullName, int64_t remoteSize);
// Stores the file and reads back the row's length; true only when the row holds all of it.
// A database error is reported as false, never thrown.
bool Store(TDMLogMgr* db, const QString& serial, const QString& alias, const QString& fullName, const QByteArray& data);

} // namespace LogDownload
