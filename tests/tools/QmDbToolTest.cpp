/*
 * Runs the qm7100-db tool as a child process and checks what it leaves in a temporary folder. Tool
 * starts the binary beside the test executable, feeds passwords on standard input, and collects
 * the exit code and both outputs. StoredConfig and FileBytes read the results back without going
 * through the tool. Each test starts with init, because every other command works on the folder
 * that init fills. The tests cover init and check, the byte layout of added devices, and the entry
 * rules that add-device shares with the device dialog.
 */
#include "registry/ExpectedDeviceRecord.h"
#include "registry/DatabaseSetup.h"
#include "registry/FbStatement.h"
#include "registry/TDM.h"
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Outcome of one tool run; code stays -1 when the process crashed or did not finish normally, so
// any test expecting 0 fails.
struct ToolRun {
    int code = -1;
    QString out, err;
};

// The tool as a user runs it: a separate process, passwords on standard input.
ToolRun Tool(const QStringList& args, const QByteArray& input = QByteArray())
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/qm7100-db"), args);
    EXPECT_TRUE(p.waitForStarted(60000)) << "qm7100-db is built beside the tests";
    p.write(input);
    // Closing standard input gives the tool end of file, so a tool waiting for a password line it
    // was not given stops instead of hanging until the timeout.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(120000));
    // A crash reports -1 rather than the exit code Qt holds, which would be meaningless after an
    // abnormal exit.
    return ToolRun {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
}

QByteArray StoredConfig(const QString& dir, int id)
{
    const QString file = DatabaseSetup::ConfigDbFile(dir);
    // Opens the configuration database with the login taken from its ini file, bypassing the tool,
    // so the check sees exactly the stored bytes.
    FbDatabase db(file, DatabaseSetup::Login(DatabaseSetup::IniFileFor(file)));
    FbStatement q(db, QStringLiteral("select CONFIG from DEVICES where ID = :ID"));
    q.SetInt(QStringLiteral("ID"), id);
    // An empty array stands for a missing row, and no expected record equals it.
    return q.Execute() ? q.GetBlob(QStringLiteral("CONFIG")) : QByteArray();
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(QmDbTool, InitCreatesBothDatabasesOnceAndCheckReportsTheirVersions)
{
    QTemporaryDir dir;
    const ToolRun init = Tool({QStringLiteral("init"), dir.path()});
    ASSERT_EQ(init.code, 0) << init.err.toStdString();
    const QByteArray config = FileBytes(DatabaseSetup::ConfigDbFile(dir.path()));
    // Guards the byte comparison below: two failed reads would both be empty and compare equal.
    ASSERT_FALSE(config.isEmpty());
    // The folder the log manager's deletes write their ZIP backups into.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("backup"))).isDir());

    // A second init on the same folder must succeed, report that it kept the files, and leave them
    // byte for byte unchanged.
    const ToolRun again = Tool({QStringLiteral("init"), dir.path()});
    EXPECT_EQ(again.code, 0);
    EXPECT_TRUE(again.out.contains(QLatin1String("left as it is")));
    EXPECT_EQ(FileBytes(DatabaseSetup::ConfigDbFile(dir.path())), config) << "never overwritten";

    const ToolRun check = Tool({QStringLiteral("check"), dir.path()});
    EXPECT_EQ(check.code, 0) << check.err.toStdString();
    EXPECT_TRUE(check.out.contains(QLatin1String("qm7100.FDB: version 5\n"))) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains(QLatin1String("LOGMGR.FDB: version 1\n"))) << check.out.toStdString();
    {
        TDM dm(DatabaseSetup::ConfigDbFile(dir.path()));
        TCommonSettings s;
        // A non-default width is set first, which proves that LoadCommon overwrote the record with
        // what CONFIG holds instead of leaving a default-built one untouched.
        s.SetWidth(1);
        dm.LoadCommon(s);
        EXPECT_EQ(s.ToBytes(), TCommonSettings().ToBytes()) << "CONFIG holds the default settings record";
    }

    // With one of the two databases gone, check must fail and name the missing file in its error
    // output.
    QFile::remove(DatabaseSetup::LogDbFile(dir.path()));
    const ToolRun missing = Tool({QStringLiteral("check"), dir.path()});
    EXPECT_NE(missing.code, 0);
    EXPECT_TRUE(missing.err.contains(DatabaseSetup::LogDbFile(dir.path()))) << missing.err.toStdString();
}

// What the tool stores reads back exactly as the record table lays it out.
TEST(QmDbTool, AddedDevicesReadBackByteForByte)
{
    QTemporaryDir dir;
    ASSERT_EQ(Tool({QStringLiteral("init"), dir.path()}).code, 0);
    {
        // New markers start at the map offset of the stored settings.
        TDM dm(DatabaseSetup::ConfigDbFile(dir.path()));
        TCommonSettings s;
        // The map offsets are stored before any device is added; both expected records below carry
        // mapX 12 and mapY -3 because of this.
        s.SetMapOffsetX(12);
        s.SetMapOffsetY(-3);
        TDM::StoreCommon(dm.Database(), s);
    }
    ASSERT_EQ(Tool({QStringLiteral("add-group"), QStringLiteral("North"), QStringLiteral("--dir"), dir.path()}).code, 0);
    // Two lines on standard input: the device password, then the FTP password. The first line ends
    // in CR LF, and the expected password secret1 shows that both line-end bytes are stripped.
    const ToolRun monitor = Tool({QStringLiteral("add-device"), QStringLiteral("--dir"), dir.path(), QStringLiteral("--group"), QStringLiteral("North"),
                              QStringLiteral("--alias"), QStringLiteral("Hill \u20ac"), QStringLiteral("--serial"), QStringLiteral("demo0001"),
                              QStringLiteral("--ip"), QStringLiteral("192.168.1.21"), QStringLiteral("--data-port"), QStringLiteral("20011"),
                              QStringLiteral("--status-port"), QStringLiteral("20012"), QStringLiteral("--mode"), QStringLiteral("monitor"),
                              QStringLiteral("--ftp-user"), QStringLiteral("qm")},
                             "secret1\r\nftp pass\n");
    ASSERT_EQ(monitor.code, 0) << monitor.err.toStdString();
    // Passwords must not be echoed to standard output.
    EXPECT_FALSE(monitor.out.contains(QLatin1String("secret1")));

    QTemporaryDir files;
    const QString pw = files.path() + QStringLiteral("/pw");
    {
        QFile f(pw);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The password file uses the same two-line layout as standard input.
        f.write("logger!\nftp2\n");
    }
    // A group that does not exist yet is created, as the New Device command does.
    const ToolRun logger = Tool({QStringLiteral("add-device"), QStringLiteral("--dir"), dir.path(), QStringLiteral("--group"), QStringLiteral("South"),
                             QStringLiteral("--alias"), QStringLiteral("Valley"), QStringLiteral("--serial"), QStringLiteral("DEMO0002"),
                             QStringLiteral("--ip"), QStringLiteral("127.0.0.1"), QStringLiteral("--mode"), QStringLiteral("logger"),
                             QStringLiteral("--ftp-user"), QStringLiteral("qm"), QStringLiteral("--password-file"), pw});
    ASSERT_EQ(logger.code, 0) << logger.err.toStdString();

    const expected::NewDevice one {.group = 1, .alias = "Hill \x80", .password = "secret1", .serial = "DEMO0001",
                                   .ip = 0xC0A80115, .dataPort = 20011, .statusPort = 20012, .mode = 0, .ftpUser = "qm",
                                   .ftpPassword = "ftp pass", .mapX = 12, .mapY = -3};
    EXPECT_EQ(StoredConfig(dir.path(), 1).toHex().toStdString(), expected::NewDeviceRecord(one).toHex().toStdString());
    // South was created by add-device and gets ID 2. With no ports given, the tool stored 1050 and
    // 1100, and logger mode is stored as 1.
    const expected::NewDevice two {.group = 2, .alias = "Valley", .password = "logger!", .serial = "DEMO0002", .ip = 0x7F000001,
                                   .dataPort = 1050, .statusPort = 1100, .mode = 1, .ftpUser = "qm", .ftpPassword = "ftp2",
                                   .mapX = 12, .mapY = -3};
    EXPECT_EQ(StoredConfig(dir.path(), 2).toHex().toStdString(), expected::NewDeviceRecord(two).toHex().toStdString());

    const ToolRun list = Tool({QStringLiteral("list"), dir.path()});
    ASSERT_EQ(list.code, 0) << list.err.toStdString();
    const qsizetype hill = list.out.indexOf(QLatin1String("DEMO0001"));
    const qsizetype valley = list.out.indexOf(QLatin1String("DEMO0002"));
    // hill > 0 requires something, such as a heading, before the first row; valley > hill requires
    // the devices to be listed in the order they were added.
    EXPECT_TRUE(hill > 0 && valley > hill) << list.out.toStdString();
    // The columns are group, alias, serial, address, both ports and mode, separated by runs of
    // spaces as a padded table prints them.
    EXPECT_TRUE(list.out.contains(QRegularExpression(QStringLiteral("South +Valley +DEMO0002 +127\\.0\\.0\\.1 +1050 +1100 +Logger"))))
        << list.out.toStdString();

    // Passwords are no command-line option: every process list would show them.
    EXPECT_NE(Tool({QStringLiteral("add-device"), QStringLiteral("--dir"), dir.path(), QStringLiteral("--group"), QStringLiteral("North"),
                    QStringLiteral("--password"), QStringLiteral("x")})
                  .code,
              0);
}

// The tool refuses what the device dialog refuses, so that every device it adds can be edited in the program.
TEST(QmDbTool, AddDeviceAppliesTheDialogsEntryRules)
{
    QTemporaryDir dir;
    ASSERT_EQ(Tool({QStringLiteral("init"), dir.path()}).code, 0);
    const auto add = [&](const QString& serial, const QString& data, const QString& status, const QString& ftpUser,
                         const QByteArray& passwords = "secret1\nftp1\n") {
        return Tool({QStringLiteral("add-device"), QStringLiteral("--dir"), dir.path(), QStringLiteral("--group"), QStringLiteral("North"),
                     QStringLiteral("--alias"), QStringLiteral("Hill"), QStringLiteral("--serial"), serial, QStringLiteral("--ip"),
                     QStringLiteral("10.0.0.1"), QStringLiteral("--data-port"), data, QStringLiteral("--status-port"), status,
                     QStringLiteral("--ftp-user"), ftpUser},
                    passwords);
    };
    // The one device every refused case is measured against: serial DEMO0001 once stored, data
    // port 2000 and status port 2001.
    const ToolRun first = add(QStringLiteral("demo0001"), QStringLiteral("2000"), QStringLiteral("2001"), QStringLiteral("qm"));
    ASSERT_EQ(first.code, 0) << first.err.toStdString();

    // Each case runs the tool while the array is built, in order, against a registry that still
    // holds only the first device, because every case is expected to be refused.
    struct Refused {
        const char* name;
        ToolRun run;
        const char* message;
    } cases[] = {
        {"same serial, other case", add(QStringLiteral("DEMO0001"), QStringLiteral("3000"), QStringLiteral("3001"), QStringLiteral("qm")),
         "--serial: Device with same Serial already exists!"},
        {"short serial", add(QStringLiteral("demo2"), QStringLiteral("3000"), QStringLiteral("3001"), QStringLiteral("qm")),
         "--serial: Please Specify Unique Serial"},
        {"identical ports", add(QStringLiteral("demo0002"), QStringLiteral("3000"), QStringLiteral("3000"), QStringLiteral("qm")),
         "--status-port: Identical Ports are not allowed!"},
        {"port the spin box would move", add(QStringLiteral("demo0002"), QStringLiteral("80"), QStringLiteral("3001"), QStringLiteral("qm")),
         "--data-port: Please specify a value between 1024 and 65535"},
        {"same IP and port", add(QStringLiteral("demo0002"), QStringLiteral("2001"), QStringLiteral("3001"), QStringLiteral("qm")),
         "--status-port: Device with same IP and Port already exists!"},
        {"ftp user of 17", add(QStringLiteral("demo0002"), QStringLiteral("3000"), QStringLiteral("3001"), QString(17, u'u')),
         "--ftp-user: FTP User is too Long"},
        {"no ftp password", add(QStringLiteral("demo0002"), QStringLiteral("3000"), QStringLiteral("3001"), QStringLiteral("qm"), "secret1\n"),
         "FTP password: FTP Password is too Short"},
    };
    // Every case must fail with the dialog's own message on standard error. The IP and port case
    // uses 2001, the first device's status port on the same address, as its data port.
    for (const Refused& c : cases) {
        EXPECT_NE(c.run.code, 0) << c.name;
        EXPECT_TRUE(c.run.err.contains(QLatin1String(c.message))) << c.name << ": " << c.run.err.toStdString();
    }
    const ToolRun list = Tool({QStringLiteral("list"), dir.path()});
    // The count of one proves that no refused run stored a device.
    EXPECT_TRUE(list.out.contains(QLatin1String("Devices (1):"))) << list.out.toStdString();
}
