// qm7100-logs download run as a process against simulated receivers registered with qm7100-db:
// full and repeated downloads, an unreachable receiver among good ones, a server that drops
// mid-file, signals and a kill mid-run, and a log database held by another program.
#include "logs/TDMLogMgr.h"
#include "sim/SimClient.h"
#include "sim/TSimLogFiles.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <random>

using namespace simtest;
using qmtest::WaitUntil;

namespace {

// The same clock builds the simulator's day files and, below, the model's expected contents, so
// both agree byte for byte.
const QDateTime kClock(QDate(2013, 2, 2), QTime(9, 30, 0));

struct ToolRun {
    int exit = -1;
    QString out, err;
    // An empty object when the last line is not JSON.
    QJsonObject summary; // with --json: the last line of standard output
};

// Nothing is written to standard input; the run may take up to 180 s and a crash counts as exit
// -1.
ToolRun Logs(const QStringList& args)
{
    ToolRun r;
    QProcess p;
    p.start(QStringLiteral(QM_BIN_DIR "/qm7100-logs"), args);
    EXPECT_TRUE(p.waitForFinished(180000));
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    // Empty parts are dropped, so a trailing newline does not make the last line empty.
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        r.summary = QJsonDocument::fromJson(lines.last().toUtf8()).object();
    return r;
}

int Db(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(QStringLiteral(QM_BIN_DIR "/qm7100-db"), args);
    p.waitForStarted(60000);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A port below the system's ephemeral range: a receiver here stops and starts again on the
// same port, and an outgoing connection of a parallel test could take an ephemeral one meanwhile.
uint16_t FreePort()
{
    // Static, so it is seeded once per process and successive calls try different ports from 26000
    // to 31999; 0 after 500 ports that could not be bound.
    static std::mt19937 rng {std::random_device {}()};
    for (int attempt = 0; attempt < 500; ++attempt) {
        const auto port = static_cast<uint16_t>(26000 + rng() % 6000);
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    return 0;
}

// Fixed ports, so the same receiver can come back without its fault under the registered address.
TSimConfig Logger(int n, int days, TSimFtpFault fault = TSimFtpFault::None)
{
    // LogDays is the number of day files, LogIntervalSeconds the spacing of records within them: 6
    // h, four a day.
    TSimConfig c = Receiver("LOG0000" + QByteArray::number(n));
    c.Password = "field123";
    c.Mode = 1;
    c.LogClock = kClock;
    c.LogDays = days;
    c.LogIntervalSeconds = 6 * 3600;
    c.FtpUser = "logs";
    c.FtpPassword = "ftp1pass";
    c.FtpFault = fault;
    c.DataPort = FreePort();
    c.StatusPort = FreePort();
    c.FtpPort = FreePort();
    return c;
}

QJsonObject Device(const ToolRun& r, const QString& serial)
{
    for (const QJsonValue& v : r.summary["devices"].toArray())
        if (v.toObject()["serial"].toString() == serial)
            return v.toObject();
    return {};
}

class LogsDownload : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Db({"init", dir.path()}), 0); }

    // Registers the receiver in the group; a status port of 0 stands for one nobody listens on.
    void Register(const TSimConfig& c, const QString& group, const QString& alias)
    {
        // A data port of 0 is also replaced by a fresh port with nothing behind it.
        const uint16_t status = c.StatusPort ? c.StatusPort : FreePort();
        ASSERT_EQ(Db({"add-device", "--dir", dir.path(), "--group", group, "--alias", alias, "--serial", QString::fromLatin1(c.Serial),
                      "--ip", "127.0.0.1", "--data-port", QString::number(c.DataPort ? c.DataPort : FreePort()), "--status-port",
                      QString::number(status), "--mode", "logger", "--ftp-user", "logs"},
                     "field123\nftp1pass\n"),
                  0);
    }
    QStringList Args(const QStringList& more) const { return QStringList {"download", "--dir", dir.path()} + more; }
    int Rows()
    {
        // A fresh connection per call, released on return; one kept open holds the database and
        // the tool gives up with exit 7, as the last test shows.
        TDMLogMgr db(TLogDbLocation::Embedded(dir.path()));
        return int(db.SelectLogs(TWhereClause()).size());
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(LogsDownload, FullThenNothingNewWithAnUnreachableReceiverAmongGoodOnes)
{
    const TSimConfig a = Logger(1, 5), b = Logger(2, 3);
    SimFleetHolder holder({a, b});
    ASSERT_TRUE(holder.Start());
    Register(a, "North", "Hill");
    Register(b, "North", "Tower");
    TSimConfig gone = Logger(3, 1);
    // This receiver is never started, only registered under a status port with no listener.
    gone.StatusPort = 0;
    Register(gone, "South", "Gone");

    ToolRun r = Logs(Args({"--all", "--json"}));
    EXPECT_EQ(r.exit, 3) << r.err.toStdString(); // the unreachable one; the others still finish
    EXPECT_EQ(Device(r, "LOG00001")["outcome"].toString(), "done");
    // Fetched counts equal LogDays: 5 and 3.
    EXPECT_EQ(Device(r, "LOG00001")["fetched"].toInt(), 5);
    EXPECT_EQ(Device(r, "LOG00002")["fetched"].toInt(), 3);
    EXPECT_GT(Device(r, "LOG00002")["bytes"].toDouble(), 0);
    EXPECT_EQ(Device(r, "LOG00003")["outcome"].toString(), "unreachable");
    EXPECT_TRUE(r.err.contains("Gone [LOG00003]: unreachable")) << r.err.toStdString();

    // Plain lines: one per fetched file, then one per receiver.
    r = Logs(Args({"--group", "North"}));
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    // The second run of group North skips all five files already stored and fetches none.
    EXPECT_TRUE(r.out.contains("Hill [LOG00001]: done (fetched 0, skipped 5, failed 0")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(" fetched \\"));
    // Eight rows: 5 days from one receiver and 3 from the other.
    EXPECT_EQ(Rows(), 8);
    EXPECT_EQ(Logs({"check", "--dir", dir.path()}).exit, 0);

    // "tower" does not match the alias "Tower", so the selection fails with exit 2; with no
    // selection at all it is exit 2 as well.
    EXPECT_EQ(Logs(Args({"--device", "tower", "--device", "LOG00001"})).exit, 2) << "an alias matches exactly";
    EXPECT_EQ(Logs(Args({})).exit, 2);
}

TEST_F(LogsDownload, AFileCutByTheServerIsFetchedWholeOnTheNextRun)
{
    const TSimConfig faulty = Logger(1, 3, TSimFtpFault::DropData);
    // Registered before it runs: the ports are fixed in the config, and the healed receiver comes
    // back on the same ones.
    Register(faulty, "North", "Hill");
    {
        SimFleetHolder holder({faulty});
        ASSERT_TRUE(holder.Start());
        const ToolRun r = Logs(Args({"--device", "Hill", "--json"}));
        // The server cut a file, so the run ends partial with exit 6.
        EXPECT_EQ(r.exit, 6) << r.out.toStdString() << r.err.toStdString();
        EXPECT_EQ(Device(r, "LOG00001")["outcome"].toString(), "partial");
        EXPECT_GT(Device(r, "LOG00001")["failed"].toInt(), 0);
    }
    // Not a single row is stored from the faulty run.
    EXPECT_EQ(Rows(), 0);
    TSimConfig healed = faulty;
    healed.FtpFault = TSimFtpFault::None;
    SimFleetHolder holder({healed});
    ASSERT_TRUE(holder.Start());
    // This time the receiver is picked by serial instead of alias.
    const ToolRun r = Logs(Args({"--device", "LOG00001", "--json"}));
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(Device(r, "LOG00001")["fetched"].toInt(), 3);
    TDMLogMgr db(TLogDbLocation::Embedded(dir.path()));
    const TSimLogFiles model(healed);
    for (const TStoredLog& row : db.SelectLogs(TWhereClause())) {
        const TStoredLog full = db.ReadLog(row.ID);
        // Each stored log must match, byte for byte, the day file the model builds for its date.
        EXPECT_EQ(full.Data, model.DayFile(QDate(row.Key.Year, row.Key.Month, row.Key.Day), kClock));
    }
}

TEST_F(LogsDownload, AKillOrASignalMidRunLeavesOnlyWholeLogsAndTheNextRunFetchesTheRest)
{
    const TSimConfig c = Logger(1, 365);
    SimFleetHolder holder({c});
    ASSERT_TRUE(holder.Start());
    Register(c, "North", "Hill");

    // SIGKILL first, then SIGTERM on a second run over the same database.
    for (const int sig : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(sig);
        QProcess p;
        p.start(QStringLiteral(QM_BIN_DIR "/qm7100-logs"), Args({"--all"}));
        ASSERT_TRUE(p.waitForStarted(10000));
        // Stopped once a few more files have come.
        QByteArray out;
        ASSERT_TRUE(WaitUntil([&] {
            // The wait loop keeps reading output, as each call processes events and waits up to 50
            // ms for more.
            p.waitForReadyRead(50);
            out += p.readAllStandardOutput();
            return out.count(" fetched \\") >= 3;
        }, 120000));
        ::kill(pid_t(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(60000));
        out += p.readAllStandardOutput();
        if (sig == SIGTERM) {
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            // A SIGTERM ends the run normally, with exit 8 and "canceled" in its output; the
            // killed run is not checked for an exit status.
            EXPECT_EQ(p.exitCode(), 8);
            EXPECT_TRUE(out.contains("canceled")) << out.toStdString();
        }
        const ToolRun check = Logs({"check", "--dir", dir.path()});
        // check must find the database sound after either stop.
        EXPECT_EQ(check.exit, 0) << check.out.toStdString() << check.err.toStdString();
        EXPECT_LT(Rows(), 365);
    }
    const ToolRun r = Logs(Args({"--all", "--json"}));
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    // Files stored by the stopped runs count as skipped, so fetched and skipped add up to 365.
    EXPECT_EQ(Device(r, "LOG00001")["fetched"].toInt() + Device(r, "LOG00001")["skipped"].toInt(), 365);
    EXPECT_EQ(Rows(), 365);
    EXPECT_EQ(Logs({"check", "--dir", dir.path()}).exit, 0);
}

TEST_F(LogsDownload, ALogDatabaseHeldByTheProgramIsReportedAndNothingChanges)
{
    const TSimConfig c = Logger(1, 2);
    SimFleetHolder holder({c});
    ASSERT_TRUE(holder.Start());
    Register(c, "North", "Hill");
    {
        // The program's own connection: the embedded engine keeps the file to this process.
        TDMLogMgr held(TLogDbLocation::Embedded(dir.path()));
        // The tool stops with exit 7 while this process holds the database.
        const ToolRun r = Logs(Args({"--all"}));
        EXPECT_EQ(r.exit, 7) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("held exclusively")) << r.err.toStdString();
        // No "FTP:" line in the simulator's output.
        EXPECT_TRUE(holder.Lines().filter("FTP:").isEmpty()) << "no receiver was asked";
    }
    // The database is still empty once the held connection is gone.
    EXPECT_EQ(Rows(), 0);
}
