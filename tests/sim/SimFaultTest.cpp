#include "SimClient.h"
#include <gtest/gtest.h>

using namespace simtest;

namespace {

std::unique_ptr<SimFleetHolder> StartFaulty(TSimFault fault, int after = 0, int seconds = 1, bool status = false)
{
    TSimConfig c = Receiver();
    c.Fault = fault;
    c.FaultAfter = after;
    c.FaultSeconds = seconds;
    c.FaultOnStatus = status;
    c.FaultOnData = !status;
    auto holder = std::make_unique<SimFleetHolder>(QList<TSimConfig>{c});
    return holder->Start() ? std::move(holder) : nullptr;
}

TEST(SimFault, RefuseSilentAndCloseOnTheDataPort)
{
    {
        auto h = StartFaulty(TSimFault::Refuse);
        ASSERT_TRUE(h);
        SimClient client;
        EXPECT_FALSE(client.Connect(h->fleet->DataPort(0)));
    }
    {
        auto h = StartFaulty(TSimFault::Silent);
        ASSERT_TRUE(h);
        SimClient client;
        ASSERT_TRUE(client.Connect(h->fleet->DataPort(0)));
        client.Send(BuildRequest(RequestSerial));
        qmtest::Spin(600);
        EXPECT_TRUE(client.Connected());
        EXPECT_TRUE(client.raw.isEmpty());
    }
    {
        auto h = StartFaulty(TSimFault::Close);
        ASSERT_TRUE(h);
        SimClient client;
        client.Connect(h->fleet->DataPort(0));
        EXPECT_TRUE(client.WaitClosed());
        EXPECT_TRUE(client.raw.isEmpty());
    }
}

TEST(SimFault, DropAfterNPackets)
{
    auto h = StartFaulty(TSimFault::Drop, 30);
    ASSERT_TRUE(h);
    SimClient client;
    ASSERT_TRUE(client.LogIn(h->fleet->DataPort(0), "secret99"));
    ASSERT_TRUE(client.WaitClosed());
    EXPECT_EQ(client.packets.size(), 30u);
}

TEST(SimFault, StallHoldsEverythingForItsSeconds)
{
    auto h = StartFaulty(TSimFault::Stall, 40, 2);
    ASSERT_TRUE(h);
    SimClient client;
    ASSERT_TRUE(client.LogIn(h->fleet->DataPort(0), "secret99"));
    ASSERT_TRUE(client.WaitCount(Measurement, client.Count(Measurement) + 30, 15000));
    qint64 longestGap = 0;
    for (size_t i = 1; i < client.packets.size(); ++i)
        longestGap = std::max(longestGap, client.packets[i].atMs - client.packets[i - 1].atMs);
    EXPECT_GE(longestGap, 1900);
    EXPECT_TRUE(client.Connected());
}

TEST(SimFault, CorruptLengthByteDesynchronisesTheStream)
{
    auto h = StartFaulty(TSimFault::Corrupt, 3);
    ASSERT_TRUE(h);
    SimClient client;
    ASSERT_TRUE(client.LogIn(h->fleet->DataPort(0), "secret99"));
    ASSERT_TRUE(qmtest::WaitUntil([&] { return client.raw.size() > 400; }));
    // SerialReply, LoginReply and section 1 are intact; the fourth frame (mail account 0,
    // 123 bytes) announces three bytes more than it carries.
    int pos = 0;
    for (int i = 0; i < 3; ++i)
        pos += 1 + uint8_t(client.raw[pos]);
    EXPECT_EQ(uint8_t(client.raw[pos]), 123 + 3);
    EXPECT_EQ(uint8_t(client.raw[pos + 1]), SectionDataMail);
    EXPECT_EQ(uint8_t(client.raw[pos + 1 + 123]), 1 + 121 + 1); // the next frame's true length byte
}

TEST(SimFault, ShortPacketsAlternateWithWholeOnes)
{
    auto h = StartFaulty(TSimFault::Short, 0);
    ASSERT_TRUE(h);
    SimClient client;
    ASSERT_TRUE(client.LogIn(h->fleet->DataPort(0), "secret99"));
    ASSERT_TRUE(client.WaitCount(Measurement, 6));
    int whole = 0, cut = 0;
    for (const QByteArray& m : client.All(Measurement)) {
        whole += m.size() == 64;
        cut += m.size() == 32;
    }
    EXPECT_GE(whole, 2);
    EXPECT_GE(cut, 2);
    EXPECT_FALSE(TMeasurementPacket::Parse(QByteArray(client.Last(Measurement).left(32))));
}

TEST(SimFault, StatusPortFaults)
{
    const QByteArray request("Status");
    {
        auto h = StartFaulty(TSimFault::Refuse, 0, 1, true);
        ASSERT_TRUE(h);
        SimClient probe;
        EXPECT_FALSE(probe.Connect(h->fleet->StatusPort(0)));
        // The data port is unaffected.
        SimClient data;
        EXPECT_TRUE(data.Connect(h->fleet->DataPort(0)));
    }
    {
        auto h = StartFaulty(TSimFault::Silent, 0, 1, true);
        ASSERT_TRUE(h);
        SimClient probe;
        ASSERT_TRUE(probe.Connect(h->fleet->StatusPort(0)));
        probe.SendRaw(request);
        qmtest::Spin(600);
        EXPECT_TRUE(probe.raw.isEmpty());
        EXPECT_TRUE(probe.Connected());
    }
    {
        auto h = StartFaulty(TSimFault::Close, 0, 1, true);
        ASSERT_TRUE(h);
        SimClient probe;
        probe.Connect(h->fleet->StatusPort(0));
        EXPECT_TRUE(probe.WaitClosed());
    }
    {
        auto h = StartFaulty(TSimFault::Stall, 0, 1, true);
        ASSERT_TRUE(h);
        SimClient probe;
        ASSERT_TRUE(probe.Connect(h->fleet->StatusPort(0)));
        const qint64 asked = probe.Elapsed();
        probe.SendRaw(request);
        ASSERT_TRUE(qmtest::WaitUntil([&] { return probe.raw.size() == 13; }));
        EXPECT_GE(probe.Elapsed() - asked, 900);
    }
    {
        auto h = StartFaulty(TSimFault::Short, 0, 1, true);
        ASSERT_TRUE(h);
        SimClient probe;
        ASSERT_TRUE(probe.Connect(h->fleet->StatusPort(0)));
        probe.SendRaw(request);
        ASSERT_TRUE(qmtest::WaitUntil([&] { return !probe.raw.isEmpty(); }));
        qmtest::Spin(200);
        EXPECT_EQ(probe.raw.size(), 7);
    }
}

} // namespace
