/*
 * Locates the configuration and log databases, their ini file and the schema scripts relative to
 * the program folder. It also reads the login and the schema version. A new database is created
 * from a script, and the file is removed again if any step of the creation fails.
 */
#include "registry/DatabaseSetup.h"
#include "link/Translate.h"
#include "registry/FbScript.h"
#include "registry/FbStatement.h"
#include "registry/TDM.h"
#include "registry/TIniFile.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace DatabaseSetup {

namespace {

// The password the databases were always shipped with; [Database] Password overrides it.
const QString kDefaultPassword = QStringLiteral("lqtzopfen");

void Create(const QString& file, const FbLogin& login, const QString& script, bool configDb)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    if (QFileInfo::exists(path))
        throw FbError(Tr("Database file %1 already exists; it is not overwritten").arg(path));
    // Creates the conf folder when it is missing, so the file can be created inside it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto db = std::make_unique<FbDatabase>(path, login, FbDatabase::CreateNew);
    try {
        FbScript::Run(*db, script);
        if (configDb)
            TDM::StoreCommon(*db, TCommonSettings());
    } catch (...) {
        // A half-made file would only stand in the way of the next attempt.
        db.reset();
        QFile::remove(path);
        throw;
    }
    // Closed before SetForcedWrites attaches again on its own; closing commits everything the
    // script wrote.
    db.reset();
    FbDatabase::SetForcedWrites(path, login, true);
}

} // namespace

QString ProgramDir()
{
    return QCoreApplication::applicationDirPath();
}

QString ConfigDbFile(const QString& programDir)
{
    return QDir(programDir).filePath(QStringLiteral("conf/qm7100.FDB"));
}

QString LogDbFile(const QString& programDir)
{
    return QDir(programDir).filePath(QStringLiteral("conf/LOGMGR.FDB"));
}

QString IniFileFor(const QString& configDbFile)
{
    const QFileInfo fi(configDbFile);
    // completeBaseName drops only the last suffix: conf/qm7100.FDB gives conf/qm7100.ini.
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".ini"));
}

QString SchemaFile(const QString& name)
{
    return QDir(ProgramDir()).filePath(QStringLiteral("db/") + name);
}

FbLogin Login(const QString& iniFile)
{
    FbLogin login;
    // The user stays at FbLogin's default; only the password comes from the ini file.
    login.Password = TIniFile(iniFile).ReadString(QStringLiteral("Database"), QStringLiteral("Password"), kDefaultPassword);
    return login;
}

int ReadVersion(FbDatabase& db)
{
    FbStatement q(db, QStringLiteral("execute procedure GET_DB_VERSION"));
    q.Execute();
    return q.GetInt(QStringLiteral("DBVER"));
}

QString ReadScript(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw FbError(Tr("Cannot read the schema script %1: %2").arg(file, f.errorString()));
    // Scripts are read as UTF-8.
    return QString::fromUtf8(f.readAll());
}

void CreateConfigDb(const QString& file, const FbLogin& login, const QString& script)
{
    // The configuration database also receives the default common settings.
    Create(file, login, script, true);
}

void CreateLogDb(const QString& file, const FbLogin& login, const QString& script)
{
    Create(file, login, script, false);
}

} // namespace DatabaseSetup
