/*
 * Runs the built qm7100-sim program as a child process and checks its command line from the
 * outside. The tests cover the help text, a generated fleet that writes a ports file and answers
 * on its status port, shutdown on SIGTERM, and a bad --set value. A last test loads the demo fleet
 * file from the source tree through TSimFleetFile and checks each receiver's settings. The binary
 * and source locations come from QM_BIN_DIR and QM_SOURCE_DIR, each with a fallback.
 */
#include "SimClient.h"
#include "sim/TSimFleetFile.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace simtest;

namespace {

// The test runs from the same bin folder as the program; the environment may say otherwise.
QString BinDir() { return qEnvironmentVariable("QM_BIN_DIR", QCoreApplication::applicationDirPath()); }
QString SourceDir()
{
    // The fallback is two levels above this source file's folder, where sim/demo-fleet.conf is
    // looked up.
    return qEnvironmentVariable("QM_SOURCE_DIR", QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../.."));
}
QString Program() { return BinDir() + QStringLiteral("/qm7100-sim"); }

TEST(SimProgram, HelpDocumentsEveryOptionAndKey)
{
    QProcess p;
    p.start(Program(), {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString help = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* option : {"--count", "--prefix", "--first-port", "--set", "--ports-file", "--tick-ms", "--quiet"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
    for (const auto& [key, text] : SimConfigKeys())
        EXPECT_TRUE(help.contains(QStringLiteral("  ") + key + QLatin1Char(' '))) << key.toStdString();
}

TEST(SimProgram, ServesAGeneratedFleetAndStopsOnSigterm)
{
    QTemporaryDir dir;
    const QString ports = dir.filePath(QStringLiteral("ports"));
    QProcess p;
    // Three receivers in logger mode; the ports file appears only once the fleet is up, which is
    // why the test polls for it.
    p.start(Program(), {QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--set"), QStringLiteral("mode=logger"),
                        QStringLiteral("--ports-file"), ports});
    ASSERT_TRUE(p.waitForStarted(10000));
    ASSERT_TRUE(qmtest::WaitUntil([&] { return QFile::exists(ports); }, 20000));
    QFile f(ports);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One line per receiver with five space-separated fields: serial, host, then ports, with the
    // status port in field 3.
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    const QList<QByteArray> first = lines[0].split(' ');
    ASSERT_EQ(first.size(), 5);
    EXPECT_EQ(first[0], "SIM00001");
    EXPECT_EQ(first[1], "127.0.0.1");

    QTcpSocket status;
    status.connectToHost(QHostAddress::LocalHost, first[3].toUShort());
    ASSERT_TRUE(status.waitForConnected(5000));
    status.write("Status");
    // The status reply is at least 13 bytes: byte 0, then the serial at bytes 5 to 12.
    ASSERT_TRUE(qmtest::WaitUntil([&] { return status.bytesAvailable() >= 13; }));
    const QByteArray reply = status.readAll();
    EXPECT_EQ(uint8_t(reply[0]), 1);
    EXPECT_EQ(reply.mid(5, 8), "SIM00001");

    // On Unix, terminate sends SIGTERM; the program must then exit normally with code 0 after
    // logging every receiver, up to SIM00003.
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().contains("SIM00003 listening"));
}

TEST(SimProgram, BadArgumentsFailWithAReason)
{
    QProcess p;
    p.start(Program(), {QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--set"), QStringLiteral("rate=1000")});
    ASSERT_TRUE(p.waitForFinished(30000));
    // A rejected --set value ends the program with exit code 2 and names the key on stderr.
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("bad value for rate"));
}

TEST(SimProgram, DemoFleetMatchesTheDemoRegistry)
{
    QList<TSimConfig> fleet;
    QString error;
    ASSERT_TRUE(TSimFleetFile::Load(SourceDir() + QStringLiteral("/sim/demo-fleet.conf"), &fleet, &error))
        << error.toStdString();
    ASSERT_EQ(fleet.size(), 3);
    struct Row {
        const char* serial;
        uint16_t data, status;
        uint8_t mode;
        bool rbds, log;
    };
    // Each demo receiver N uses data port 200N1 and status port 200N2; only the second logs its
    // status, and only the third is RBDS.
    const Row rows[] = {{"DEMO0001", 20011, 20012, 0, false, false}, {"DEMO0002", 20021, 20022, 1, false, true}, {"DEMO0003", 20031, 20032, 0, true, false}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].serial);
        EXPECT_EQ(fleet[i].Serial, rows[i].serial);
        EXPECT_EQ(fleet[i].DataPort, rows[i].data);
        EXPECT_EQ(fleet[i].StatusPort, rows[i].status);
        EXPECT_EQ(fleet[i].Mode, rows[i].mode);
        EXPECT_EQ(fleet[i].Rbds, rows[i].rbds);
        EXPECT_EQ(fleet[i].StatusLog, rows[i].log);
        EXPECT_EQ(fleet[i].Password, "demo1234");
        EXPECT_EQ(fleet[i].Host, "127.0.0.1");
    }
}

} // namespace
