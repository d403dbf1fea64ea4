// The status port scanner against real loopback peers, and the status reply parser.
#include "link/LoopbackPeer.h"
#include "link/TStatusPortScanner.h"
#include "link/TStatusReply.h"
#include "support/Wait.h"
#include <QElapsedTimer>
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using qmtest::LoopbackPeer;

namespace {

// Builds a 13-byte status reply: the mode, the data port and FTP port as big-endian 16-bit words,
// then the serial zero-padded or cut to 8 bytes.
QByteArray Reply(uint8_t mode, uint16_t dataPort, uint16_t ftpPort, const QByteArray& serial)
{
    QByteArray r;
    r += char(mode);
    r += char(dataPort >> 8);
    r += char(dataPort & 0xFF);
    r += char(ftpPort >> 8);
    r += char(ftpPort & 0xFF);
    r += serial.leftJustified(8, '\0', true);
    return r;
}

// A status port: reads the request, then sends the given parts with a pause between them,
// then closes (close) or stays open.
std::unique_ptr<LoopbackPeer> StatusPeer(std::vector<QByteArray> parts, bool close = false, QByteArray* request = nullptr)
{
    // Runs on the peer's accept thread, so each peer serves one connection at a time. Reading at
    // most 6 bytes matches the "Status" request. Hold ends early when the peer is being destroyed,
    // and returning false makes the peer close the socket.
    return std::make_unique<LoopbackPeer>([parts, close, request](LoopbackPeer& p, int fd) {
        const QByteArray req = LoopbackPeer::ReadUpTo(fd, 6, 5000);
        if (request)
            *request = req;
        for (const QByteArray& part : parts) {
            LoopbackPeer::SendAll(fd, part);
            p.Hold(60);
        }
        return !close;
    });
}

TEST(StatusReply, Parse)
{
    const TStatusReply full = TStatusReply::Parse(Reply(1, 1050, 21, "AB123456"));
    EXPECT_TRUE(full.Valid);
    EXPECT_EQ(full.Mode, 1);
    EXPECT_EQ(full.DataPort, 1050);
    EXPECT_EQ(full.FTPPort, 21);
    EXPECT_EQ(full.Serial, "AB123456");
    EXPECT_TRUE(full.IsFree());

    // Bytes after the 13 are ignored. The values 0xFFFF and 0x0102 check big-endian decoding
    // (65535 and 258). Mode 2 is not free, unlike mode 1 above.
    const TStatusReply shortSerial = TStatusReply::Parse(Reply(2, 0xFFFF, 0x0102, "XY1") + "tail ignored");
    EXPECT_TRUE(shortSerial.Valid);
    EXPECT_EQ(shortSerial.Serial, "XY1");
    EXPECT_EQ(shortSerial.DataPort, 65535);
    EXPECT_EQ(shortSerial.FTPPort, 258);
    EXPECT_FALSE(shortSerial.IsFree());

    // Lengths 0, 1 and 12 all fall short of the 13-byte reply, and an invalid reply is never free.
    for (int n : {0, 1, 12}) {
        const TStatusReply r = TStatusReply::Parse(Reply(0, 1, 2, "S").left(n));
        EXPECT_FALSE(r.Valid) << n;
        EXPECT_FALSE(r.IsFree()) << n;
    }
    EXPECT_STREQ(StatusModeText(0), "Idle");
    EXPECT_STREQ(StatusModeText(1), "Logger Mode");
    EXPECT_STREQ(StatusModeText(2), "Monitor Mode");
    EXPECT_STREQ(StatusModeText(3), "GSM Mode");
    EXPECT_STREQ(StatusModeText(4), "Local Operate");
    EXPECT_STREQ(StatusModeText(5), "SNMP Mode");
    // A mode past the listed ones gives an empty text, not null.
    EXPECT_STREQ(StatusModeText(6), "");
    EXPECT_STREQ(ScannerStateText(ssWaitResponse), "Wait Status Response");
}

class ScannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The 10 ms poll keeps the tests quick, and the 500 ms time limit bounds how long a silent
        // node can hold the scan.
        scanner.SetPollInterval(10);
        scanner.SetTimeLimit(500);
        scanner.OnStateChange = [this](TStatusPortScanner*, uint8_t s, int) {
            // A single callback from another thread leaves this false for the rest of the test.
            onMain &= TWorkerThread::IsMainThread();
            states.push_back(s);
        };
    }
    void Scan()
    {
        scanner.StartScan();
        ASSERT_TRUE(scanner.WaitIdle(60000));
    }
    TStatusPortScanner scanner;
    std::vector<uint8_t> states;
    bool onMain = true;
};

TEST_F(ScannerTest, AnsweredNode)
{
    QByteArray request;
    auto peer = StatusPeer({Reply(1, 1050, 21, "AB123456")}, false, &request);
    scanner.AddNode(7, "127.0.0.1", "Status", peer->Port());
    Scan();
    // The thread reports Idle on its pass after reaching it, which may follow the wait's end.
    ASSERT_TRUE(qmtest::WaitUntil([&] { return !states.empty() && states.back() == ssIdle; }, 10000));
    const TTCPNode n = scanner.Node(0);
    EXPECT_EQ(n.NodeID, 7);
    EXPECT_EQ(n.Result, stConnected);
    EXPECT_EQ(request, "Status");
    EXPECT_EQ(TStatusReply::Parse(n.Reply).Serial, "AB123456");
    EXPECT_GT(n.StepTime, 0.0);
    // StartScan may land while the thread sleeps, and Discovery Start pass unreported.
    if (!states.empty() && states.front() == ssDiscoveryStart)
        states.erase(states.begin());
    // For one answering node the states come in this order: connect, wait for the connection,
    // connected, wait for the response, move to the next node, end of discovery, idle.
    EXPECT_EQ(states, (std::vector<uint8_t>{ssConnect, ssWaitConnection, ssConnected, ssWaitResponse, ssProcessNext,
                                            ssDiscoveryEnd, ssIdle}));
    EXPECT_TRUE(onMain);
}

TEST_F(ScannerTest, EveryOutcomeInOneScan)
{
    const QByteArray reply = Reply(2, 1050, 21, "SPLIT001");
    auto answers = StatusPeer({reply + "extra bytes"});
    auto split = StatusPeer({reply.left(4), reply.mid(4)});        // one reply in two segments
    auto silent = StatusPeer({});                                   // accepts, never answers
    auto closes = StatusPeer({}, true);                             // closes without answering
    auto shortThenClose = StatusPeer({reply.left(5)}, true);
    auto shortThenSilent = StatusPeer({reply.left(5)});
    const uint16_t refused = LoopbackPeer::ClosedPort();
    // Reply byte counts: 13 + 11 for the peer that appends "extra bytes". The split peer's two
    // segments, 4 and 9 bytes sent 60 ms apart, are joined into one 13-byte reply. Peers that send
    // 5 bytes keep those 5 whether they then close or go quiet, and the closed port gives
    // UnableToConnect.
    const struct {
        uint16_t port;
        TConnStatus result;
        int replyBytes;
    } expected[] = {
        {answers->Port(), stConnected, int(reply.size() + 11)},
        {split->Port(), stConnected, int(reply.size())},
        {silent->Port(), stConnectTimeout, 0},
        {closes->Port(), stDisconnectedFromDevice, 0},
        {shortThenClose->Port(), stDisconnectedFromDevice, 5},
        {shortThenSilent->Port(), stConnectTimeout, 5},
        {refused, stUnableToConnect, 0},
    };
    for (size_t i = 0; i < std::size(expected); ++i)
        scanner.AddNode(int32_t(i + 1), "127.0.0.1", "Status", expected[i].port);
    QElapsedTimer t;
    t.start();
    Scan();
    ASSERT_EQ(scanner.NodeCount(), int(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TTCPNode n = scanner.Node(int(i));
        EXPECT_EQ(n.Result, expected[i].result) << "node " << i << ": " << ConnStatusName(n.Result);
        EXPECT_EQ(n.Reply.size(), expected[i].replyBytes) << "node " << i;
    }
    EXPECT_EQ(TStatusReply::Parse(scanner.Node(1).Reply).Serial, "SPLIT001");
    EXPECT_GE(t.elapsed(), 3 * 500); // three nodes ran into the limit
    // After the scan the index stays on the last node, 6, and does not reset.
    EXPECT_EQ(scanner.CurrentIndex(), int(std::size(expected)) - 1);
}

TEST_F(ScannerTest, AcceptanceCallbackDecides)
{
    auto a = StatusPeer({Reply(0, 1050, 21, "AAAA0001")});
    auto b = StatusPeer({Reply(0, 1051, 21, "BBBB0002")});
    std::vector<QString> seen;
    // Each finished node is handed over with accept set to false. Only node 2 is accepted, and the
    // refused node ends as Disconnected while its reply is kept.
    scanner.OnNodeDone = [&](const TTCPNode& n, bool& accept) {
        onMain &= TWorkerThread::IsMainThread();
        EXPECT_FALSE(accept);
        seen.push_back(TStatusReply::Parse(n.Reply).Serial);
        accept = n.NodeID == 2;
    };
    scanner.AddNode(1, "127.0.0.1", "Status", a->Port());
    scanner.AddNode(2, "127.0.0.1", "Status", b->Port());
    Scan();
    EXPECT_EQ(seen, (std::vector<QString>{"AAAA0001", "BBBB0002"}));
    EXPECT_EQ(scanner.Node(0).Result, stDisconnected);
    EXPECT_EQ(TStatusReply::Parse(scanner.Node(0).Reply).Serial, "AAAA0001"); // reply kept
    EXPECT_EQ(scanner.Node(1).Result, stConnected);
    EXPECT_TRUE(onMain);

    // Stop at the first success: the third node is never asked.
    auto c = StatusPeer({Reply(0, 1052, 21, "CCCC0003")});
    scanner.ClearNodes();
    // Node 2 is accepted first, so the scan ends before connecting to node 3, and that peer never
    // accepts a connection.
    scanner.SetStopAtFirstSuccess(true);
    scanner.AddNode(2, "127.0.0.1", "Status", b->Port());
    scanner.AddNode(3, "127.0.0.1", "Status", c->Port());
    Scan();
    EXPECT_EQ(scanner.Node(0).Result, stConnected);
    EXPECT_EQ(scanner.Node(1).Result, stUnknown);
    EXPECT_EQ(c->Accepted(), 0);
}

TEST_F(ScannerTest, NodeListRules)
{
    auto peer = StatusPeer({Reply(1, 1050, 21, "AB123456")});
    scanner.AddNode(1, "127.0.0.1", "Status", peer->Port());
    scanner.AddNode(2, "127.0.0.1", "Status", peer->Port()); // same host and port
    scanner.AddNode(1, "127.0.0.2", "Status", 1100);         // same id
    // A node is refused when its id, or its host and port, match a node already held, so only the
    // first of the three remains.
    EXPECT_EQ(scanner.NodeCount(), 1);
    EXPECT_FALSE(scanner.GetNode(1, *std::make_unique<TTCPNode>()));

    scanner.StartScan();
    scanner.AddNode(3, "127.0.0.3", "Status", 1100); // while busy: ignored
    scanner.ClearNodes();                            // likewise
    EXPECT_EQ(scanner.NodeCount(), 1);
    ASSERT_TRUE(scanner.WaitIdle(60000));
    // One accepted connection shows that the ignored add and clear did not change the node list
    // during the scan.
    EXPECT_EQ(peer->Accepted(), 1); // scanned once
    EXPECT_EQ(scanner.Node(0).Result, stConnected);

    scanner.ClearNodes();
    EXPECT_EQ(scanner.NodeCount(), 0);
    Scan(); // nothing to do
    EXPECT_EQ(scanner.State(), ssIdle);
}

TEST_F(ScannerTest, EmptyRequestAndStop)
{
    auto peer = StatusPeer({});
    // With an empty request the connection still opens, but the node ends as Disconnected instead
    // of Connected.
    scanner.AddNode(1, "127.0.0.1", QByteArray(), peer->Port());
    Scan();
    EXPECT_EQ(scanner.Node(0).Result, stDisconnected);

    // A connect that can never be started is retried until the caller stops the scan.
    scanner.ClearNodes();
    scanner.AddNode(1, "no.such.host.invalid", "Status", 1100);
    scanner.StartScan();
    // The unresolvable host keeps the scanner in the Connect state past 300 ms. StopScan then
    // returns it to idle with the node's result still unknown.
    EXPECT_FALSE(scanner.WaitIdle(300));
    EXPECT_EQ(scanner.State(), ssConnect);
    scanner.StopScan();
    ASSERT_TRUE(scanner.WaitIdle(10000));
    EXPECT_EQ(scanner.Node(0).Result, stUnknown);
}

TEST(ScannerTeardown, FreeingWhileACallbackIsPendingDoesNotHang)
{
    // The peer is created outside the block so that it outlives the scanner destroyed at the
    // block's end.
    auto peer = StatusPeer({Reply(1, 1050, 21, "AB123456")});
    int calls = 0;
    {
        TStatusPortScanner s;
        s.SetPollInterval(10);
        s.OnStateChange = [&](TStatusPortScanner*, uint8_t, int) { ++calls; };
        s.AddNode(1, "127.0.0.1", "Status", peer->Port());
        s.StartScan();
        // Not spinning: the scanner thread blocks on its first hand-over, which the
        // destructor then runs while it waits for the thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // The hand-over ran during the teardown, after the owner's callback was dropped; the
    // queued wake-up that follows finds nothing left to run.
    EXPECT_EQ(calls, 0);
    // Drains queued events, so a deferred callback would run here if one were still registered.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

} // namespace
