// qm7100-monitor run as a process against the simulator on loopback.
#include "monitor/RdsCallLetters.h"
#include "sim/SimClient.h"
#include "support/JsonLinesRun.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace simtest;

namespace {

using MonitorRun = JsonLinesRun;

// Runs qm7100-monitor with stdinText as its standard input, where the password goes. It allows 90
// seconds and returns the output lines grouped by their type for r.Of.
MonitorRun Monitor(const QStringList& args, const QByteArray& stdinText = {})
{
    return RunJsonLines("qm7100-monitor", args, stdinText, 90000);
}

// Each test starts its own simulated fleet; holder keeps it alive for the test, and Start replaces
// any earlier one.
class MonitorTool : public ::testing::Test {
protected:
    void Start(const TSimConfig& c)
    {
        holder = std::make_unique<SimFleetHolder>(QList<TSimConfig>{c});
        ASSERT_TRUE(holder->Start());
    }
    // Points the tool at receiver 0 of the fleet on loopback. The serial can be changed to test a
    // mismatch.
    QStringList Target(const QString& serial = "TEST0001") const
    {
        return {"--host", "127.0.0.1", "--data-port", QString::number(holder->fleet->DataPort(0)), "--status-port",
                QString::number(holder->fleet->StatusPort(0)), "--serial", serial};
    }
    std::unique_ptr<SimFleetHolder> holder;
};

TEST_F(MonitorTool, PrintsTheSessionLiveValuesAndRdsThenStops)
{
    Start(Receiver());
    // --count 25 ends the run after 25 measurements. 101.13 MHz is 101130 kHz, and the assertions
    // below expect 101100, the 50 kHz step below it.
    const MonitorRun r = Monitor(Target() + QStringList{"--count", "25", "--tune", "101.13"}, "secret99\n");
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();

    const auto status = r.Of("status");
    ASSERT_GE(status.size(), 4u);
    EXPECT_EQ(status.front()["status"].toString(), "stIdle");
    EXPECT_EQ(status.front()["text"].toString(), "Idle.");
    // One status line carries no status, only a blinking "Status Check: " text.
    EXPECT_TRUE(std::any_of(status.begin(), status.end(), [](const QJsonObject& o) {
        return o["status"].isNull() && o["text"].toString().startsWith("Status Check: ") && o["blink"].toBool();
    }));
    EXPECT_TRUE(std::any_of(status.begin(), status.end(), [](const QJsonObject& o) {
        return o["status"].toString() == "stConnected" && o["text"].toString() == "Connected to TEST0001." && o["bar"].toString() == "#008000";
    }));
    EXPECT_EQ(status.back()["status"].toString(), "stDisconnected");
    EXPECT_EQ(status.back()["text"].toString(), "Disconnected from TEST0001.");

    const auto session = r.Of("session");
    ASSERT_GE(session.size(), 2u);
    EXPECT_TRUE(std::any_of(session.begin(), session.end(), [](const QJsonObject& o) {
        return o["auth"].toString() == "asLoggedIn" && o["firmware"].toString() == "4.07.1" && o["second"].toString() == "1.03.0";
    }));
    // The last session line shows the login dropped after the disconnect.
    EXPECT_EQ(session.back()["auth"].toString(), "asNone");

    const auto measurements = r.Of("measurement");
    ASSERT_EQ(measurements.size(), 25u);
    // Each listed field of the last measurement must be a JSON number.
    for (const char* key : {"uptime_ms", "freq_khz", "mpx", "mpx_pos", "mpx_neg", "mpx_mean", "mpx_min", "left", "right", "rf", "pilot",
                            "rds", "multipath", "rds_quality", "ber"})
        EXPECT_TRUE(measurements.back()[key].isDouble()) << key;
    EXPECT_EQ(measurements.back()["unit"].toString(), "kHz");
    EXPECT_TRUE(measurements.back()["stereo"].isBool());
    // The Tune went out snapped to the 50 kHz raster, and the receiver followed it.
    EXPECT_EQ(measurements.back()["freq_khz"].toInt(), 101100);
    EXPECT_EQ(holder->fleet->Snapshot(0).FrequencyKHz, 101100);
    EXPECT_GT(measurements.back()["uptime_ms"].toDouble(), measurements.front()["uptime_ms"].toDouble());

    // RDS of the station tuned to: every listed field shows up once it arrived.
    QJsonObject rds;
    // RDS arrives in partial lines; merging keeps each field's latest value, so rds ends with
    // every field that arrived.
    for (const QJsonObject& o : r.Of("rds"))
        for (auto it = o.begin(); it != o.end(); ++it)
            rds[it.key()] = it.value();
    EXPECT_EQ(rds["ps"].toString(), "FM 101.1");
    // Worked PI: 101100 / 100 is 1011, or 0x3F3; masking keeps it, and OR with 0xC000 gives
    // 0xC3F3, printed as "C3F3".
    EXPECT_EQ(rds["pi"].toString(), QString::asprintf("%4X", 0xC000 | (101100 / 100 & 0x0FFF)));
    EXPECT_TRUE(rds["pty"].isString());
    EXPECT_TRUE(rds["di"].isDouble());
    EXPECT_TRUE(rds["di_text"].toString().contains(", "));
    // A clean run prints no message lines.
    EXPECT_TRUE(r.Of("message").empty());
}

// A burst of measurements handled in one go must not run past the count: the tool is paused
// after its first measurement while the receiver keeps sending, then let go.
TEST_F(MonitorTool, CountStopsAtExactlyNUnderABurst)
{
    TSimConfig c = Receiver();
    c.Rate = 100;
    Start(c);
    QProcess p;
    // Started directly rather than through Monitor so the test can freeze the process while it
    // runs; QM_BIN_DIR is a build-time path.
    p.start(QStringLiteral(QM_BIN_DIR "/qm7100-monitor"), Target() + QStringList{"--count", "20"});
    ASSERT_TRUE(p.waitForStarted(10000));
    p.write("secret99\n");
    p.closeWriteChannel();
    QByteArray out;
    // Keeps reading standard output until the first measurement line appears or the tool exits, up
    // to 60 seconds.
    ASSERT_TRUE(qmtest::WaitUntil([&] {
        p.waitForReadyRead(50);
        out += p.readAllStandardOutput();
        return out.contains("\"measurement\"") || p.state() == QProcess::NotRunning;
    }, 60000));
    ::kill(pid_t(p.processId()), SIGSTOP);
    QThread::msleep(1000); // about 100 measurements wait in the socket
    ::kill(pid_t(p.processId()), SIGCONT);
    ASSERT_TRUE(p.waitForFinished(60000));
    out += p.readAllStandardOutput();
    EXPECT_EQ(p.exitCode(), 0);
    // Counts the type tag itself, so exactly 20 measurement lines must be printed even though many
    // more were queued.
    EXPECT_EQ(out.count("\"type\":\"measurement\""), 20) << out.toStdString();
}

TEST_F(MonitorTool, RbdsReceiverReportsPercentAndCallLetters)
{
    TSimConfig c = Receiver();
    // An RBDS receiver: the expected unit changes to percent and the PI is shown as call letters.
    c.Rbds = true;
    c.Pi = 0x2D1F;
    c.AfMethod = 2;
    Start(c);
    QTemporaryDir dir;
    QFile pw(dir.filePath("pw"));
    ASSERT_TRUE(pw.open(QIODevice::WriteOnly));
    // The password ends in CR LF, and the exit status 0 below shows the tool still logs in with
    // it.
    pw.write("secret99\r\n");
    pw.close();
    // --seconds ends the run after a time instead of a measurement count.
    const MonitorRun r = Monitor(Target() + QStringList{"--password-file", pw.fileName(), "--seconds", "6"});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    const auto measurements = r.Of("measurement");
    ASSERT_FALSE(measurements.empty());
    EXPECT_EQ(measurements.front()["unit"].toString(), "%");
    QJsonObject rds;
    for (const QJsonObject& o : r.Of("rds"))
        for (auto it = o.begin(); it != o.end(); ++it)
            rds[it.key()] = it.value();
    const QString call = PiToCallLetters(0x2D1F);
    ASSERT_EQ(call.size(), 4);
    EXPECT_EQ(rds["pi"].toString(), call);
    EXPECT_EQ(rds["ps"].toString(), "TESTFM  ");
    EXPECT_EQ(rds["af_method"].toString(), "B");
    EXPECT_EQ(rds["af"].toArray().size(), 2);
}

TEST_F(MonitorTool, FailuresEndWithTheirExitStatus)
{
    struct Case {
        const char* key;
        const char* value;
        QString serial;
        QByteArray password;
        int exit;
        QString lastText;
    };
    // Each case sets one simulator option through Apply and expects an exit status from 3 to 7,
    // along with the final status text.
    const QList<Case> cases = {
        {"mode", "monitor", "TEST0001", "secret99", 3, "Device is Busy. Try again after few minutes. (Monitor Mode)"},
        {"mode", "idle", "TEST0002", "secret99", 4, "Disconnected from TEST0002."},
        {"mode", "idle", "TEST0001", "wrong", 5, "Disconnected from TEST0001. Wrong Password!"},
        {"firmware", "3.9.", "TEST0001", "secret99", 6, "Disconnected from TEST0001. Incompatible Device Hardware!"},
        {"fault", "drop", "TEST0001", "secret99", 7, "Disconnected from TEST0001."},
    };
    for (const Case& c : cases) {
        // Tags failures with the expected exit status, which identifies the case.
        SCOPED_TRACE(c.exit);
        TSimConfig cfg = Receiver();
        QString error;
        ASSERT_TRUE(cfg.Apply(c.key, c.value, &error));
        cfg.FaultAfter = 30;
        Start(cfg);
        // TEST0002 does not match the simulator's serial, which gives exit 4.
        const MonitorRun r = Monitor(Target(c.serial) + QStringList{"--seconds", "60"}, c.password + "\n");
        EXPECT_EQ(r.exit, c.exit) << r.err.toStdString();
        const auto status = r.Of("status");
        ASSERT_FALSE(status.empty());
        EXPECT_EQ(status.back()["text"].toString(), c.lastText);
        const auto messages = r.Of("message");
        // Only the busy receiver and the serial mismatch print a message, and only one each:
        // information for 3, error for 4.
        if (c.exit == 3 || c.exit == 4) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0]["kind"].toString(), c.exit == 3 ? "information" : "error");
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
}

TEST_F(MonitorTool, FleetOfSessionsInOneProcess)
{
    QList<TSimConfig> configs = {Receiver("FLEET001"), Receiver("FLEET002")};
    holder = std::make_unique<SimFleetHolder>(configs);
    ASSERT_TRUE(holder->Start());
    QTemporaryDir dir;
    QFile pw(dir.filePath("pw"));
    ASSERT_TRUE(pw.open(QIODevice::WriteOnly));
    pw.write("secret99\n");
    pw.close();
    QFile fleet(dir.filePath("fleet"));
    ASSERT_TRUE(fleet.open(QIODevice::WriteOnly));
    // Fleet file columns are host, data port, status port, serial and password file; the last
    // column names the pw file written beside it.
    fleet.write("# host data status serial password\n");
    for (int i = 0; i < 2; ++i)
        fleet.write(QStringLiteral("127.0.0.1 %1 %2 %3 pw\n")
                        .arg(holder->fleet->DataPort(i))
                        .arg(holder->fleet->StatusPort(i))
                        .arg(QString::fromLatin1(configs[i].Serial))
                        .toUtf8());
    fleet.close();
    const MonitorRun r = Monitor({"--fleet", fleet.fileName(), "--count", "60"});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    // In fleet mode measurements are counted, not printed; a summary and one total line are
    // printed instead.
    EXPECT_TRUE(r.Of("measurement").empty()); // measured, not printed
    const auto summary = r.Of("summary");
    ASSERT_FALSE(summary.empty());
    EXPECT_EQ(summary.back()["sessions"].toInt(), 2);
    EXPECT_EQ(summary.back()["logged_in"].toInt(), 2);
    const auto total = r.Of("total");
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(total[0]["logged_in"].toInt(), 2);
    EXPECT_GT(total[0]["packets_per_s"].toDouble(), 0);
    EXPECT_GE(total[0]["p99_ms"].toDouble(), total[0]["p50_ms"].toDouble());
    // Each receiver saw one login, so neither session reconnected.
    EXPECT_EQ(holder->fleet->Snapshot(0).Logins, 1);
    EXPECT_EQ(holder->fleet->Snapshot(1).Logins, 1);
}

TEST(MonitorToolArgs, PasswordNeverFromTheArguments)
{
    // Each list must fail with usage and exit 1. The lists are no target, a host alone, a
    // --password option, a nine-character serial, a G3 table, a 120 tune, and --fleet mixed with
    // --host.
    for (const QStringList& bad : {QStringList{}, QStringList{"--host", "127.0.0.1"}, QStringList{"--password", "x"},
                                   QStringList{"--host", "h", "--data-port", "1", "--status-port", "2", "--serial", "123456789"},
                                   QStringList{"--table", "G3"}, QStringList{"--tune", "120"}, QStringList{"--fleet", "f", "--host", "h"}}) {
        const MonitorRun r = Monitor(bad);
        EXPECT_EQ(r.exit, 1) << bad.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("Usage:")) << bad.join(' ').toStdString();
    }
}

} // namespace
