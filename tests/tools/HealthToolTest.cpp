// qm7100-health run as a process against the simulator: readings as JSON and the plug-in exit
// status for the caller's limits, for one receiver and for a registry group.
#include "sim/SimClient.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace simtest;

namespace {

// exit stays -1 when the tool did not start or crashed; out stays empty without output or when
// JSON is not asked for.
struct HealthRun {
    int exit = -1;
    QJsonObject out;
    QString err;
    // The first receiver of the output, the only one in the single-receiver runs.
    QJsonObject First() const { return out["receivers"].toArray().first().toObject(); }
};

// json is false for qm7100-db runs, whose output is not parsed.
HealthRun RunTool(const QString& program, const QStringList& args, const QByteArray& input = {}, bool json = true)
{
    HealthRun r;
    QProcess p;
    // A station six hours behind UTC: the receivers' clocks read in their own zone (+1.00),
    // and a clock that is right shows no drift from a station in another zone.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // In a POSIX TZ string a positive offset lies west of UTC, so "+6" puts the station six hours
    // behind.
    env.insert(QStringLiteral("TZ"), QStringLiteral("XST+6"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    // The failure is recorded and exit stays -1, so the caller's expectations fail instead of
    // hanging.
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << program.toStdString() << " did not start";
        return r;
    }
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(120000));
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    const QByteArray text = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    // Output is parsed only when present; a parse error is reported along with the text.
    if (json && !text.isEmpty()) {
        QJsonParseError error{};
        r.out = QJsonDocument::fromJson(text, &error).object();
        EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    }
    return r;
}

HealthRun Health(const QStringList& args, const QByteArray& input = {})
{
    return RunTool(QStringLiteral(QM_BIN_DIR "/qm7100-health"), args, input);
}

TSimConfig Healthy()
{
    // Status every 200 ms and a temperature of 35 °C, the values the readings test checks.
    TSimConfig c = Receiver(); // its clock reads in the zone its settings name, "+1.00"
    c.StatusIntervalMs = 200;
    c.TemperatureC = 35;
    return c;
}

class HealthTool : public ::testing::Test {
protected:
    void Start(const QList<TSimConfig>& configs)
    {
        holder = std::make_unique<SimFleetHolder>(configs);
        ASSERT_TRUE(holder->Start());
    }
    QStringList Target(int i = 0) const
    {
        return {"--host", "127.0.0.1", "--data-port", QString::number(holder->fleet->DataPort(i)), "--status-port",
                QString::number(holder->fleet->StatusPort(i)), "--serial", QString::fromLatin1(holder->fleet->Config(i).Serial)};
    }
    std::unique_ptr<SimFleetHolder> holder;
};

TEST_F(HealthTool, ReadingsOfAGoodReceiver)
{
    Start({Healthy()});
    // Each limit sits well clear: about 900 MB free against 100, 35 °C against 60, at most 5 s of
    // drift against 120, so the status is OK and exit 0.
    const HealthRun r = Health(Target() + QStringList{"--free-warn", "100", "--temp-warn", "60", "--drift-warn", "120"}, "secret99\n");
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out["status"].toString(), "OK");
    const QJsonObject rx = r.First();
    EXPECT_EQ(rx["serial"].toString(), "TEST0001");
    EXPECT_EQ(rx["status"].toString(), "OK");
    EXPECT_TRUE(rx["reasons"].toArray().isEmpty());
    const QJsonObject v = rx["readings"].toObject();
    EXPECT_EQ(v["firmware"].toString(), "4.07.1");
    EXPECT_EQ(v["mac"].toString(), "00-1b-2c-00-00-01");
    EXPECT_EQ(v["network"].toObject()["ip"].toString(), "192.168.1.100");
    // 1 GiB in total, with about 900 MB free within 1 MB.
    EXPECT_EQ(v["storage"].toObject()["total_bytes"].toInteger(), 1024ll * 1024 * 1024);
    EXPECT_NEAR(v["storage"].toObject()["free_mb"].toDouble(), 900, 1);
    EXPECT_NEAR(v["temperature_c"].toDouble(), 35, 3.01);
    EXPECT_LE(std::abs(v["clock_drift_s"].toInteger()), 5);
    EXPECT_EQ(v["time_zone"].toString(), "+1.00");
    EXPECT_FALSE(v["daylight_saving"].toBool());
    EXPECT_TRUE(v["fan"].toObject()["rpm"].toInt() > 0);
    EXPECT_EQ(v["gsm"].toObject()["operator"].toString(), "SIMTEL");
    EXPECT_TRUE(v.contains("uptime_s"));
}

TEST_F(HealthTool, LimitsDecideTheExitStatus)
{
    TSimConfig drifting = Healthy();
    drifting.Serial = "TEST0002";
    drifting.ClockOffsetHalfHours = 4; // reads +2:00 while set to "+1.00": an hour off
    TSimConfig failedFan = Healthy();
    failedFan.Serial = "TEST0003";
    failedFan.Fan = TSimFan::Fail;
    TSimConfig warmFan = Healthy();
    warmFan.Serial = "TEST0004";
    warmFan.Fan = TSimFan::Warning;
    Start({Healthy(), drifting, failedFan, warmFan});
    struct Case {
        int Receiver;
        QStringList Limits;
        int Exit;
        const char* Reason;
    };
    // Worked cases: 35 °C is over a warning of 20 but under 80, exit 1; about 900 MB free is under
    // the critical 950, exit 2; an hour off is 3600 s, over 600, hence "clock drift s 3", exit 2;
    // a failed fan is critical with no limits given, a warning fan gives exit 1.
    const Case cases[] = {
        {0, {"--temp-warn", "20", "--temp-crit", "80"}, 1, "WARNING: temperature C"},
        {0, {"--free-warn", "2000", "--free-crit", "950", "--temp-warn", "90"}, 2, "CRITICAL: free storage MB"},
        {1, {"--drift-warn", "60", "--drift-crit", "600"}, 2, "CRITICAL: clock drift s 3"},
        {2, {}, 2, "CRITICAL: fan failure"},
        {3, {"--drift-warn", "60"}, 1, "WARNING: fan warning"},
    };
    for (const Case& c : cases) {
        const HealthRun r = Health(Target(c.Receiver) + c.Limits, "secret99\n");
        // A failure names the receiver index, the limits and the tool's standard error.
        EXPECT_EQ(r.exit, c.Exit) << c.Receiver << " " << c.Limits.join(' ').toStdString() << r.err.toStdString();
        const QJsonArray reasons = r.First()["reasons"].toArray();
        if (c.Reason) {
            ASSERT_FALSE(reasons.isEmpty());
            EXPECT_TRUE(reasons.first().toString().startsWith(QLatin1String(c.Reason))) << reasons.first().toString().toStdString();
        } else {
            EXPECT_TRUE(reasons.isEmpty());
        }
    }
}

TEST_F(HealthTool, UnknownWhenTheReceiverCannotBeReadOrTheArgumentsAreWrong)
{
    TSimConfig refusing = Healthy();
    // The fault is set on the status connection, and the tool reports the receiver unreachable.
    refusing.Fault = TSimFault::Refuse;
    refusing.FaultOnStatus = true;
    Start({refusing, Healthy()});
    HealthRun r = Health(Target(0), "secret99\n");
    EXPECT_EQ(r.exit, 3);
    EXPECT_EQ(r.First()["status"].toString(), "UNKNOWN");
    EXPECT_EQ(r.First()["reasons"].toArray().first().toString(), "UNKNOWN: device unreachable");

    // A wrong password is UNKNOWN too, with the same exit 3.
    r = Health(Target(1), "wrong\n");
    EXPECT_EQ(r.exit, 3);
    EXPECT_EQ(r.First()["reasons"].toArray().first().toString(), "UNKNOWN: login refused");

    // Only a host, with no ports or serial, is exit 3; so is a non-numeric limit.
    EXPECT_EQ(Health({"--host", "127.0.0.1"}).exit, 3);
    EXPECT_EQ(Health({"--group", "G", "--temp-warn", "hot"}).exit, 3);
}

TEST_F(HealthTool, GroupFromTheRegistryTakesTheWorstReceiver)
{
    TSimConfig hot = Healthy();
    hot.Serial = "TEST0002";
    hot.TemperatureC = 70;
    TSimConfig other = Healthy();
    other.Serial = "TEST0003";
    Start({Healthy(), hot, other});
    QTemporaryDir dir;
    const QString db = QStringLiteral(QM_BIN_DIR "/qm7100-db");
    // qm7100-db prints no JSON, so its output is not parsed.
    ASSERT_EQ(RunTool(db, {"init", dir.path()}, {}, false).exit, 0);
    for (int i = 0; i < 3; ++i) {
        const QString group = i < 2 ? QStringLiteral("North") : QStringLiteral("South");
        // Receivers 0 and 1 go to North, 2 to South; the input gives the receiver password, then
        // the FTP password.
        const HealthRun added = RunTool(db, {"add-device", "--dir", dir.path(), "--group", group, "--alias", QStringLiteral("Site %1").arg(i),
                                         "--serial", QString::fromLatin1(holder->fleet->Config(i).Serial), "--ip", "127.0.0.1", "--data-port",
                                         QString::number(holder->fleet->DataPort(i)), "--status-port",
                                         QString::number(holder->fleet->StatusPort(i)), "--mode", "monitor", "--ftp-user", "qm"},
                                    "secret99\nftp12345\n", false);
        ASSERT_EQ(added.exit, 0) << added.err.toStdString();
    }
    // No password on standard input, yet both receivers are read below: add-device took their
    // passwords above.
    const HealthRun r = Health({"--group", "North", "--dir", dir.path(), "--temp-warn", "50", "--temp-crit", "65"});
    // The hot receiver at 70 °C is over the critical 65 while the other, at 35 °C, is under 50:
    // the group takes the worst, exit 2.
    EXPECT_EQ(r.exit, 2) << r.err.toStdString();
    EXPECT_EQ(r.out["group"].toString(), "North");
    const QJsonArray rx = r.out["receivers"].toArray();
    // Only North's two receivers, in the order they were added.
    ASSERT_EQ(rx.size(), 2);
    EXPECT_EQ(rx[0].toObject()["alias"].toString(), "Site 0");
    EXPECT_EQ(rx[0].toObject()["status"].toString(), "OK");
    EXPECT_EQ(rx[1].toObject()["status"].toString(), "CRITICAL");
    // A group that does not exist is exit 3.
    EXPECT_EQ(Health({"--group", "Nowhere", "--dir", dir.path()}).exit, 3);
}

} // namespace
