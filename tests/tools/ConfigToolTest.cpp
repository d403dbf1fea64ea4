// qm7100-config run as a process against simulated receivers on loopback: get field by field
// and raw, a push to a registry group, and documents refused before anything is sent.
#include "sim/SimClient.h"
#include "support/JsonLinesRun.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace simtest;

namespace {

using ConfigRun = JsonLinesRun; // one line per receiver

// Each receiver reports as one JSON line; stdinText is what the tool reads as the receiver
// password, and the run may take up to 120 s.
ConfigRun Config(const QStringList& args, const QByteArray& stdinText = {})
{
    return RunJsonLines("qm7100-config", args, stdinText, 120000);
}

// The process runs of qm7100-db that fill a registry.
int Db(const QStringList& args, const QByteArray& input = {})
{
    // Whatever is in input reaches standard input before it is closed, so the tool never waits for
    // more; a crash counts as exit -1.
    QProcess p;
    p.start(QStringLiteral(QM_BIN_DIR "/qm7100-db"), args);
    p.waitForStarted(60000);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Returns an empty object when no section has that name, so the chained lookups in the tests give
// empty values and the expectation fails instead of crashing.
QJsonObject Section(const QJsonObject& receiver, const QString& name)
{
    for (const QJsonValue& v : receiver["sections"].toArray())
        if (v.toObject()["name"].toString() == name)
            return v.toObject();
    return {};
}

// For n from 1 to 9 the serial is eight characters, e.g. n = 1 gives "LOG00001", the serial the
// other tests pass to qm7100-db.
TSimConfig Logger(int n)
{
    TSimConfig c;
    c.Serial = QByteArray("LOG0000") + QByteArray::number(n);
    c.Password = "field123";
    c.Mode = 1;
    c.Site = "Site " + QByteArray::number(n);
    // Section "1" must hold a valid FTP port, and the simulator listens on it: a port free now,
    // so tests running side by side do not collide.
    QTcpServer probe;
    // The probe is closed when it goes out of scope at the return, which frees the port again for
    // the simulator to bind.
    probe.listen(QHostAddress::LocalHost, 0);
    c.FtpPort = probe.serverPort();
    return c;
}

class ConfigTool : public ::testing::Test {
protected:
    void Start(QList<TSimConfig> configs)
    {
        holder = std::make_unique<SimFleetHolder>(std::move(configs));
        ASSERT_TRUE(holder->Start());
    }
    // The serial passed is the eight bytes at offset 40 of section "1" as the simulator holds it,
    // not a configured value.
    QStringList Target(int i = 0) const
    {
        return {"--host", "127.0.0.1", "--data-port", QString::number(holder->fleet->DataPort(i)), "--status-port",
                QString::number(holder->fleet->StatusPort(i)), "--serial", QString::fromLatin1(holder->fleet->Snapshot(i).Sections.value("1").mid(40, 8))};
    }
    // WriteOnly truncates, so a name reused in a loop replaces the earlier text; the file is
    // closed, and so flushed, when f is destroyed on return, before any tool reads the returned
    // path.
    QString Write(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    }
    // Sums the simulator's received counts under a fixed set of keys; the tests read the total as
    // the sections uploaded, 2 after a push of two sections and 0 when nothing was sent.
    int Uploads(int i) const
    {
        const auto r = holder->fleet->Snapshot(i).Received;
        return r.value(6) + r.value(7) + r.value(8) + r.value(20) + r.value(37) + r.value(43);
    }

    QTemporaryDir dir;
    std::unique_ptr<SimFleetHolder> holder;
};

TEST_F(ConfigTool, GetPrintsEveryFieldHidesSecretsAndRawIsHex)
{
    Start({Logger(1)});
    // The password on standard input matches the one Logger gives the simulator; a wrong one ends
    // with exit 5 further down.
    ConfigRun r = Config(QStringList{"get"} + Target(), "field123\n");
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    ASSERT_EQ(r.lines.size(), 1u);
    const QJsonObject& o = r.lines[0];
    EXPECT_EQ(o["outcome"].toString(), "done");
    EXPECT_EQ(o["firmware"].toString(), "4.07.1");
    EXPECT_EQ(o["sections"].toArray().size(), 62);
    const QJsonObject general = Section(o, "1")["fields"].toObject();
    EXPECT_EQ(general["site_name"].toString(), "Site 1");
    EXPECT_EQ(general["access_password"].toString(), "***");
    EXPECT_EQ(Section(o, "2Pass1")["fields"].toObject()["password"].toString(), "***");
    EXPECT_EQ(Section(o, "3")["fields"].toObject()["phone_1"].toString(), "+15550100");
    EXPECT_EQ(Section(o, "4.0")["fields"].toObject()["frequency_mhz"].toDouble(), 98.5);
    EXPECT_EQ(Section(o, "4.0")["fields"].toObject()["alarm_after"].toString(), "1 min");

    // With --show-secrets the raw hex must equal the simulator's bytes for section "1" exactly.
    const ConfigRun raw = Config(QStringList{"get", "--show-secrets", "--raw"} + Target(), "field123\n");
    ASSERT_EQ(raw.exit, 0) << raw.err.toStdString();
    EXPECT_EQ(QByteArray::fromHex(Section(raw.lines[0], "1")["hex"].toString().toLatin1()), holder->fleet->Snapshot(0).Sections.value("1"));
    // Without --show-secrets the raw bytes hide the passwords too, whole fields, and nothing else.
    const ConfigRun hidden = Config(QStringList{"get", "--raw"} + Target(), "field123\n");
    ASSERT_EQ(hidden.exit, 0) << hidden.err.toStdString();
    QByteArray rawGeneral = holder->fleet->Snapshot(0).Sections.value("1");
    // The expected bytes keep their length: each hidden field is overwritten in full with "***"
    // and zero bytes, 17 bytes at offset 66 and 17 at offset 83.
    rawGeneral.replace(66, 17, QByteArray("***").leftJustified(17, '\0'));
    rawGeneral.replace(83, 17, QByteArray("***").leftJustified(17, '\0'));
    EXPECT_EQ(QByteArray::fromHex(Section(hidden.lines[0], "1")["hex"].toString().toLatin1()), rawGeneral);
    QByteArray gsm = holder->fleet->Snapshot(0).Sections.value("3");
    gsm.replace(63, 11, QByteArray("***").leftJustified(11, '\0'));
    EXPECT_EQ(QByteArray::fromHex(Section(hidden.lines[0], "3")["hex"].toString().toLatin1()), gsm);
    EXPECT_EQ(QByteArray::fromHex(Section(hidden.lines[0], "2Pass1")["hex"].toString().toLatin1()).left(4), QByteArray("***\0", 4));
    // The hex form of the password must appear nowhere in the output, not only in the fields
    // checked above.
    EXPECT_FALSE(QJsonDocument(hidden.lines[0]).toJson().contains(QByteArray("field123").toHex()));

    // What get printed goes back as a document: secrets ("***") and the receiver's own fields
    // stay as they are, and only the edited section is uploaded.
    QJsonObject edited = r.lines[0];
    // QJsonObject and QJsonArray are values, so each nested copy is changed and then written back
    // level by level, or the edit would be lost.
    QJsonArray sections = edited["sections"].toArray();
    QJsonObject first = sections[0].toObject();
    QJsonObject fields = first["fields"].toObject();
    fields["site_name"] = "SUMMIT";
    first["fields"] = fields;
    sections[0] = first;
    // The document is the bare sections array as get printed it, not an object; the first entry is
    // section "1", the only one expected in "uploaded".
    const QString doc = Write("edited.json", QJsonDocument(sections).toJson());
    r = Config(QStringList{"set", "--doc", doc} + Target(), "field123\n");
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines.at(0)["uploaded"].toVariant().toStringList(), QStringList{"1"});
    // The new name is followed by a zero byte in the receiver's bytes.
    EXPECT_EQ(holder->fleet->Snapshot(0).Sections.value("1").mid(15, 7), QByteArray("SUMMIT\0", 7));
    // The "***" sent back in the document did not become the receiver's password.
    EXPECT_EQ(holder->fleet->Snapshot(0).Password, "field123");

    // A wrong password is the session's refusal, with its exit status.
    r = Config(QStringList{"get"} + Target(), "wrong\n");
    EXPECT_EQ(r.exit, 5);
    EXPECT_EQ(r.lines.at(0)["outcome"].toString(), "login-refused");
    // Passwords never come from the command line.
    EXPECT_EQ(Config(QStringList{"get", "--password", "field123"} + Target()).exit, 1);
}

TEST_F(ConfigTool, SchedulerPushToARegistryGroupUploadsOnlyWhatChangedAndReadsBack)
{
    Start({Logger(1), Logger(2), Logger(3)});
    // Receivers 1 and 2 go to group East, receiver 3 to West; the input gives the receiver
    // password, then the FTP password.
    ASSERT_EQ(Db({"init", dir.path()}), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Db({"add-device", "--dir", dir.path(), "--group", i < 2 ? "East" : "West", "--alias", QString("Rx%1").arg(i + 1),
                      "--serial", QString("LOG0000%1").arg(i + 1), "--ip", "127.0.0.1", "--data-port",
                      QString::number(holder->fleet->DataPort(i)), "--status-port", QString::number(holder->fleet->StatusPort(i)),
                      "--mode", "logger", "--ftp-user", "qm"},
                     "field123\nftp1\n"),
                  0);
    }
    // Channel 8 with new limits, and the hold time.
    const QString plan = Write("plan.json", R"({"sections": {"4.7": {"frequency_mhz": 101.5, "active": true, "rf_min": 30,
        "rf_max": 70, "alarm_after": "45 sec", "notify_gsm": true}, "1": {"hold_time": 20}}})");
    // No standard input here: the run reaches the receivers through what the registry stored.
    ConfigRun r = Config({"set", "--registry", dir.path(), "--group", "East", "--scheduler", plan});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    // One line per receiver of group East, so two.
    ASSERT_EQ(r.lines.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(r.lines[size_t(i)]["outcome"].toString(), "done");
        EXPECT_EQ(r.lines[size_t(i)]["uploaded"].toVariant().toStringList(), QStringList({"4.7", "1"}));
        const QByteArray channel = holder->fleet->Snapshot(i).Sections.value("4.7");
        // The plan's 101.5 MHz arrives as 10150, low byte first; bytes 2 and 12 hold rf_min 30 and
        // the 45 of "45 sec".
        EXPECT_EQ(uint8_t(channel[0]) | uint8_t(channel[1]) << 8, 10150);
        EXPECT_EQ(channel[2], 30);
        EXPECT_EQ(channel[12], 45);
        EXPECT_EQ(uint8_t(holder->fleet->Snapshot(i).Sections.value("1")[3]), 20);
        EXPECT_EQ(Uploads(i), 2);
    }
    EXPECT_EQ(Uploads(2), 0); // the other group's receiver

    // Pushed again: nothing differs, nothing is sent.
    r = Config({"set", "--registry", dir.path(), "--group", "East", "--scheduler", plan});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    // The count stays at 2 from the first push, so this run uploaded nothing.
    EXPECT_EQ(r.lines[0]["uploaded"].toArray().size(), 0);
    EXPECT_EQ(Uploads(0), 2);
}

TEST_F(ConfigTool, RefusedDocumentsChangeNothingAnywhere)
{
    Start({Logger(1), Logger(2)});
    // Each list line gives host, data port, status port, serial and "pw"; a file named "pw" with
    // the receivers' password is written beside it.
    const QString list = Write("list.txt", QStringLiteral("127.0.0.1 %1 %2 LOG00001 pw\n127.0.0.1 %3 %4 LOG00002 pw\n")
                                               .arg(holder->fleet->DataPort(0))
                                               .arg(holder->fleet->StatusPort(0))
                                               .arg(holder->fleet->DataPort(1))
                                               .arg(holder->fleet->StatusPort(1))
                                               .toLatin1());
    Write("pw", "field123\n");
    struct Case {
        const char* doc;
        bool scheduler;
        const char* says;
    };
    // Every case must end with exit 9, the expected text on standard error and no JSON lines, so
    // nothing reached any receiver: an unknown field, an unknown section, a hold time of 0, a port
    // above 65535, a non-scheduler field under --scheduler, and an entry without "fields".
    const Case cases[] = {
        {R"({"sections": {"1": {"site_name": "X", "sitename": "Y"}}})", false, "1.sitename: no such field"},
        {R"({"sections": {"4.50": {"active": true}}})", false, "4.50: no such section"},
        {R"({"sections": {"1": {"hold_time": 0}}})", false, "1.hold_time"},
        {R"({"sections": {"1": {"http_port": 70000}}})", false, "1.http_port"},
        {R"({"sections": {"1": {"site_name": "X"}}})", true, "not a scheduler field"},
        {R"([{"name": "1"}])", false, "\"fields\""},
    };
    for (const Case& c : cases) {
        const QString doc = Write("doc.json", c.doc);
        const ConfigRun r = Config({"set", "--list", list, c.scheduler ? "--scheduler" : "--doc", doc});
        EXPECT_EQ(r.exit, 9) << c.doc;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
        EXPECT_TRUE(r.lines.empty());
    }
    // A delay only some firmware takes is refused by that receiver, before anything is sent.
    const QString doc = Write("doc.json", R"({"sections": {"1": {"site_name": "VALLEY"}, "4.0": {"alarm_after": "200 min"}}})");
    // The document itself passes; each receiver turns it down, so there are two lines, both
    // refused.
    const ConfigRun r = Config({"set", "--list", list, "--doc", doc});
    EXPECT_EQ(r.exit, 9);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0]["outcome"].toString(), "refused");
    EXPECT_TRUE(r.lines[0]["detail"].toString().contains("4.0.alarm_after"));
    EXPECT_EQ(holder->fleet->Snapshot(0).Connections, 1); // the refused run connected to read only
    // Neither receiver got a single upload.
    EXPECT_EQ(Uploads(0) + Uploads(1), 0);

    // The settings dialog's entry rules hold for documents too.
    const QString same = Write("same.json", R"({"sections": {"1": {"data_port": 4000, "http_port": 4000}}})");
    const ConfigRun clash = Config({"set", "--list", list, "--doc", same});
    EXPECT_EQ(clash.exit, 9);
    ASSERT_EQ(clash.lines.size(), 2u);
    // The same text a dialog entry would get for two equal ports.
    EXPECT_EQ(clash.lines[0]["detail"].toString(), "1.data_port: Identical Ports are not allowed");
    EXPECT_EQ(Uploads(0) + Uploads(1), 0);
}

} // namespace
