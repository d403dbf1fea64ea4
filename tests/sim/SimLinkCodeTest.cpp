// The program's own link code (status port scanner, data-port connection, automaton, packet
// catalogue) against the simulator, as the device window would use them.
#include "SimClient.h"
#include "link/TConnTCPfun.h"
#include "link/TStatusPortScanner.h"
#include "link/TStatusReply.h"
#include <gtest/gtest.h>

using namespace simtest;

namespace {

// Three receivers: an idle one, one in Mode 1, and one refusing connections on its status port.
TEST(SimLinkCode, StatusPortScannerReadsEveryReceiver)
{
    TSimConfig logger = Receiver("LOGGER01");
    logger.Mode = 1;
    TSimConfig refusing = Receiver("REFUSE01");
    refusing.Fault = TSimFault::Refuse;
    refusing.FaultOnStatus = true;
    SimFleetHolder holder({Receiver("IDLE0001"), logger, refusing});
    ASSERT_TRUE(holder.Start());

    TStatusPortScanner scanner;
    scanner.SetPollInterval(10);
    scanner.SetTimeLimit(1000);
    for (int i = 0; i < 3; ++i)
        scanner.AddNode(i + 1, QStringLiteral("127.0.0.1"), "Status", holder.fleet->StatusPort(i));
    bool accepted = true;
    // Every reply is accepted, so all three nodes keep their results.
    scanner.OnNodeDone = [&](const TTCPNode&, bool& accept) { accept = accepted; };
    scanner.StartScan();
    ASSERT_TRUE(scanner.WaitIdle(30000));

    // Nodes come back in the order they were added.
    const TTCPNode idle = scanner.Node(0), log = scanner.Node(1), refused = scanner.Node(2);
    EXPECT_EQ(idle.Result, stConnected);
    const TStatusReply a = TStatusReply::Parse(idle.Reply);
    EXPECT_TRUE(a.IsFree());
    EXPECT_EQ(a.Mode, 0);
    EXPECT_EQ(a.DataPort, holder.fleet->DataPort(0));
    EXPECT_EQ(a.FTPPort, holder.fleet->FtpPort(0));
    EXPECT_EQ(a.Serial, "IDLE0001");
    EXPECT_EQ(TStatusReply::Parse(log.Reply).Mode, 1);
    EXPECT_EQ(refused.Result, stUnableToConnect);
}

// Collects one TConnTCPfun session: status changes in order, and raw bytes fed through the
// automaton, which hands back whole packets.
struct Session {
    TPAQM7100 automaton;
    std::vector<QByteArray> packets;
    std::vector<TConnStatus> statuses;
    TConnTCPfun* conn = nullptr;

    void OnStatus(TConn*, TConnStatus s) { statuses.push_back(s); }
    // Passes size - 1 together with size, the same size - 1 convention Send below uses for Encode
    // and conn->Send; keep the two consistent.
    void OnData(TConn*, const QByteArray& d, int32_t size, TDateTime, uint32_t) { automaton.Feed(d.constData(), size - 1, size); }
    // Appends the first count entries of the batch in order; byte 0 of each packet is the id that
    // Count and Last match on.
    void OnPackets(const TChangeArray& batch, int32_t count)
    {
        for (int i = 0; i < count; ++i)
            packets.push_back(batch[size_t(i)].Data);
    }
    void Send(const QByteArray& payload)
    {
        QByteArray frame;
        automaton.Encode(payload, int(payload.size()) - 1, frame);
        conn->Send(frame, int(frame.size()) - 1);
    }
    int Count(uint8_t id) const
    {
        return int(std::count_if(packets.begin(), packets.end(), [id](const QByteArray& p) { return uint8_t(p[0]) == id; }));
    }
    // Searches from the newest packet and returns an empty array when no packet has that id.
    QByteArray Last(uint8_t id) const
    {
        for (auto it = packets.rbegin(); it != packets.rend(); ++it)
            if (uint8_t((*it)[0]) == id)
                return *it;
        return {};
    }
};

TEST(SimLinkCode, DataConnectionHoldsALoggedInSession)
{
    SimFleetHolder holder({Receiver()});
    ASSERT_TRUE(holder.Start());
    Session s;
    TConnTCPfun conn(false);
    s.conn = &conn;
    // Listeners are wired before Connect so that no status change or data is missed.
    s.automaton.SetPacketsEvent(&s, &Session::OnPackets);
    conn.AddStatusListener(&s, &Session::OnStatus);
    conn.AddDataReceivedListener(&s, &Session::OnData);
    conn.SetParams({"127.0.0.1", QByteArray::number(holder.fleet->DataPort(0))});
    ASSERT_TRUE(conn.Connect());
    // Waits until stConnected appears anywhere in the recorded status history.
    ASSERT_TRUE(qmtest::WaitUntil([&] { return std::count(s.statuses.begin(), s.statuses.end(), stConnected) > 0; }, 10000));

    // The serial is asked for before login, and the session answers it.
    s.Send(BuildRequest(RequestSerial));
    ASSERT_TRUE(qmtest::WaitUntil([&] { return s.Count(SerialReply) > 0; }));
    EXPECT_EQ(TSerialReplyPacket::Parse(s.Last(SerialReply))->Serial, "TEST0001");
    s.Send(TLoginPacket{"secret99"}.Build());
    // Channel 49 arrives with the unasked sections; the session then asks for the version.
    ASSERT_TRUE(qmtest::WaitUntil([&] {
        for (const QByteArray& p : s.packets)
            if (auto ch = TSectionPacket::Parse(TPacketDir::FromDevice, p); ch && ch->Id == SectionDataChannels && ch->Index == 49)
                return true;
        return false;
    }));
    // The version is asked for only after channel 49, the last of the unasked sections, has
    // arrived.
    s.Send(BuildRequest(RequestVersion));
    ASSERT_TRUE(qmtest::WaitUntil([&] { return s.Count(VersionBlock) > 0 && s.Count(Measurement) >= 5; }, 10000));
    EXPECT_EQ(TVersionBlockPacket::Parse(s.Last(VersionBlock))->Firmware, "4.07.1");
    const auto m = TMeasurementPacket::Parse(s.Last(Measurement));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->FrequencyKHz, 98500);
    EXPECT_TRUE(m->Stereo());
    // The simulator counts received requests by id: exactly one RequestVersion reached it.
    EXPECT_EQ(holder.fleet->Snapshot(0).Received.value(RequestVersion), 1);

    // Disconnects, then Terminate and WaitFor shut the connection down before the test checks that
    // the simulator saw the close.
    conn.Disconnect(stDisconnected);
    conn.Terminate();
    conn.WaitFor();
    EXPECT_TRUE(qmtest::WaitUntil([&] { return !holder.fleet->Snapshot(0).Connected; }));
}

} // namespace
