// Connection threads against real loopback peers: status sequences, delivery order, chunk
// numbers, reconnects and teardown.
#include "link/LoopbackPeer.h"
#include "link/TConnTCPfun.h"
#include "link/TProtocolAutomata.h"
#include "registry/TDev.h"
#include "support/Wait.h"
#include <QElapsedTimer>
#include <QString>
#include <QThread>
#include <thread>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using qmtest::LoopbackPeer;
using qmtest::WaitUntil;

namespace {

using Seq = std::vector<TConnStatus>;

// Joins the status names with single spaces for assertion messages: {stConnecting, stConnected}
// gives "stConnecting stConnected", and an empty sequence gives an empty string.
std::string Names(const Seq& s)
{
    std::string out;
    // The separator is added only once out is non-empty, so the result has no leading space.
    for (TConnStatus x : s)
        out += std::string(out.empty() ? "" : " ") + ConnStatusName(x);
    return out;
}

// Records what the connection hands to the main thread, in order.
struct Recorder {
    // Every status the connection reported, in the order the listener was called.
    Seq statuses;
    std::vector<std::string> log; // "S:stConnected" / "D:<bytes>" in delivery order
    // Concatenation of the first size bytes of each delivered chunk; tests compare it with the
    // whole stream the peer sent.
    QByteArray data;
    // One entry per delivered chunk, parallel to arrivals and to the "D:" entries of log.
    std::vector<uint32_t> pids;
    std::vector<TDateTime> arrivals;
    int sent = 0;
    QByteArray sentData;
    uint32_t sentPid = 0;
    // Starts true and is ANDed in OnStatus and OnData, so a single call off the main thread leaves
    // it false for good; OnSent does not touch it.
    bool onMainThread = true;

    void OnStatus(TConn*, TConnStatus s)
    {
        onMainThread &= TWorkerThread::IsMainThread();
        statuses.push_back(s);
        log.push_back(std::string("S:") + ConnStatusName(s));
    }
    void OnData(TConn*, const QByteArray& d, int32_t size, TDateTime arrival, uint32_t pid)
    {
        onMainThread &= TWorkerThread::IsMainThread();
        // Appends only size bytes of d, not the whole array.
        data.append(d.constData(), size);
        pids.push_back(pid);
        arrivals.push_back(arrival);
        log.push_back("D:" + d.left(size).toStdString());
    }
    void OnSent(TConn*, const QByteArray& d, int32_t size, TDateTime, uint32_t pid)
    {
        // OnSent keeps a count and only the latest send's bytes and pid; earlier sends are
        // overwritten.
        ++sent;
        sentData = d.left(size);
        sentPid = pid;
    }
    int Count(TConnStatus s) const { return int(std::count(statuses.begin(), statuses.end(), s)); }
    // The statuses from index `from` on.
    Seq From(size_t from) const { return Seq(statuses.begin() + qMin(from, statuses.size()), statuses.end()); }
};

class ConnTest : public ::testing::Test {
protected:
    // Each test gets a fresh connection wired to the fixture's recorder.
    void SetUp() override { conn = MakeConn(); }

    std::unique_ptr<TConnTCPfun> MakeConn()
    {
        auto c = std::make_unique<TConnTCPfun>(false);
        // Long enough for the main thread to handle the connect notification within it.
        c->SetRetryInterval(100);
        c->SetNotConnectedPause(30);
        // The listeners hold a pointer to rec; rec is declared before conn, so it is destroyed
        // after conn and outlives every callback the fixture's connection can make.
        c->AddStatusListener(&rec, &Recorder::OnStatus);
        c->AddDataReceivedListener(&rec, &Recorder::OnData);
        c->AddDataSentListener(&rec, &Recorder::OnSent);
        return c;
    }

    void Params(uint16_t port, const char* host = "127.0.0.1")
    {
        // Host and port go in as byte strings, the port as decimal text, e.g. 5000 becomes "5000".
        conn->SetParams({QByteArray(host), QByteArray::number(port)});
    }

    // Waits until the n-th occurrence of s has been delivered.
    bool WaitFor(TConnStatus s, int n = 1, int ms = 10000)
    {
        return WaitUntil([&] { return rec.Count(s) >= n; }, ms);
    }

    void ConnectAndWait(uint16_t port)
    {
        Params(port);
        // from and connected are taken before Connect, so From(from) shows only this attempt's
        // statuses, and a reconnect waits for the next stConnected instead of returning at once on
        // an earlier one (the second connect in a test waits for a count of 2).
        const size_t from = rec.statuses.size();
        const int connected = rec.Count(stConnected);
        ASSERT_TRUE(conn->Connect());
        ASSERT_TRUE(WaitFor(stConnected, connected + 1)) << Names(rec.From(from));
        // A successful connect is expected to report stConnecting three times and then
        // stConnected, with nothing else.
        EXPECT_EQ(rec.From(from), (Seq{stConnecting, stConnecting, stConnecting, stConnected})) << Names(rec.From(from));
        EXPECT_TRUE(conn->Connected());
    }

    Recorder rec;
    std::unique_ptr<TConnTCPfun> conn;
};

TEST_F(ConnTest, InvalidParametersGiveOneStatusAndNoAttempt)
{
    LoopbackPeer peer;
    const struct {
        const char* host;
        QByteArray port;
    } cases[] = {{"", QByteArray::number(peer.Port())}, {"127.0.0.1", "0"}, {"127.0.0.1", "not a port"}};
    for (const auto& c : cases) {
        // Cleared per case so each case's statuses are checked on their own.
        rec.statuses.clear();
        conn->SetParams({QByteArray(c.host), c.port});
        EXPECT_FALSE(conn->Connect());
        // Spinning lets any late status arrive, so an extra one would show up in the comparison.
        qmtest::Spin(200);
        EXPECT_EQ(rec.statuses, Seq{stInvalidConnectionParams}) << c.host << " " << c.port.constData();
    }
    // No case reached the peer, not even the one with a valid port and an empty host.
    EXPECT_EQ(peer.Accepted(), 0);
}

TEST_F(ConnTest, ConnectsReceivesInOrderAndDisconnectsOnRequest)
{
    // Sends three parts 40 ms apart and returns true, unlike the peers that return false to close
    // right after sending.
    LoopbackPeer peer([](LoopbackPeer& p, int fd) {
        for (const char* part : {"one", "two", "three"}) {
            LoopbackPeer::SendAll(fd, part);
            p.Hold(40);
        }
        return true;
    });
    // Taken before connecting, so every arrival stamp must fall between this and the check's own
    // time.
    const TDateTime before = NowDateTime();
    ConnectAndWait(peer.Port());
    ASSERT_TRUE(WaitUntil([&] { return rec.data == "onetwothree"; })) << rec.data.constData();
    EXPECT_TRUE(rec.onMainThread);
    for (size_t i = 0; i < rec.pids.size(); ++i) {
        EXPECT_EQ(rec.pids[i], uint32_t(i + 1)); // numbered from 1, without gaps
        EXPECT_GE(rec.arrivals[i], before);
        EXPECT_LE(rec.arrivals[i], NowDateTime());
    }

    const size_t from = rec.statuses.size();
    conn->Disconnect(stDisconnected);
    ASSERT_TRUE(WaitFor(stDisconnected));
    EXPECT_EQ(rec.From(from), (Seq{stDisconnecting, stDisconnecting, stDisconnected})) << Names(rec.From(from));
    EXPECT_FALSE(conn->Connected());

    // Numbering goes on across a reconnect.
    const size_t chunksBefore = rec.pids.size();
    ConnectAndWait(peer.Port());
    // The peer sends "onetwothree" again on the new accept, so the accumulated data doubles.
    ASSERT_TRUE(WaitUntil([&] { return rec.data == "onetwothreeonetwothree"; }));
    ASSERT_GT(rec.pids.size(), chunksBefore);
    // Chunk numbers continue from chunksBefore + 1 across the reconnect instead of restarting at
    // 1.
    for (size_t i = 0; i < rec.pids.size(); ++i)
        EXPECT_EQ(rec.pids[i], uint32_t(i + 1));
}

// A link ended right after a disconnect was asked for, or while the disconnect it has begun
// waits for the last read, still closes the socket and reports the disconnection.
TEST_F(ConnTest, EndingTheLinkDuringADisconnectClosesTheSocket)
{
    LoopbackPeer peer;
    // 0 ms ends the link right after the request; 20 ms lands inside the 50 ms wait for the last
    // read.
    for (const int afterMs : {0, 20}) {
        rec.statuses.clear();
        // A fresh connection per round; assigning it destroys the previous one.
        conn = MakeConn();
        ConnectAndWait(peer.Port());
        conn->Disconnect(stDisconnected);
        QThread::msleep(afterMs); // meanwhile the link takes the request up and waits 50 ms
        conn->Terminate();
        QElapsedTimer closed;
        closed.start();
        // ReadLast returns empty both on close and on its 3000 ms timeout; the elapsed check below
        // tells them apart, since a timeout would take longer than 2000 ms.
        EXPECT_TRUE(peer.ReadLast(1, 3000).isEmpty());
        EXPECT_LT(closed.elapsed(), 2000) << afterMs << " ms: the socket stayed open";
        ASSERT_TRUE(WaitFor(stDisconnected)) << afterMs << " ms: " << Names(rec.statuses);
        EXPECT_FALSE(conn->Connected());
    }
}

TEST_F(ConnTest, ConnectWhileConnectedSaysSo)
{
    LoopbackPeer peer;
    ConnectAndWait(peer.Port());
    const size_t from = rec.statuses.size();
    // Connect on a live link returns false, reports only stAlreadyConnected and keeps the link up.
    EXPECT_FALSE(conn->Connect());
    ASSERT_TRUE(WaitFor(stAlreadyConnected));
    qmtest::Spin(100);
    EXPECT_EQ(rec.From(from), Seq{stAlreadyConnected});
    EXPECT_TRUE(conn->Connected());
}

TEST_F(ConnTest, DisconnectWithoutConnection)
{
    conn->Disconnect(stDisconnected);
    ASSERT_TRUE(WaitFor(stDisconnected));
    qmtest::Spin(100);
    // Even with no connection, the full sequence is expected: stNotConnected, stDisconnecting,
    // stNotConnected, stDisconnected.
    EXPECT_EQ(rec.statuses, (Seq{stNotConnected, stDisconnecting, stNotConnected, stDisconnected})) << Names(rec.statuses);
}

TEST_F(ConnTest, RefusedConnectGivesUpAndTheConnectionCanConnectAgain)
{
    Params(LoopbackPeer::ClosedPort());
    ASSERT_TRUE(conn->Connect());
    ASSERT_TRUE(WaitFor(stDisconnected));
    // A refused connect is expected to report four stConnecting before giving up with
    // stUnableToConnect, stSocketError, stNotConnected and stDisconnected.
    EXPECT_EQ(rec.statuses, (Seq{stConnecting, stConnecting, stConnecting, stConnecting, stUnableToConnect,
                                 stSocketError, stNotConnected, stDisconnected}))
        << Names(rec.statuses);
    EXPECT_FALSE(conn->Connected());

    // The peer is created only after the failure, on its own port, to show the same connection
    // object connects again.
    LoopbackPeer peer([](LoopbackPeer&, int fd) { return LoopbackPeer::SendAll(fd, "hello"); });
    ConnectAndWait(peer.Port());
    ASSERT_TRUE(WaitUntil([&] { return rec.data == "hello"; }));
}

TEST_F(ConnTest, PeerClosingBeforeAnyDataDisconnects)
{
    // The peer closes every accepted socket at once; WaitFor counts cumulatively, so round r waits
    // for the (r+1)-th stDisconnected.
    LoopbackPeer peer([](LoopbackPeer&, int) { return false; });
    for (int round = 0; round < 2; ++round) {
        const size_t from = rec.statuses.size();
        Params(peer.Port());
        ASSERT_TRUE(conn->Connect());
        ASSERT_TRUE(WaitFor(stDisconnected, round + 1));
        EXPECT_EQ(rec.From(from), (Seq{stConnecting, stConnecting, stConnecting, stConnected, stDisconnecting,
                                       stDisconnecting, stDisconnected}))
            << "round " << round << ": " << Names(rec.From(from));
    }
    EXPECT_EQ(peer.Accepted(), 2);
}

TEST_F(ConnTest, PeerClosingMidStreamDeliversAllDataFirst)
{
    LoopbackPeer peer([](LoopbackPeer& p, int fd) {
        LoopbackPeer::SendAll(fd, "abc");
        p.Hold(40);
        LoopbackPeer::SendAll(fd, "def");
        return false; // closed right after the second part
    });
    ConnectAndWait(peer.Port());
    ASSERT_TRUE(WaitFor(stDisconnected));
    EXPECT_EQ(rec.data, "abcdef");
    // The last three log entries; the log holds at least the connect and disconnect statuses by
    // now.
    std::vector<std::string> tail(rec.log.end() - 3, rec.log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"S:stDisconnecting", "S:stDisconnecting", "S:stDisconnected"}));
    // Every data item precedes the disconnect statuses.
    const auto firstDisc = std::find(rec.log.begin(), rec.log.end(), "S:stDisconnecting");
    // No "D:" entry may come after the first stDisconnecting, so all data was delivered before the
    // disconnect was reported.
    EXPECT_EQ(std::find_if(firstDisc, rec.log.end(), [](const std::string& e) { return e[0] == 'D'; }), rec.log.end());

    LoopbackPeer again([](LoopbackPeer&, int fd) { return LoopbackPeer::SendAll(fd, "ghi"); });
    ConnectAndWait(again.Port());
    ASSERT_TRUE(WaitUntil([&] { return rec.data == "abcdefghi"; }));
}

TEST_F(ConnTest, SilencePastTheIdleTimeoutDisconnectsWithSocketError)
{
    // The peer sends one byte and then stays silent, so after 400 ms the idle timeout ends the
    // link, reporting stSocketError before the disconnect.
    conn->SetIdleTimeout(400);
    LoopbackPeer peer([](LoopbackPeer&, int fd) { return LoopbackPeer::SendAll(fd, "x"); });
    ConnectAndWait(peer.Port());
    const size_t from = rec.statuses.size();
    ASSERT_TRUE(WaitFor(stDisconnected));
    EXPECT_EQ(rec.From(from), (Seq{stSocketError, stDisconnecting, stDisconnected})) << Names(rec.From(from));
    EXPECT_EQ(rec.data, "x");

    ConnectAndWait(peer.Port());
    // The second connect after the timeout must reach the peer as a new accept.
    EXPECT_TRUE(WaitUntil([&] { return peer.Accepted() == 2; }));
}

TEST_F(ConnTest, SilentConnectionConnectsAndReadsButDeliversNothing)
{
    // While silent, neither statuses nor data reach the listeners, so Connected() is polled
    // instead.
    conn->SetSilent(true);
    LoopbackPeer peer([](LoopbackPeer&, int fd) { return LoopbackPeer::SendAll(fd, "quiet"); });
    Params(peer.Port());
    ASSERT_TRUE(conn->Connect());
    ASSERT_TRUE(WaitUntil([&] { return conn->Connected(); }));
    qmtest::Spin(200);
    EXPECT_TRUE(rec.statuses.empty()) << Names(rec.statuses);
    EXPECT_TRUE(rec.data.isEmpty());

    // Once audible, later events come through; the data read while silent was dropped.
    conn->SetSilent(false);
    // Sends to the most recently accepted socket, read only after silence is lifted.
    peer.SendLast("loud");
    ASSERT_TRUE(WaitUntil([&] { return rec.data == "loud"; })) << rec.data.constData();
    conn->Disconnect(stDisconnected);
    ASSERT_TRUE(WaitFor(stDisconnected));
}

TEST_F(ConnTest, SentDataIsReportedAndWrittenWhole)
{
    LoopbackPeer peer;
    // Not connected, so the send is neither written nor reported.
    conn->Send(QByteArray("early"), 4); // not connected: nothing happens
    EXPECT_EQ(rec.sent, 0);
    ConnectAndWait(peer.Port());

    // The listener gets all of "abcdef" and pid 0xFFFFFFFF, while only "abc" reaches the peer.
    conn->Send(QByteArray("abcdef"), 5, 3); // reported whole, written up to count
    EXPECT_EQ(rec.sent, 1);
    EXPECT_EQ(rec.sentData, "abcdef");
    EXPECT_EQ(rec.sentPid, 0xFFFFFFFFu);
    // Two arrays go out back to back as "ghij"; with "abc" before, the peer reads the 7 bytes
    // "abcghij".
    conn->Send(QByteArray("gh"), QByteArray("ij"));
    // An empty send is not reported, so the count stays at 2.
    conn->Send(QByteArray(), -1); // empty: not reported
    EXPECT_EQ(rec.sent, 2);
    EXPECT_EQ(peer.ReadLast(7, 5000), "abcghij");

    const QByteArray big(200000, 'z'); // more than the socket buffers hold: written completely
    QByteArray got;
    // The reader drains the peer while Send runs, so the 200000 bytes, more than the socket
    // buffers hold, can all be written; the test expects every byte.
    std::thread reader([&] { got = peer.ReadLast(int(big.size()), 10000); });
    conn->Send(big, int(big.size()) - 1);
    reader.join();
    EXPECT_EQ(got.size(), big.size());
    EXPECT_TRUE(conn->Connected());
}

TEST_F(ConnTest, SendIsReportedEvenWhenTheWriteFails)
{
    LoopbackPeer peer;
    ConnectAndWait(peer.Port());
    // The peer resets its side; the connection learns of it only through the main thread or a
    // failed write.
    peer.ResetLast();
    // Not spinning: the close notification waits, so the connection still counts as connected.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(conn->Connected());
    conn->Send(QByteArray("lost"), 3);
    EXPECT_EQ(rec.sent, 1);
    EXPECT_EQ(rec.sentData, "lost");
    // The failed write itself gives the link up: the link thread drops it while the main
    // thread still has not seen the peer's close.
    bool dropped = false;
    // Polls up to 250 × 20 ms = 5 s without spinning, so the drop has to come from the link
    // thread.
    for (int i = 0; i < 250 && !dropped; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        dropped = !conn->Connected();
    }
    EXPECT_TRUE(dropped) << "the write did not fail";
    ASSERT_TRUE(WaitFor(stDisconnected)) << Names(rec.statuses);
    EXPECT_FALSE(conn->Connected());
    EXPECT_EQ(rec.statuses.back(), stDisconnected);
}

TEST_F(ConnTest, ClearBufferDropsQueuedDataButKeepsStatuses)
{
    // Eight 5-byte chunks 30 ms apart, 40 bytes in all; fewer than 40 delivered proves queued data
    // was dropped.
    LoopbackPeer peer([](LoopbackPeer& p, int fd) {
        for (int i = 0; i < 8; ++i) {
            LoopbackPeer::SendAll(fd, "chunk");
            p.Hold(30);
        }
        return true;
    });
    ConnectAndWait(peer.Port());
    // The main thread is busy: chunks queue up behind the one waiting for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    conn->ClearBuffer();
    conn->Disconnect(stDisconnected);
    ASSERT_TRUE(WaitFor(stDisconnected));
    EXPECT_LT(rec.data.size(), 8 * 5);
    EXPECT_EQ(rec.Count(stStrobe), 0);
    // ClearBuffer leaves status delivery intact: the disconnect still ends with the usual three
    // statuses.
    EXPECT_EQ(rec.From(rec.statuses.size() - 3), (Seq{stDisconnecting, stDisconnecting, stDisconnected}));
}

TEST_F(ConnTest, FreeingWhileTheDeliveryThreadWaitsForTheMainThreadDoesNotHang)
{
    // One round frees the connection directly, the other terminates and waits for it first.
    for (bool terminateFirst : {false, true}) {
        LoopbackPeer peer([](LoopbackPeer& p, int fd) {
            // Streams until a send or Hold fails, so data keeps arriving while the connection is
            // freed.
            while (LoopbackPeer::SendAll(fd, "data") && p.Hold(5)) {
            }
            return true;
        });
        Recorder local;
        auto c = std::make_unique<TConnTCPfun>(false);
        c->SetRetryInterval(30);
        c->SetNotConnectedPause(30);
        c->AddStatusListener(&local, &Recorder::OnStatus);
        c->AddDataReceivedListener(&local, &Recorder::OnData);
        c->SetParams({"127.0.0.1", QByteArray::number(peer.Port())});
        c->Connect();
        // Waits for the first chunk so the delivery path is running before the main thread stops
        // spinning.
        ASSERT_TRUE(WaitUntil([&] { return !local.data.isEmpty(); }));
        // Not spinning: the delivery thread is now blocked on the main thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (terminateFirst) { // as the registry does
            c->Terminate();
            c->WaitFor();
        }
        QElapsedTimer t;
        t.start();
        c.reset();
        // Freeing must return within 1.5 s instead of waiting on the blocked delivery.
        EXPECT_LT(t.elapsed(), 1500);
    }
}

TEST_F(ConnTest, BusyMainThreadDuringConnectDoesNotFailTheLink)
{
    // With 20 ms between retries, several retries fall into the 300 ms during which the main
    // thread does not run.
    conn->SetRetryInterval(20);
    LoopbackPeer peer([](LoopbackPeer&, int fd) { return LoopbackPeer::SendAll(fd, "up"); });
    Params(peer.Port());
    ASSERT_TRUE(conn->Connect());
    // The connect completes while the main thread cannot handle its notification.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(WaitFor(stConnected)) << Names(rec.statuses);
    ASSERT_TRUE(WaitUntil([&] { return rec.data == "up"; }));
    qmtest::Spin(100);
    // The thread finds the socket connected on its next attempt and reports it, once.
    EXPECT_EQ(rec.statuses.back(), stConnected) << Names(rec.statuses);
    EXPECT_EQ(rec.Count(stConnected), 1);
    // Every status other than the single stConnected is stConnecting.
    EXPECT_EQ(rec.Count(stConnecting), int(rec.statuses.size()) - 1);
    // Retries while the notification waited did not open a second socket.
    EXPECT_EQ(peer.Accepted(), 1);
    EXPECT_TRUE(conn->Connected());
}

TEST_F(ConnTest, SlowMainThreadLosesNothing)
{
    // 3 MiB whose bytes vary with position, so a dropped, duplicated or reordered chunk fails the
    // equality check.
    QByteArray stream(3 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < stream.size(); ++i)
        stream[i] = char(i * 7 + i / 251);
    LoopbackPeer peer([stream](LoopbackPeer&, int fd) { return LoopbackPeer::SendAll(fd, stream); });
    ConnectAndWait(peer.Port());
    // Alternate busy and idle main-thread stretches while the stream comes in.
    for (int i = 0; i < 200 && rec.data.size() < stream.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        qmtest::Spin(5);
    }
    ASSERT_TRUE(WaitUntil([&] { return rec.data.size() >= stream.size(); }, 30000)) << rec.data.size();
    EXPECT_TRUE(rec.data == stream);
    for (size_t i = 0; i < rec.pids.size(); ++i)
        ASSERT_EQ(rec.pids[i], uint32_t(i + 1));
}

// The device path: a real connection feeding the device's automaton, frames split anywhere.
TEST_F(ConnTest, DeviceGetsWholePacketsFromArbitrarilySplitStream)
{
    QByteArray stream;
    // Frame i is byte i followed by i copies of one letter, e.g. i = 1 gives "\x01b" and i = 2
    // gives "\x02cc"; 230 bytes in all.
    for (int i = 1; i <= 20; ++i)
        stream += char(i) + QByteArray(i, char('a' + i % 26));
    LoopbackPeer peer([stream](LoopbackPeer& p, int fd) {
        // 7-byte slices (32 full ones and a final 6) cut across frame boundaries; the packets must
        // still match each frame's payload without its leading byte.
        for (qsizetype i = 0; i < stream.size(); i += 7) {
            LoopbackPeer::SendAll(fd, stream.mid(i, 7));
            p.Hold(2);
        }
        return true;
    });
    TDev dev;
    dev.SetSilent(false);
    dev.SetAutomaton(std::make_unique<TPAQM7100>());
    std::vector<QByteArray> packets;
    struct Sink {
        std::vector<QByteArray>* out;
        void OnPackets(TDev*, const TChangeArray& a, int32_t n)
        {
            for (int i = 0; i < n; ++i)
                out->push_back(a[size_t(i)].Data);
        }
    } sink{&packets};
    dev.AddPacketListener(&sink, &Sink::OnPackets);
    // The fixture keeps owning conn; DetachConnection below removes it from dev before dev goes
    // out of scope.
    dev.SetConnection(conn.get());
    ConnectAndWait(peer.Port());
    ASSERT_TRUE(WaitUntil([&] { return packets.size() >= 20; })) << packets.size();
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(packets[size_t(i - 1)], QByteArray(i, char('a' + i % 26)));
    dev.DetachConnection();
}

// A transport whose connect never completes: the retry limit of the thread.
class TNeverConnects : public TConn {
public:
    // DoConnect always answers stConnecting, so every attempt stays pending until the retries run
    // out.
    TNeverConnects() : TConn(false) {}
    ~TNeverConnects() override { Shutdown(); }
    QString Name() const override { return "never"; }
    int Kind() const override { return 0; }
    void SetParams(const QList<QByteArray>&) override {}
    // Counts DoConnect calls for the check against Retries().
    std::atomic<int> attempts{0};

protected:
    TConnStatus DoConnect() override
    {
        ++attempts;
        return stConnecting;
    }
};

TEST(ConnRetries, ConnectThatNeverCompletesTimesOutAfterTheRetries)
{
    Recorder rec;
    TNeverConnects conn;
    conn.SetRetryInterval(10);
    conn.SetNotConnectedPause(10);
    conn.AddStatusListener(&rec, &Recorder::OnStatus);
    ASSERT_TRUE(conn.Connect());
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(stDisconnected) == 1; }));
    // One first attempt plus one per retry.
    EXPECT_EQ(conn.attempts, conn.Retries() + 1);
    // Expected: stConnecting, two more per retry, then the closing five; with Retries() of 2 that
    // is 1 + 4 + 5 = 10 statuses.
    Seq expected{stConnecting};
    for (int i = 0; i < conn.Retries(); ++i)
        expected.insert(expected.end(), {stConnecting, stConnecting});
    expected.insert(expected.end(), {stConnecting, stUnableToConnect, stConnectTimeout, stNotConnected, stDisconnected});
    EXPECT_EQ(rec.statuses, expected) << Names(rec.statuses);
}

} // namespace
