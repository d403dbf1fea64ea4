/*
 * Tests TDev's listener lists, its action announcements, and how connection data and statuses pass
 * through its protocol automaton depending on whether the device is silent. Recorder collects
 * every callback, so the tests compare exact sequences. DeviceWithAutomaton wires all three
 * listener kinds to one Recorder. The window tests check that device windows follow both the
 * device and its current connection, and the last test checks that TDevManager reports each added,
 * updated, removed and cleared item.
 */
#include "link/TConnTCPfun.h"
#include "link/TProtocolAutomata.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceFormBase.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Recorder {
    std::vector<TdAction> actions;
    std::vector<TConnStatus> statuses;
    std::vector<QByteArray> packets;
    void OnAction(TDev*, TdAction a) { actions.push_back(a); }
    void OnStatus(TDev*, TConnStatus s) { statuses.push_back(s); }
    // Only the first n entries of p are read.
    void OnPackets(TDev*, const TChangeArray& p, int32_t n)
    {
        for (int i = 0; i < n; ++i)
            packets.push_back(p[size_t(i)].Data);
    }
};

// A new TDev is silent, so nothing reaches rec until SetSilent(false) is called.
std::unique_ptr<TDev> DeviceWithAutomaton(Recorder& rec)
{
    auto dev = std::make_unique<TDev>();
    dev->SetAutomaton(std::make_unique<TPAQM7100>());
    dev->AddStatusListener(&rec, &Recorder::OnStatus);
    dev->AddPacketListener(&rec, &Recorder::OnPackets);
    dev->AddActionListener(&rec, &Recorder::OnAction);
    return dev;
}

void Receive(TDev& dev, const QByteArray& bytes)
{
    // Feeds bytes as if a connection had delivered them, with a null connection and zero for the
    // time and the last argument.
    dev.ConnectionData(nullptr, bytes, int32_t(bytes.size()), 0.0, 0);
}

// Two window classes, as the monitoring and maintenance windows are.
struct WindowA : TDeviceFormBase {
    int statuses = 0;
    QByteArray received;
    void DeviceStatus(TDev*, TConnStatus) override { ++statuses; }
    void ConnectionDataReceived(TConn*, const QByteArray& d, int32_t n, TDateTime, uint32_t) override { received += d.left(n); }
};
// Same behaviour under a distinct type, so the device serves windows of two different classes.
struct WindowB : WindowA {};

} // namespace

TEST(TDevListeners, RegisteringTwiceUnregistersAndAThirdTimeAppends)
{
    TDev dev;
    Recorder a, b;
    dev.AddActionListener(&a, &Recorder::OnAction);
    // A second registration of the same member function clears the existing entry instead of
    // adding one, even for another object: one slot, none active.
    dev.AddActionListener(&b, &Recorder::OnAction); // same code, another object: clears the entry
    EXPECT_EQ(dev.ActionListeners().Count(), 1);
    EXPECT_EQ(dev.ActionListeners().ActiveCount(), 0);
    dev.SetSilent(false);
    EXPECT_TRUE(a.actions.empty());
    EXPECT_TRUE(b.actions.empty());
    dev.AddActionListener(&b, &Recorder::OnAction);
    // A third registration appends a new slot, and the cleared slot is kept, so Count is 2 while
    // only b is active.
    EXPECT_EQ(dev.ActionListeners().Count(), 2) << "the cleared slot stays";
    dev.SetSilent(true);
    EXPECT_EQ(b.actions, std::vector<TdAction> {daChangeSilent});
}

TEST(TDevActions, ChangesAreAnnouncedOnlyWhenSomethingChanges)
{
    Recorder rec;
    auto dev = DeviceWithAutomaton(rec);
    // Setting a value it already holds announces nothing; only the change to 4 and both SetConfig
    // calls are announced.
    dev->SetSilent(true); // already silent
    dev->SetSubPos(0);    // unchanged
    dev->SetSubPos(4);
    dev->SetConfig(std::make_unique<TDeviceConfig>());
    dev->Config()->SetAlias(QStringLiteral("x"));
    dev->SetConfig(dev->Config()); // same record: still announced
    EXPECT_EQ(rec.actions, (std::vector<TdAction> {daChangeSubPos, daChangeConfig, daChangeConfig}));
}

TEST(TDevLink, SilentDeviceDropsDataButStillResetsItsAutomaton)
{
    Recorder rec;
    auto dev = DeviceWithAutomaton(rec);
    Receive(*dev, QByteArray("\x02hi", 3));
    EXPECT_TRUE(rec.packets.empty()) << "a new device is silent";

    dev->SetSilent(false);
    // The first byte, 5, announces a five-byte frame; only "ab" arrives, so the automaton waits
    // for three more bytes.
    Receive(*dev, QByteArray("\x05" "ab", 3)); // a frame cut short
    // stConnected does not reset the automaton, so "cde" completes the frame as "abcde".
    dev->ConnectionStatus(nullptr, stConnected);
    Receive(*dev, QByteArray("cde", 3));
    EXPECT_EQ(rec.packets, std::vector<QByteArray> {QByteArray("abcde")}) << "other statuses keep a partial frame";

    Receive(*dev, QByteArray("\x05" "ab", 3));
    // The disconnect is stored and the automaton is reset, but while the device is silent the
    // status reaches no listener.
    dev->SetSilent(true);
    dev->ConnectionStatus(nullptr, stDisconnectedFromDevice);
    EXPECT_EQ(dev->Status(), stDisconnectedFromDevice);
    EXPECT_EQ(rec.statuses, std::vector<TConnStatus> {stConnected}) << "not passed on while silent";
    dev->SetSilent(false);
    Receive(*dev, QByteArray("\x02xy", 3));
    // If the partial "ab" frame had been kept, "xy" would have been appended to it; instead a
    // fresh two-byte frame gives "xy".
    EXPECT_EQ(rec.packets.back(), QByteArray("xy")) << "the partial frame was dropped";
}

TEST(TDevLink, SendsNeedBothConnectionAndAutomaton)
{
    TDev bare;
    // With neither a connection nor an automaton, both send paths refuse.
    EXPECT_FALSE(bare.SendText(QStringLiteral("Status")));
    EXPECT_FALSE(bare.SendBytes(QByteArray("\x01", 1)));
    Recorder rec;
    auto dev = DeviceWithAutomaton(rec);
    EXPECT_FALSE(dev->SendBuffer("ab", 2)) << "no connection";
}

TEST(TDeviceForm, WindowsFollowTheirDeviceAndItsConnection)
{
    auto first = std::make_unique<TConnTCPfun>(true);
    auto second = std::make_unique<TConnTCPfun>(true);
    TDev dev;
    dev.SetSilent(false);
    dev.SetConnection(first.get());
    // dev takes ownership of the window; a stays usable only until the form is replaced.
    auto* a = new WindowA;
    dev.SetForm(std::unique_ptr<TDeviceFormBase>(a));
    WindowB b; // a second window class listens beside the first
    b.SetDevice(&dev);
    dev.ConnectionStatus(nullptr, stConnecting);
    EXPECT_EQ(a->statuses, 1);
    EXPECT_EQ(b.statuses, 1);

    // After the switch, data from first must reach neither window, so both hold only "new".
    dev.SetConnection(second.get());
    auto deliver = [](TConn* c, const char* text) {
        const QByteArray d(text);
        // Dispatches straight to the connection's data listeners, as if the connection had
        // received the text.
        c->DataReceivedListeners().Dispatch(c, d, int32_t(d.size()), 0.0, 1u);
    };
    deliver(first.get(), "old");
    deliver(second.get(), "new");
    EXPECT_EQ(a->received, QByteArray("new"));
    EXPECT_EQ(b.received, QByteArray("new"));

    // Replacing the window frees the old one, which leaves every list it was in.
    dev.SetForm(std::make_unique<WindowA>());
    dev.ConnectionStatus(nullptr, stConnected);
    deliver(second.get(), "!");
    EXPECT_EQ(b.statuses, 2);
    // The new window sees only the status sent after it was set.
    EXPECT_EQ(static_cast<WindowA*>(dev.Form())->statuses, 1);
    b.SetDevice(nullptr);
    // With b detached, two listeners remain on the second connection.
    EXPECT_EQ(second->DataReceivedListeners().ActiveCount(), 2) << "the device and its current window";
}

TEST(TDevManagerTest, AddRemoveAndClearReportEachItem)
{
    std::vector<std::pair<int, void*>> events;
    int changes = 0;
    TDevManager reg;
    // Each event records its kind with the device pointer, or with the group pointer when there is
    // no device.
    reg.OnItemChange = [&](TDevManager*, TDev* d, int kind, TDeviceGroup* g) { events.emplace_back(kind, d ? static_cast<void*>(d) : g); };
    reg.OnChange = [&](TDevManager*) { ++changes; };
    int defaultStatuses = 0;
    reg.DefaultStatusListener = [&](TDev*, TConnStatus) { ++defaultStatuses; };

    TDeviceGroup* g = reg.AddGroup(std::make_unique<TDeviceGroup>());
    g->ID = 7;
    TDev* d1 = reg.Add(std::make_unique<TDev>());
    TDev* d2 = reg.Add(std::make_unique<TDev>());
    // A device added to the registry takes the registry's silence, not the silent default of a
    // lone TDev.
    EXPECT_FALSE(d1->Silent()) << "takes the registry's silence";
    d1->ConnectionStatus(nullptr, stConnected);
    // The registry's DefaultStatusListener receives the statuses of added devices.
    EXPECT_EQ(defaultStatuses, 1);
    EXPECT_EQ(reg.GroupIndexOfID(7), 0);
    // An index past the end returns nullptr.
    EXPECT_EQ(reg.Devices(2), nullptr);
    reg.Update(d2);
    reg.Remove(d1);
    EXPECT_EQ(reg.IndexOf(d2), 0);
    const int before = changes;
    reg.Clear();
    EXPECT_EQ(changes, before + 1) << "one change for the whole clear";
    // Kinds traced: AddGroup 3, Add 1, Update 2, Remove 0; Clear reports 0 for the remaining
    // device, then 4 for the group.
    EXPECT_EQ(events, (std::vector<std::pair<int, void*>> {{3, g}, {1, d1}, {1, d2}, {2, d2}, {0, d1}, {0, d2}, {4, g}}));
    EXPECT_EQ(reg.Count(), 0);
    EXPECT_EQ(reg.GroupCount(), 0);
}
