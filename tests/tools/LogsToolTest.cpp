/*
 * Tests the qm7100-logs command-line tool by running it as a child process against a temporary log
 * database. The fixture writes two dated day files in a YYYY/MON/DD.log tree and one file whose
 * path holds no date. The tests import these, then list, export as CSV or JSON lines, check,
 * delete and clean up, asserting on exit codes and printed text. Other tests damage a stored row
 * directly in the database or build one with a different schema version. Every step is its own
 * process, so state passes between steps only through the database in tmp.Dir().
 */
#include "logs/LogLines.h"
#include "logs/TDMLogMgr.h"
#include "registry/FbStatement.h"
#include "registry/TempDatabases.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace logtest;

namespace {

// Result of one tool run; code stays -1 when the process did not exit normally.
struct ToolRun {
    int code = -1;
    QString out, err;
};

ToolRun Tool(const QStringList& args)
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/qm7100-logs"), args);
    // Waiting for the start first turns a missing binary into a clear failure instead of a plain
    // timeout.
    EXPECT_TRUE(p.waitForStarted(60000)) << "qm7100-logs is built beside the tests";
    EXPECT_TRUE(p.waitForFinished(120000));
    return ToolRun {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                    QString::fromUtf8(p.readAllStandardError())};
}

// A receiver's log folder as copied off it by hand: YYYY/MON/DD.log.
QString WriteDay(const QString& root, const QString& relative, const QByteArray& bytes)
{
    const QString path = QDir(root).filePath(relative);
    // Creates the nested year and month folders so the open below can succeed.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Quotes, a semicolon and a comment marker, used as a receiver name; the tests expect it back
// unchanged from list and export.
const QString kHostile = QStringLiteral("O'Brien\"; DROP TABLE LOGS;--");

class LogsTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        tmp.CreateLogDb();
        copy = tmp.Dir() + QStringLiteral("/copy");
        day5 = WriteDay(copy, QStringLiteral("2013/JAN/05.log"),
                        File({"QM7100 log", WithFrequency("10:00:10", " 98.50"), "@10:00:05 Power fail!", WithFrequency("09:59:59", "101.10")}));
        day6 = WriteDay(copy, QStringLiteral("2013/JAN/06.log"), File({WithFrequency("23:59:59", " 98.50")}));
        // A path with no date in it, so importing it needs --date.
        other = WriteDay(copy, QStringLiteral("elsewhere/any.txt"), File({At("08:00:00")}));
    }
    QStringList Dir() const { return {QStringLiteral("--dir"), tmp.Dir()}; }

    TempDatabases tmp;
    QString copy, day5, day6, other;
};

} // namespace

TEST_F(LogsTool, ImportListExportAndCheck)
{
    // Stores day5 and day6; importing day5 again must report "replaced", so the later list counts
    // 3 logs, not 4.
    ToolRun r = Tool(QStringList {QStringLiteral("import"), day5, day6, QStringLiteral("--serial"), QStringLiteral("ABC12345"),
                                  QStringLiteral("--name"), QStringLiteral("Tower A")} + Dir());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("stored as log"))) << r.out.toStdString();
    r = Tool(QStringList {QStringLiteral("import"), day5, QStringLiteral("--serial"), QStringLiteral("ABC12345")} + Dir());
    EXPECT_TRUE(r.out.contains(QLatin1String("replaced"))) << r.out.toStdString();
    r = Tool(QStringList {QStringLiteral("import"), other, QStringLiteral("--serial"), QStringLiteral("ZZ1")} + Dir());
    EXPECT_NE(r.code, 0) << "no date in the path";
    r = Tool(QStringList {QStringLiteral("import"), other, QStringLiteral("--serial"), QStringLiteral("ZZ1"), QStringLiteral("--date"),
                          QStringLiteral("2013-02-01"), QStringLiteral("--name"), kHostile} + Dir());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    r = Tool(QStringList {QStringLiteral("list")} + Dir());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QLatin1String("ID  SERIAL    NAME"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("3 log(s)")));
    // The name filter matches the hostile name literally: one log, shown with the --date value and
    // its file name.
    r = Tool(QStringList {QStringLiteral("list"), QStringLiteral("--name"), kHostile} + Dir());
    EXPECT_TRUE(r.out.contains(QLatin1String("1 log(s)"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("2013-02-01  any.txt")));
    // Only day6 falls in this range.
    r = Tool(QStringList {QStringLiteral("list"), QStringLiteral("--from"), QStringLiteral("2013-01-06"), QStringLiteral("--to"),
                          QStringLiteral("2013-01-31")} + Dir());
    EXPECT_TRUE(r.out.contains(QLatin1String("1 log(s)"))) << r.out.toStdString();

    // One day as CSV: a header, then the records in time order, the marker among them.
    const QString csv = tmp.Dir() + QStringLiteral("/day.csv");
    r = Tool(QStringList {QStringLiteral("export"), QStringLiteral("--serial"), QStringLiteral("ABC12345"), QStringLiteral("--from"),
                          QStringLiteral("2013-01-05"), QStringLiteral("--to"), QStringLiteral("2013-01-05"), QStringLiteral("--out"), csv} + Dir());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 5) << "header, 3 records, empty after the last CR LF";
    EXPECT_TRUE(lines[0].startsWith("date_time,serial,device,file,kind,frequency_MHz,alarm,rf_dBuV,mpx_avg_kHz"));
    EXPECT_TRUE(lines[1].startsWith("2013-01-05T09:59:59.000,ABC12345,Tower A,05.log,measurement,101.10,")) << lines[1].constData();
    EXPECT_TRUE(lines[2].startsWith("2013-01-05T10:00:05.050,ABC12345,Tower A,05.log,interrupt,")) << lines[2].constData();
    EXPECT_TRUE(lines[3].startsWith("2013-01-05T10:00:10.000,ABC12345,Tower A,05.log,measurement,98.50,Off,65.2,75.3,")) << lines[3].constData();

    // With no filters every log is exported: 3 records from day5, 1 from day6 and 1 from the
    // undated file make 5 lines. The last is the 2013-02-01 record, which carries the hostile
    // name.
    r = Tool(QStringList {QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("json")} + Dir());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList json = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(json.size(), 5);
    for (const QString& l : json)
        ASSERT_FALSE(QJsonDocument::fromJson(l.toUtf8()).isNull()) << l.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(json.last().toUtf8()).object().value(QStringLiteral("device")).toString(), kHostile);

    r = Tool(QStringList {QStringLiteral("check")} + Dir());
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("3 log(s) checked, 0 damaged")));
}

TEST_F(LogsTool, DamagedBlobsAreReportedAndSkipped)
{
    int32_t good = 0, bad = 0;
    {
        // The manager lives only in this block, so it is gone before the row is altered and the
        // tool opens the same database.
        TDMLogMgr dm(TLogDbLocation::Embedded(tmp.Dir()));
        good = dm.StoreLog(TLogKey {QStringLiteral("S1"), 2013, 1, 5, QStringLiteral("05.log")}, QStringLiteral("n"), File({At("10:00:00")}));
        bad = dm.StoreLog(TLogKey {QStringLiteral("S1"), 2013, 1, 6, QStringLiteral("06.log")}, QStringLiteral("n"), File({At("11:00:00")}));
    }
    // Makes the stored size disagree with the stored blob; the assertions below expect check to
    // count that as damage.
    tmp.Exec(tmp.LogDb(), QStringLiteral("update LOGS set LSIZE = LSIZE + 1 where ID = %1").arg(bad));
    ToolRun r = Tool(QStringList {QStringLiteral("check")} + Dir());
    // Exit 1 when any log is damaged; the good log must not be named.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("log %1 (S1 2013-01-06 06.log)").arg(bad))) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("log %1 ").arg(good)));
    EXPECT_TRUE(r.out.contains(QLatin1String("2 log(s) checked, 1 damaged")));

    r = Tool(QStringList {QStringLiteral("export")} + Dir());
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("skipped log %1").arg(bad))) << r.err.toStdString();
    // Export still exits 1 but writes the header and the good log's single record, which makes two
    // newlines.
    EXPECT_EQ(r.out.count(u'\n'), 2) << "the header and the good log's one record";
}

TEST(LogsToolVersion, AnotherVersionIsRefused)
{
    TempDatabases old;
    QString script = DatabaseSetup::ReadScript(DatabaseSetup::SchemaFile(QStringLiteral("logmgr.sql")));
    // A schema script whose version differs from the one the tool accepts, so list must refuse the
    // database.
    script.replace(QStringLiteral("DBVER = 1"), QStringLiteral("DBVER = 2"));
    DatabaseSetup::CreateLogDb(old.LogDb(), old.Login(), script);
    const ToolRun r = Tool({QStringLiteral("list"), QStringLiteral("--dir"), old.Dir()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("Incompatible DataBase!"))) << r.err.toStdString();
}

// delete and cleanup run the Maintenance page's operations: a verified backup before any row
// goes, and a rebuilt file with the same rows.
TEST_F(LogsTool, DeleteAfterBackupAndCleanup)
{
    ASSERT_EQ(Tool(QStringList {QStringLiteral("import"), day5, day6, QStringLiteral("--serial"), QStringLiteral("ABC12345"),
                                QStringLiteral("--name"), QStringLiteral("Tower")} + Dir()).code, 0);
    ToolRun r = Tool(QStringList {QStringLiteral("delete")} + Dir());
    // Delete without --from, --to or --all refuses instead of removing everything.
    EXPECT_EQ(r.code, 1) << "no selection: nothing is deleted without --all";
    r = Tool(QStringList {QStringLiteral("delete"), QStringLiteral("--from"), QStringLiteral("2013-01-06")} + Dir());
    EXPECT_EQ(r.code, 1) << "the backup folder does not exist";
    // The error names the missing backup path under the --dir folder.
    EXPECT_TRUE(r.err.contains(tmp.Dir() + QStringLiteral("/backup"))) << r.err.toStdString();

    QDir(tmp.Dir()).mkpath(QStringLiteral("backup"));
    r = Tool(QStringList {QStringLiteral("delete"), QStringLiteral("--from"), QStringLiteral("2013-01-06")} + Dir());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Only day6 is on or after 2013-01-06, so one record goes.
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("Deleted: 1 record(s)\n"))) << r.out.toStdString();
    const QStringList zips = QDir(tmp.Dir() + QStringLiteral("/backup")).entryList({QStringLiteral("backup_*.zip")});
    ASSERT_EQ(zips.size(), 1);
    QProcess unzip;
    // unzip -Z1 prints one entry name per line; the backup must hold exactly the deleted log,
    // named from serial, name, date and file.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), tmp.Dir() + QStringLiteral("/backup/") + zips[0]});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(QString::fromLatin1(unzip.readAllStandardOutput()).trimmed(), QStringLiteral("ABC12345_Tower_06_Jan_2013_06.log"));

    r = Tool(QStringList {QStringLiteral("cleanup")} + Dir());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Optimized DB size: "))) << r.out.toStdString();
    r = Tool(QStringList {QStringLiteral("list")} + Dir());
    // After cleanup the remaining log is still listed and the deleted one is not.
    EXPECT_TRUE(r.out.contains(QStringLiteral("05.log")) && !r.out.contains(QStringLiteral("06.log"))) << r.out.toStdString();
}
