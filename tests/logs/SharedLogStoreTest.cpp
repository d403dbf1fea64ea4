/*
 * Checks where the log store lives and that several stations can share it. The first test fixes
 * which location strings count as server names, and how TLogDbLocation::FromProgramDir turns a
 * program folder's ini settings into either an embedded file path or a remote name with a login.
 * The second starts a private Firebird server and creates one log database on it. It then points
 * two station folders at that database through their ini files. Logs, settings and the
 * command-line tool must all see the same rows, and a bad password must throw instead of falling
 * back to a local file.
 */
#include "PrivateFirebirdServer.h"
#include "logs/TDMLogMgr.h"
#include "registry/FbDatabase.h"
#include "registry/TIniFile.h"
#include "registry/TempDatabases.h"
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// A station: a program folder whose conf/qm7100.ini names the shared store.
QString Station(QTemporaryDir& dir, const QString& location, const QString& password)
{
    // Writes into the ini file that belongs to the folder's config database, which is the file
    // FromProgramDir reads.
    TIniFile ini(DatabaseSetup::IniFileFor(DatabaseSetup::ConfigDbFile(dir.path())));
    ini.WriteString(QStringLiteral("LogDatabase"), QStringLiteral("Location"), location);
    ini.WriteString(QStringLiteral("LogDatabase"), QStringLiteral("Password"), password);
    return dir.path();
}

} // namespace

TEST(LogDbLocation, ServerNamesAndFiles)
{
    // Each pair is a location string and whether IsServerName must treat it as a server. As the
    // cases show, a host or address, optionally followed by a numeric /port, then a colon and a
    // path counts. Plain paths, a drive letter, a leading ./, a non-numeric port and an empty path
    // after the colon do not.
    const struct {
        const char* name;
        bool server;
    } cases[] = {{"dbhost:/srv/LOGMGR.FDB", true},     {"dbhost/3051:/srv/LOGMGR.FDB", true}, {"10.0.0.5:/srv/x.fdb", true},
                 {"db-1.example.org:logs", true},      {"/srv/LOGMGR.FDB", false},            {"conf/LOGMGR.FDB", false},
                 {"LOGMGR.FDB", false},                {"C:\\conf\\LOGMGR.FDB", false},       {"./a:b", false},
                 {"host/port:/x", false},              {"host:", false}};
    for (const auto& c : cases)
        EXPECT_EQ(FbDatabase::IsServerName(QString::fromLatin1(c.name)), c.server) << c.name;

    QTemporaryDir dir;
    // With no LogDatabase section the location is the embedded file under the program folder's
    // conf directory.
    TLogDbLocation loc = TLogDbLocation::FromProgramDir(dir.path());
    EXPECT_FALSE(loc.Remote);
    EXPECT_EQ(loc.Name, QDir(dir.path()).filePath(QStringLiteral("conf/LOGMGR.FDB"))) << "the embedded file by default";

    TIniFile ini(DatabaseSetup::IniFileFor(DatabaseSetup::ConfigDbFile(dir.path())));
    // A relative Location that is not a server name is resolved against the program folder, not
    // the working directory.
    ini.WriteString(QStringLiteral("LogDatabase"), QStringLiteral("Location"), QStringLiteral("shared/LOGS.FDB"));
    loc = TLogDbLocation::FromProgramDir(dir.path());
    EXPECT_FALSE(loc.Remote);
    EXPECT_EQ(loc.Name, QDir(dir.path()).filePath(QStringLiteral("shared/LOGS.FDB")));

    // A server name is kept exactly as written and marks the location remote. No Password key is
    // written, so the login falls back to the default checked below.
    ini.WriteString(QStringLiteral("LogDatabase"), QStringLiteral("Location"), QStringLiteral("logsrv/3051:/srv/LOGMGR.FDB"));
    ini.WriteString(QStringLiteral("LogDatabase"), QStringLiteral("User"), QStringLiteral("LOGGER"));
    loc = TLogDbLocation::FromProgramDir(dir.path());
    EXPECT_TRUE(loc.Remote);
    EXPECT_EQ(loc.Name, QStringLiteral("logsrv/3051:/srv/LOGMGR.FDB"));
    EXPECT_EQ(loc.Login.User, QStringLiteral("LOGGER"));
    EXPECT_EQ(loc.Login.Password, QStringLiteral("lqtzopfen")) << "the database password unless the section gives one";
}

TEST(SharedLogStore, TwoStationsShareOneDatabaseOnAServer)
{
    PrivateFirebirdServer server;
    // Start returns an empty string on success and a reason otherwise; without a server the test
    // is skipped instead of failed.
    const QString why = server.Start();
    if (!why.isEmpty())
        GTEST_SKIP() << "No private Firebird server for this test: " << why.toStdString();

    // The shared file, made from the same schema; the server opens it from then on.
    TempDatabases files;
    FbLogin serverLogin;
    serverLogin.Password = QString::fromLatin1(PrivateFirebirdServer::Password);
    // The file is created locally with the server login's password and the shared schema script;
    // from here on only the server's name for it is used.
    DatabaseSetup::CreateLogDb(files.LogDb(), serverLogin,
                               DatabaseSetup::ReadScript(DatabaseSetup::SchemaFile(QStringLiteral("logmgr.sql"))));
    const QString shared = server.Name(files.LogDb());

    QTemporaryDir dirA, dirB;
    // Both stations name the same server database and carry the server password, so each gets a
    // remote location with that login.
    const QString a = Station(dirA, shared, serverLogin.Password);
    const QString b = Station(dirB, shared, serverLogin.Password);
    TDMLogMgr stationA(TLogDbLocation::FromProgramDir(a));
    TDMLogMgr stationB(TLogDbLocation::FromProgramDir(b));
    ASSERT_TRUE(stationA.Location().Remote);
    ASSERT_TRUE(stationA.Usable());
    ASSERT_TRUE(stationB.Usable()) << "both stations are attached at once";

    const TLogKey day5 {QStringLiteral("ABC12345"), 2013, 1, 5, QStringLiteral("05.log")};
    const TLogKey day6 {QStringLiteral("ABC12345"), 2013, 1, 6, QStringLiteral("06.log")};
    // StoreLog returns the new row ID, positive on success. Station B must see the row at once, so
    // the store has to commit before returning.
    const int32_t id = stationA.StoreLog(day5, QStringLiteral("Tower A"), QByteArray(4000, 'a'));
    ASSERT_GT(id, 0);
    EXPECT_EQ(stationB.FindLog(day5).ID, id) << "committed at once, seen by the other station";
    // The stored size equals the offered 4000 bytes, so B does not fetch the file again.
    EXPECT_FALSE(stationB.ShouldDownload(day5, 4000)) << "no second download of the same file";
    stationB.StoreLog(day6, QStringLiteral("Tower A"), "b");
    EXPECT_EQ(stationA.ReadLog(stationA.FindLog(day6).ID).Data, QByteArray("b"));

    // Settings live in the shared database, so a width written by A is read back by B.
    TLogMgrSettings s;
    ASSERT_TRUE(stationA.ReadSettings(s));
    s.SetWidth(1111);
    stationA.WriteSettings(s);
    TLogMgrSettings seen;
    ASSERT_TRUE(stationB.ReadSettings(seen));
    EXPECT_EQ(seen.Width(), 1111);

    stationB.Logs()->Open();
    EXPECT_EQ(stationB.Logs()->RecordCount(), 2);

    // The tool reaches it through the same setting.
    QProcess tool;
    // The tool runs with station B's folder and must reach the same two rows through that folder's
    // ini setting. It gets two minutes before the assertion fails.
    tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/qm7100-logs"), {QStringLiteral("list"), QStringLiteral("--dir"), b});
    ASSERT_TRUE(tool.waitForFinished(120000));
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("2 log(s)"))) << out.toStdString();

    // A wrong password is an error naming the server's database, not a silent embedded file.
    TLogDbLocation wrong = TLogDbLocation::FromProgramDir(a);
    // Only the password differs from station A's working location. The constructor must throw an
    // FbError whose message names the shared database.
    wrong.Login.Password = QStringLiteral("nope");
    try {
        TDMLogMgr refused(wrong);
        FAIL() << "a wrong password opened the shared store";
    } catch (const FbError& e) {
        EXPECT_TRUE(e.Message().contains(shared)) << e.Message().toStdString();
    }
}
