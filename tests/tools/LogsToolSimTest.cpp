/*
 * Drives the qm7100-logs tool end to end with simulated receiver data. TSimLogFiles writes three
 * days of five-minute logs into a copied folder tree, and the tool imports them under one serial
 * and name, exports one day as CSV, and checks the database. The expected records come from
 * parsing the same day's bytes again with LogLineParser, so the CSV is compared against the parser
 * rather than against fixed text. Each tool call is a separate process, and the calls share only
 * the database in the temporary folder.
 */
#include "logs/LogLineParser.h"
#include "registry/TempDatabases.h"
#include "sim/TSimLogFiles.h"
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Runs the tool built beside the test executable and waits up to two minutes. It reads standard
// output only when asked. A crash or kill gives -1 rather than an exit code, so it cannot pass as
// 0.
int RunTool(const QStringList& args, QString* out = nullptr)
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/qm7100-logs"), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

// A simulated receiver's days as copied off it, imported and one day exported for a spreadsheet.
TEST(LogsToolSim, SimulatedReceiverDaysImportAndOneDayExports)
{
    TempDatabases tmp;
    tmp.CreateLogDb();
    TSimConfig c;
    c.Serial = "LOG00001";
    c.Stations = {TSimStation {88100, 55}, TSimStation {101300, 48}};
    c.LogIntervalSeconds = 300;
    c.LogDays = 3;
    // A fixed clock: DayFile below gets the same moment as WriteTree, so the regenerated day
    // matches the imported one.
    const QDateTime now(QDate(2013, 2, 3), QTime(12, 0, 7));
    const TSimLogFiles files(c);
    const QString copy = tmp.Dir() + QStringLiteral("/copy");
    QString error;
    ASSERT_TRUE(files.WriteTree(copy, now, &error)) << error.toStdString();
    QStringList paths;
    for (QDirIterator it(copy, {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        paths << it.next();
    // Sorted so the import arguments come in a fixed order; with LogDays = 3 there is one file per
    // day.
    paths.sort();
    ASSERT_EQ(paths.size(), 3);

    const QStringList dir {QStringLiteral("--dir"), tmp.Dir()};
    ASSERT_EQ(RunTool(QStringList {QStringLiteral("import")} + paths
                      + QStringList {QStringLiteral("--serial"), QStringLiteral("LOG00001"), QStringLiteral("--name"), QStringLiteral("Sim receiver")} + dir),
              0);

    const QString csv = tmp.Dir() + QStringLiteral("/day.csv");
    ASSERT_EQ(RunTool(QStringList {QStringLiteral("export"), QStringLiteral("--from"), QStringLiteral("2013-02-02"), QStringLiteral("--to"),
                                   QStringLiteral("2013-02-02"), QStringLiteral("--out"), csv} + dir),
              0);
    std::vector<TLogRecord> expected;
    TLogTexts texts;
    const QByteArray day = files.DayFile(QDate(2013, 2, 2), now);
    LogLineParser::ParseBuffer(day, expected, texts);
    // 86400 / 300 gives 288 lines for a full day, so more than 250 leaves a margin without
    // accepting a partial day.
    ASSERT_GT(expected.size(), 250u) << "a day of lines every five minutes";

    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = f.readAll().split('\n');
    // The file ends with a newline, so split leaves an empty last piece.
    lines.removeLast();
    ASSERT_EQ(size_t(lines.size()), expected.size() + 1) << "one header line, then one line per record";
    EXPECT_TRUE(lines[0].startsWith("date_time,serial,device,file,kind,frequency_MHz,"));
    // The scheduled channels' frequencies, as the receiver wrote them.
    QSet<QByteArray> wanted, seen;
    for (const TLogRecord& r : expected)
        if (r.Kind == lkMeasurement)
            wanted << QByteArray::number(r.Frequency / 100) + '.' + QByteArray::number(r.Frequency % 100).rightJustified(2, '0');
    int measured = 0;
    for (int i = 1; i < lines.size(); ++i) {
        ASSERT_TRUE(lines[i].startsWith("2013-02-02T")) << lines[i].constData();
        const QList<QByteArray> cells = lines[i].split(',');
        EXPECT_EQ(cells[1], "LOG00001");
        EXPECT_EQ(cells[2], "Sim receiver");
        if (cells[4] == "measurement") {
            ++measured;
            seen << cells[5];
        }
    }
    EXPECT_GT(measured, 250);
    // Set equality: every scheduled frequency appears and no other does.
    EXPECT_EQ(seen, wanted);

    QString out;
    EXPECT_EQ(RunTool(QStringList {QStringLiteral("check")} + dir, &out), 0);
    EXPECT_TRUE(out.contains(QLatin1String("3 log(s) checked, 0 damaged"))) << out.toStdString();
}
