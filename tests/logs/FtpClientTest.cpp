/*
 * Drives the FTP client through an FtpRecorder, which collects the commands, replies, transfers,
 * states and errors it sees. The RealServer fixture writes two log files into a temporary tree,
 * serves them with pyftpdlib and runs log-in, listing, fetch, delete and folder removal against
 * it. ScriptedPeer is a loopback server that answers the log-in by a fixed table and can be told
 * to send malformed greetings, stay silent or point to a dead or stalled data port. Each fault
 * case must end in an error state, an error message, a disconnect and an empty command queue.
 */
#include "support/FtpRecorder.h"
#include "support/PyFtpd.h"
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace qmtest;

namespace {

// Parent folders are made first so nested paths such as 2013/JAN/05.log can be written; the ASSERT
// returns from this void helper on a failed open, and the caller's test is marked failed.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray LogText(int lines)
{
    QByteArray out;
    for (int i = 0; i < lines; ++i)
        out += QByteArray::number(i).rightJustified(6, '0') + " a log line of the receiver\r\n";
    return out;
}

class RealServer : public ::testing::Test {
protected:
    // The test is skipped rather than failed when pyftpdlib is absent; otherwise a 300-line and a
    // 10-line file are placed under 2013/JAN before the server starts on that tree.
    void SetUp() override
    {
        if (!PyFtpd::Installed())
            GTEST_SKIP() << "python3-pyftpdlib is not installed (scripts/deps.sh installs it)";
        ASSERT_TRUE(dir.isValid());
        WriteFile(dir.path() + "/2013/JAN/05.log", LogText(300));
        WriteFile(dir.path() + "/2013/JAN/06.log", LogText(10));
        server = std::make_unique<PyFtpd>(dir.path());
        QString error;
        ASSERT_TRUE(server->Start(&error)) << error.toStdString();
    }
    // An empty password means the server's own one; a non-empty one, as in the refused log-in
    // test, is sent instead. All three timeouts are set to 10000.
    std::unique_ptr<FtpRecorder> Client(const QString& password = QString())
    {
        auto c = std::make_unique<FtpRecorder>("127.0.0.1", server->Port(), server->User(), password.isEmpty() ? server->Password() : password);
        c->ftp->SetTimeouts(10000, 10000, 10000);
        return c;
    }
    QTemporaryDir dir;
    std::unique_ptr<PyFtpd> server;
};

TEST_F(RealServer, LogsInListsFetchesDeletesAndRemovesAFolder)
{
    auto c = Client();
    ASSERT_TRUE(c->LogIn()) << c->errors.join("; ").toStdString();
    // The full list fixes the order of the log-in steps, ending with a PASV probe.
    EXPECT_EQ(c->commands, (QStringList{"USER logs", "PASS secret7", "SYST", "TYPE A", "CWD /", "PWD", "PASV"}));
    EXPECT_EQ(c->ftp->Separator(), "/"); // pyftpdlib answers SYST as UNIX

    // The path mixes backslash and slash; the client turns both into the server's separator, as
    // the CWD /2013/JAN check below shows.
    c->ftp->List("\\2013/JAN");
    const FtpTransfer* list = c->NextTransfer();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->kind, fkList);
    EXPECT_EQ(list->path, "\\2013/JAN");
    EXPECT_TRUE(list->complete);
    EXPECT_TRUE(list->data.contains("05.log"));
    EXPECT_TRUE(list->data.contains("06.log"));
    EXPECT_TRUE(c->commands.contains("CWD /2013/JAN"));

    const QByteArray text = LogText(300);
    // The second argument is the expected length; it returns as the transfer's tag and decides
    // whether the transfer counts as complete.
    c->ftp->Retrieve("\\2013\\JAN\\05.log", text.size());
    const FtpTransfer* file = c->NextTransfer();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->kind, fkRetrieve);
    EXPECT_EQ(file->tag, text.size());
    EXPECT_EQ(file->data, text);
    EXPECT_TRUE(file->complete);

    // A listed length that differs from what arrives is an incomplete file, never a fetched one.
    c->ftp->Retrieve("/2013/JAN/06.log", 9999);
    const FtpTransfer* wrong = c->NextTransfer();
    ASSERT_TRUE(wrong);
    EXPECT_FALSE(wrong->complete);
    EXPECT_EQ(wrong->data, LogText(10));

    // A file the server refuses (550) is reported too, so the caller is not left waiting.
    c->ftp->Retrieve("/2013/JAN/07.log", 100);
    const FtpTransfer* missing = c->NextTransfer();
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->complete);
    EXPECT_TRUE(missing->data.isEmpty());
    // The refused file must leave the client able to take more commands before the deletes are
    // queued.
    ASSERT_TRUE(c->Settle());

    c->ftp->DeleteFile("\\2013\\JAN\\05.log");
    c->ftp->DeleteFile("/2013/JAN/06.log");
    ASSERT_TRUE(c->Settle());
    EXPECT_FALSE(QFile::exists(dir.path() + "/2013/JAN/05.log"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/2013/JAN/06.log"));
    // Only JAN is removed; 2013 must remain, so the removal does not climb to the parent.
    c->ftp->RemoveDir("\\2013\\JAN");
    ASSERT_TRUE(c->Settle());
    EXPECT_FALSE(QDir(dir.path() + "/2013/JAN").exists());
    EXPECT_TRUE(QDir(dir.path() + "/2013").exists());
    c->ftp->Pwd();
    ASSERT_TRUE(c->Settle());
    EXPECT_EQ(c->commands.last(), "PWD");

    c->ftp->Disconnect();
    // The disconnect must finish with no error state recorded for the whole session.
    ASSERT_TRUE(c->WaitEnded());
    EXPECT_FALSE(c->ftp->Connected());
    EXPECT_FALSE(c->Saw(fsError));
}

TEST_F(RealServer, AListingOfAMissingFolderFailsWithoutListingAnother)
{
    auto c = Client();
    ASSERT_TRUE(c->LogIn());
    // 2099 does not exist on the server, so the CWD is refused.
    c->ftp->List("/2099");
    const FtpTransfer* list = c->NextTransfer();
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->complete);
    EXPECT_TRUE(list->data.isEmpty());
    EXPECT_FALSE(c->commands.contains("LIST")); // the failed CWD drops the rest of the listing
    ASSERT_TRUE(c->Settle());
    // Deleting in a folder that cannot be entered deletes nothing elsewhere.
    c->ftp->DeleteFile("/2099/05.log");
    ASSERT_TRUE(c->Settle());
    // The file name is not sent as a DELE at all, so the failed CWD did not leave the delete to
    // run in whatever folder was current.
    EXPECT_FALSE(c->commands.contains("DELE 05.log"));
}

TEST_F(RealServer, RefusedLogInQuitsAndDisconnects)
{
    // With a wrong password the server answers 530; the client must send QUIT, keep the 530 in
    // ErrorText and end disconnected.
    auto c = Client("wrong-password");
    c->ftp->Connect();
    ASSERT_TRUE(c->WaitEnded(30000));
    EXPECT_TRUE(c->commands.contains("QUIT"));
    EXPECT_TRUE(std::any_of(c->replies.begin(), c->replies.end(), [](const QString& r) { return r.startsWith("530"); }));
    EXPECT_TRUE(c->ftp->ErrorText().contains("530"));
    EXPECT_FALSE(c->ftp->Connected());
}

// A scripted peer on loopback that answers the log-in and can be told to misbehave.
class ScriptedPeer {
public:
    using TAnswer = std::function<QByteArray(const QByteArray& line)>;

    // Listens on loopback port 0 so the system picks a free port. Each accepted socket gets the
    // greeting, may be closed at once, and from then on its incoming bytes are split at CR LF: a
    // partial line stays in pending across reads, each whole line is recorded and answered, and
    // QUIT closes the socket after the reply.
    ScriptedPeer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // All waiting connections are drained; socket keeps the last, and parenting it to
            // server frees it with the peer.
            while (QTcpSocket* s = server.nextPendingConnection()) {
                socket = s;
                s->setParent(&server);
                s->write(greeting);
                if (closeAfterGreeting)
                    s->disconnectFromHost();
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    pending += s->readAll();
                    int at;
                    // For pending "USER logs\r\nPA" this yields the line "USER logs" and leaves
                    // "PA" for the next read.
                    while ((at = int(pending.indexOf("\r\n"))) >= 0) {
                        const QByteArray line = pending.left(at);
                        pending.remove(0, at + 2);
                        received << QString::fromLatin1(line);
                        s->write(answer(line));
                        if (line == "QUIT")
                            s->disconnectFromHost();
                    }
                });
            }
        });
        // The default answer is the log-in table; cases replace answer to change single replies
        // and fall back to Standard for the rest.
        answer = [this](const QByteArray& line) { return Standard(line); };
    }
    // Answers only what a log-in needs; PASV returns the passive field so a case can change it,
    // and any other command gets 502.
    QByteArray Standard(const QByteArray& line) const
    {
        if (line.startsWith("USER"))
            return "331 password please\r\n";
        if (line.startsWith("PASS"))
            return "230 logged in\r\n";
        if (line == "SYST")
            return "215 UNIX Type: L8\r\n";
        if (line.startsWith("TYPE") || line.startsWith("CWD"))
            return "200 ok\r\n";
        if (line == "PWD")
            return "257 \"/\"\r\n";
        if (line == "PASV")
            return passive;
        if (line == "QUIT")
            return "221 bye\r\n";
        return "502 not here\r\n";
    }
    uint16_t Port() const { return server.serverPort(); }

    QTcpServer server;
    QTcpServer sink; // a data port, when a case needs one
    QPointer<QTcpSocket> socket;
    QByteArray greeting = "220 ready\r\n";
    // The default data port is 0*256+1 = 1, where nothing listens, which the listing case relies
    // on to see a data connection that never opens.
    QByteArray passive = "227 Entering Passive Mode (127,0,0,1,0,1)\r\n";
    bool closeAfterGreeting = false;
    QByteArray pending;
    QStringList received;
    TAnswer answer;
};

// One broken-peer scenario: setUp changes the peer before the client connects, list says whether a
// listing is requested after log-in, and errorPart must appear in the first error.
struct FaultCase {
    const char* name;
    std::function<void(ScriptedPeer&)> setUp;
    bool list;              // ask for a listing once logged in
    const char* errorPart;  // what ErrorText says
};

// Each fault ends in Error with a message, then a clean disconnect, within the client's limits.
TEST(FtpClientFaults, EveryBrokenPeerEndsInErrorAndADisconnect)
{
    // An empty answer to PASS writes nothing, so the peer stays silent. The stall case splits its
    // port into the two 227 fields: port 50000 gives 195 and 80, as 195*256+80 = 50000.
    const FaultCase cases[] = {
        {"greeting without CR LF", [](ScriptedPeer& p) { p.greeting = "220 ready"; }, false, "No greeting"},
        {"overlong line", [](ScriptedPeer& p) { p.greeting = QByteArray(1024 * 1024, 'x'); }, false, "longer than"},
        {"code of two digits", [](ScriptedPeer& p) { p.greeting = "22 ready\r\n"; }, false, "Not an FTP reply"},
        {"code of letters", [](ScriptedPeer& p) { p.greeting = "OK ready\r\n"; }, false, "Not an FTP reply"},
        {"closed after the greeting", [](ScriptedPeer& p) { p.closeAfterGreeting = true; }, false, "closed by the server"},
        {"no reply to a command",
         [](ScriptedPeer& p) { p.answer = [&p](const QByteArray& l) { return l.startsWith("PASS") ? QByteArray() : p.Standard(l); }; }, false,
         "No reply to PASS"},
        {"227 over 255", [](ScriptedPeer& p) { p.passive = "227 Entering Passive Mode (127,0,0,1,300,5)\r\n"; }, false, "passive reply"},
        {"227 missing a field", [](ScriptedPeer& p) { p.passive = "227 Entering Passive Mode (127,0,0,1,5)\r\n"; }, false, "passive reply"},
        {"data connection never opens", [](ScriptedPeer&) {}, true, "Data connection"},
        {"transfer that stalls", [](ScriptedPeer& p) {
             // A data port that accepts but never sends, nor closes.
             p.sink.listen(QHostAddress::LocalHost, 0);
             const int port = p.sink.serverPort();
             p.passive = QStringLiteral("227 Entering Passive Mode (127,0,0,1,%1,%2)\r\n").arg(port / 256).arg(port % 256).toLatin1();
             p.answer = [&p](const QByteArray& l) { return l == "LIST" ? QByteArray("150 here it comes\r\n") : p.Standard(l); };
         }, true, "stalled"},
    };
    // Each case gets a fresh peer and client with short timeouts of 3000, 1500 and 1500, so the
    // timeouts are the cases' ending condition.
    for (const FaultCase& fc : cases) {
        SCOPED_TRACE(fc.name);
        ScriptedPeer peer;
        fc.setUp(peer);
        FtpRecorder c("127.0.0.1", peer.Port(), "logs", "secret7");
        c.ftp->SetTimeouts(3000, 1500, 1500);
        c.ftp->Connect();
        if (fc.list) {
            // The listing is asked for only once the log-in has finished or the session has
            // already ended.
            ASSERT_TRUE(WaitUntil([&] { return c.Ready() || c.Ended(); }, 20000));
            c.ftp->List("/");
        }
        // On a timeout the failure message shows the client's state as text.
        ASSERT_TRUE(c.WaitEnded(30000)) << FTPStateText(c.ftp->State());
        EXPECT_TRUE(c.Saw(fsError));
        ASSERT_FALSE(c.errors.isEmpty());
        EXPECT_TRUE(c.errors.first().contains(fc.errorPart)) << c.errors.first().toStdString();
        EXPECT_TRUE(c.Saw(fsDisconnect));
        EXPECT_FALSE(c.ftp->Connected());
        // No command may remain queued after the error-driven disconnect.
        EXPECT_EQ(c.ftp->PendingCount(), 0);
    }
}

TEST(FtpClientFaults, RepliesSplitAcrossReadsAndMultiLineGreetingsRunTheLogInOnce)
{
    ScriptedPeer peer;
    // The greeting is multi-line and its last line is cut after "22"; the pause lets the client
    // read the partial bytes before "0 ready\r\n" completes "220 ready".
    peer.greeting = "220-Welcome\r\n220-to the receiver\r\n22";
    FtpRecorder c("127.0.0.1", peer.Port(), "logs", "secret7");
    c.ftp->Connect();
    ASSERT_TRUE(WaitUntil([&] { return peer.socket; }, 10000));
    Spin(300);
    peer.socket->write("0 ready\r\n");
    ASSERT_TRUE(WaitUntil([&] { return c.Ready() || c.Ended(); }, 20000));
    // USER must be sent exactly once, so the partial greeting did not start the log-in early or
    // twice.
    EXPECT_EQ(peer.received.count("USER logs"), 1);
    // The default 227 reply gives port 1.
    EXPECT_EQ(c.ftp->PassivePort(), 1);
}

TEST(FtpClientFaults, AWindowsServerGetsBackslashPathsAndARefusedConnectDisconnects)
{
    ScriptedPeer peer;
    // A Windows_NT reply to SYST switches the separator to backslash for all later paths.
    peer.answer = [&peer](const QByteArray& l) { return l == "SYST" ? QByteArray("215 Windows_NT\r\n") : peer.Standard(l); };
    FtpRecorder c("127.0.0.1", peer.Port(), "logs", "secret7");
    ASSERT_TRUE(c.LogIn());
    EXPECT_EQ(c.ftp->Separator(), "\\");
    EXPECT_TRUE(peer.received.contains("CWD \\"));
    c.ftp->DeleteFile("/2013/JAN/05.log");
    ASSERT_TRUE(c.Settle());
    // The client enters the folder with a trailing separator and then deletes by the bare file
    // name.
    EXPECT_TRUE(peer.received.contains("CWD \\2013\\JAN\\"));
    EXPECT_TRUE(peer.received.contains("DELE 05.log"));
    c.ftp->Disconnect();
    ASSERT_TRUE(c.WaitEnded());

    // Nobody listening: the attempt ends as a disconnect with the reason kept.
    const uint16_t port = peer.Port();
    // Closing the listener leaves its port with nothing behind it, so the next connect is refused.
    peer.server.close();
    FtpRecorder refused("127.0.0.1", port, "logs", "secret7");
    refused.ftp->Connect();
    ASSERT_TRUE(refused.WaitEnded(20000));
    EXPECT_TRUE(refused.ftp->ErrorText().contains("Cannot connect")) << refused.ftp->ErrorText().toStdString();
    // The connect never succeeded, so no connected state is reported, only the end with the
    // reason.
    EXPECT_FALSE(refused.Saw(fsConnected));
}

// A data connection that sends far more than it should is cut at a bound instead of held whole:
// a file one byte past its listed length (reported incomplete), a listing at its limit (an error).
TEST(FtpClientFaults, ADataConnectionSendingTooMuchIsCutAtABound)
{
    ScriptedPeer peer;
    peer.sink.listen(QHostAddress::LocalHost, 0);
    const int port = peer.sink.serverPort();
    // The PASV reply points at the sink port, split into its high and low byte.
    peer.passive = QStringLiteral("227 Entering Passive Mode (127,0,0,1,%1,%2)\r\n").arg(port / 256).arg(port % 256).toLatin1();
    peer.answer = [&peer](const QByteArray& l) {
        // Preliminary and final replies are sent together, so the flood on the data port races the
        // 226.
        return l.startsWith("RETR") || l == "LIST" ? QByteArray("150 here it comes\r\n226 done\r\n") : peer.Standard(l);
    };
    const QByteArray flood(4 * 1024 * 1024, 'x');
    QObject::connect(&peer.sink, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = peer.sink.nextPendingConnection()) {
            s->setParent(&peer.sink);
            s->write(flood);
            s->disconnectFromHost();
        }
    });
    FtpRecorder c("127.0.0.1", peer.Port(), "logs", "secret7");
    c.ftp->SetTimeouts(10000, 10000, 10000);
    // The file's listed length is 1000, so at most one byte past it may be kept; listings stop at
    // 64 KiB, far below the 4 MiB flood.
    c.ftp->SetListingLimit(64 * 1024);
    ASSERT_TRUE(c.LogIn());
    c.ftp->Retrieve("/2013/JAN/05.log", 1000);
    const FtpTransfer* file = c.NextTransfer(30000);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->complete);
    EXPECT_LE(file->data.size(), 1001);
    ASSERT_TRUE(c.Settle(30000));

    c.ftp->List("/2013");
    ASSERT_TRUE(c.WaitEnded(30000));
    ASSERT_FALSE(c.errors.isEmpty());
    EXPECT_TRUE(c.errors.last().contains("Listing longer than")) << c.errors.last().toStdString();
    // Only the file transfer is reported; the listing over its limit ends the session as an error
    // instead.
    EXPECT_EQ(c.transfers.size(), 1u);
}

} // namespace
