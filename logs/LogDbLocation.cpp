/*
 * Gives the log database's name and login. It starts from the embedded file and reads the
 * [LogDatabase] section of the ini file that belongs to the configuration database. When Location
 * is set, that section replaces the name, and the login is replaced only where the section gives
 * User or Password.
 */
#include "logs/LogDbLocation.h"
#include "registry/DatabaseSetup.h"
#include "registry/TIniFile.h"
#include <QDir>

namespace {
const QString kSection = QStringLiteral("LogDatabase");
}

TLogDbLocation TLogDbLocation::Embedded(const QString& programDir)
{
    const QString config = DatabaseSetup::ConfigDbFile(programDir);
    TLogDbLocation loc;
    // A cleaned absolute path, so a relative and an absolute program folder give the same name.
    loc.Name = QDir::cleanPath(QDir(programDir).absoluteFilePath(QStringLiteral("conf/LOGMGR.FDB")));
    loc.Login = DatabaseSetup::Login(DatabaseSetup::IniFileFor(config));
    return loc;
}

TLogDbLocation TLogDbLocation::FromProgramDir(const QString& programDir)
{
    TLogDbLocation loc = Embedded(programDir);
    const TIniFile ini(DatabaseSetup::IniFileFor(DatabaseSetup::ConfigDbFile(programDir)));
    // Only a Location that is non-empty after trimming moves away from the embedded file.
    const QString location = ini.ReadString(kSection, QStringLiteral("Location")).trimmed();
    if (location.isEmpty())
        return loc;
    loc.Remote = FbDatabase::IsServerName(location);
    // A plain path is taken relative to the program folder, as conf/ is.
    loc.Name = loc.Remote ? location : QDir::cleanPath(QDir(programDir).absoluteFilePath(location));
    // The defaults are the embedded login's values, so an ini file that gives only a Location
    // keeps that login.
    loc.Login.User = ini.ReadString(kSection, QStringLiteral("User"), loc.Login.User);
    loc.Login.Password = ini.ReadString(kSection, QStringLiteral("Password"), loc.Login.Password);
    return loc;
}
