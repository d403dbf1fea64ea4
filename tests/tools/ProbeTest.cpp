// qm7100-probe run as a process against real loopback peers.
#include "link/LoopbackPeer.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

using qmtest::LoopbackPeer;

namespace {

// One probe run: exit status (-1 if not normal), non-empty output lines and standard error.
struct ProbeRun {
    int exit = -1;
    QStringList lines;
    QString err;
};

// Uses QM_BIN_DIR when it is set and otherwise the test's own folder. A missing binary is recorded
// as a failure and returns exit -1 with no lines, so the caller's checks fail too.
ProbeRun Probe(const QStringList& args)
{
    const QString dir = qEnvironmentVariableIsSet("QM_BIN_DIR") ? qEnvironmentVariable("QM_BIN_DIR")
                                                                : QCoreApplication::applicationDirPath();
    const QString exe = dir + "/qm7100-probe";
    ProbeRun r;
    if (!QFileInfo::exists(exe)) {
        ADD_FAILURE() << "not built: " << exe.toStdString();
        return r;
    }
    QProcess p;
    p.start(exe, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Answers "Status" with the given bytes and keeps the connection open.
std::unique_ptr<LoopbackPeer> StatusPeer(const QByteArray& reply)
{
    // For each accepted connection, reads at most 6 bytes within 5 seconds and replies only when
    // they spell "Status".
    return std::make_unique<LoopbackPeer>([reply](LoopbackPeer&, int fd) {
        if (LoopbackPeer::ReadUpTo(fd, 6, 5000) == "Status")
            LoopbackPeer::SendAll(fd, reply);
        return true;
    });
}

// 13 bytes: a 5-byte header, then an 8-byte serial; ShortReplyIsReportedAsIncomplete expects 13.
const QByteArray kReply = QByteArray::fromHex("01041a0015") + "AB123456"; // Logger, 1050, 21

QString Node(const LoopbackPeer& p) { return QStringLiteral("127.0.0.1:%1").arg(p.Port()); }

TEST(Probe, AnsweredAndRefusedNodes)
{
    auto peer = StatusPeer(kReply);
    // A port with nothing listening, reported as Unable to Connect; one failed node makes the exit
    // 1.
    const uint16_t closed = LoopbackPeer::ClosedPort();
    const ProbeRun r = Probe({Node(*peer), QStringLiteral("127.0.0.1:%1").arg(closed), "--limit", "300"});
    EXPECT_EQ(r.exit, 1) << r.err.toStdString();
    ASSERT_EQ(r.lines.size(), 2) << r.lines.join('\n').toStdString();
    // Output lines follow the order of the nodes on the command line.
    EXPECT_EQ(r.lines[0], QStringLiteral("127.0.0.1 %1 Connected mode=1 (Logger Mode) data_port=1050 ftp_port=21 serial=AB123456").arg(peer->Port()));
    EXPECT_EQ(r.lines[1], QStringLiteral("127.0.0.1 %1 Unable to Connect").arg(closed));
}

TEST(Probe, JsonForEveryNodeAndSuccessWhenAllAnswer)
{
    auto a = StatusPeer(kReply);
    // The serial is "XY1" padded with NULs to 8 bytes and followed by extra bytes; the serial is
    // expected back as "XY1".
    auto b = StatusPeer(QByteArray::fromHex("02ffff0000") + QByteArray("XY1\0\0\0\0\0", 8) + "more");
    const ProbeRun r = Probe({"--json", Node(*a), Node(*b), Node(*a)}); // the repeated node is asked once
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    ASSERT_EQ(r.lines.size(), 2);
    const QJsonObject first = QJsonDocument::fromJson(r.lines[0].toUtf8()).object();
    EXPECT_EQ(first["host"].toString(), "127.0.0.1");
    EXPECT_EQ(first["port"].toInt(), a->Port());
    EXPECT_EQ(first["result"].toString(), "stConnected");
    EXPECT_EQ(first["mode"].toInt(), 1);
    EXPECT_EQ(first["mode_text"].toString(), "Logger Mode");
    EXPECT_EQ(first["data_port"].toInt(), 1050);
    EXPECT_EQ(first["ftp_port"].toInt(), 21);
    EXPECT_EQ(first["serial"].toString(), "AB123456");
    const QJsonObject second = QJsonDocument::fromJson(r.lines[1].toUtf8()).object();
    EXPECT_EQ(second["mode_text"].toString(), "Monitor Mode");
    EXPECT_EQ(second["data_port"].toInt(), 65535);
    EXPECT_EQ(second["serial"].toString(), "XY1");
    // Three node arguments but two lines and one accepted connection on a.
    EXPECT_EQ(a->Accepted(), 1);
}

TEST(Probe, ShortReplyIsReportedAsIncomplete)
{
    auto peer = StatusPeer(kReply.left(5));
    const ProbeRun text = Probe({Node(*peer), "--limit", "300"});
    EXPECT_EQ(text.exit, 1);
    ASSERT_EQ(text.lines.size(), 1);
    // Only the 5 header bytes arrive, so the result is a timeout that reports 5 of 13 bytes.
    EXPECT_EQ(text.lines[0], QStringLiteral("127.0.0.1 %1 Connection Timeout (incomplete status reply: 5 of 13 bytes)").arg(peer->Port()));

    const ProbeRun json = Probe({"--json", Node(*peer), "--limit", "300"});
    ASSERT_EQ(json.lines.size(), 1);
    const QJsonObject o = QJsonDocument::fromJson(json.lines[0].toUtf8()).object();
    EXPECT_EQ(o["result"].toString(), "stConnectTimeout");
    // In JSON the fields that were never received are null, and reply_bytes gives the count
    // received.
    EXPECT_TRUE(o["mode"].isNull());
    EXPECT_TRUE(o["serial"].isNull());
    EXPECT_EQ(o["reply_bytes"].toInt(), 5);
}

TEST(Probe, Arguments)
{
    // Each argument error exits 2 with usage. The cases are no node, --json alone, port 0, a port
    // above 65535, a non-numeric port, an empty host, an unknown option, and --limit with no value
    // or a negative one.
    for (const QStringList& bad : {QStringList{}, QStringList{"--json"}, QStringList{"host:0"}, QStringList{"host:70000"},
                                   QStringList{"host:x"}, QStringList{":1100"}, QStringList{"--bogus", "host"},
                                   QStringList{"host", "--limit"}, QStringList{"host", "--limit", "-5"}}) {
        const ProbeRun r = Probe(bad);
        EXPECT_EQ(r.exit, 2) << bad.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("Usage:")) << bad.join(' ').toStdString();
    }
    const ProbeRun help = Probe({"--help"});
    // --help exits 0 and prints its text on standard output.
    EXPECT_EQ(help.exit, 0);
    EXPECT_TRUE(help.lines.join('\n').contains("HOST[:STATUS_PORT]"));

    const ProbeRun unresolvable = Probe({"no.such.host.invalid"});
    // A host that cannot be resolved is a node failure (exit 1), not an argument error, and is
    // shown with the default status port 1100.
    EXPECT_EQ(unresolvable.exit, 1);
    ASSERT_EQ(unresolvable.lines.size(), 1);
    EXPECT_EQ(unresolvable.lines[0], "no.such.host.invalid 1100 Invalid Connection Params (cannot resolve host)");
}

} // namespace

// The serial is the receiver's: its control bytes must neither split the node's line nor reach the terminal.
TEST(Probe, TextOutputEscapesControlAndNonAsciiSerialBytes)
{
    auto peer = StatusPeer(QByteArray::fromHex("01041a0015") + QByteArray("\r\nOK \x1b[2", 8));
    const ProbeRun r = Probe({Node(*peer), "--limit", "300"});
    ASSERT_EQ(r.lines.size(), 1) << r.lines.join('|').toStdString();
    // CR, LF and ESC become lowercase \xNN; "\r" shows as \x0d, so the node stays on one line.
    EXPECT_EQ(r.lines[0], QStringLiteral("127.0.0.1 %1 Connected mode=1 (Logger Mode) data_port=1050 ftp_port=21 serial=\\x0d\\x0aOK \\x1b[2")
                              .arg(peer->Port()));
    auto high = StatusPeer(QByteArray::fromHex("01041a0015") + QByteArray("AB\x7f\xe9\\123", 8));
    const ProbeRun h = Probe({Node(*high), "--limit", "300"});
    ASSERT_EQ(h.lines.size(), 1);
    // DEL and bytes above 0x7f are escaped too, and the serial's own backslash is doubled so
    // escapes stay unambiguous.
    EXPECT_TRUE(h.lines[0].endsWith(QStringLiteral("serial=AB\\x7f\\xe9\\\\123"))) << h.lines[0].toStdString();
}
