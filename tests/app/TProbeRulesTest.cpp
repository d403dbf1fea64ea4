/*
 * Checks the decision rules behind probing and the command bar without any sockets. JudgeProbe
 * classifies one status-port reply against an expected serial and data port. PlanConnectGroup and
 * PickConnectable choose a device of a group from probe results and write the reasons for rejected
 * devices into a memo. CommandState derives enabled commands and switching captions from the
 * selection and the map, and MarkerColor maps a connection status to a colour value. Replies are
 * built by hand in the byte layout these tests use.
 */
#include "app/TCommandRules.h"
#include "app/TProbeRules.h"
#include "link/TStatusPortScanner.h"
#include "registry/TDev.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceGroup.h"
#include <gtest/gtest.h>

namespace {
// Builds a 13-byte reply: byte 0 is the mode, bytes 1-2 the data port high byte first, and the
// serial is copied from byte 5; e.g. port 1050 = 0x041A gives bytes 0x04, 0x1A. left(13) cuts a
// serial longer than 8 characters.
QByteArray Reply(uint8_t mode, uint16_t dataPort, const QByteArray& serial)
{
    QByteArray r(13, '\0');
    r[0] = char(mode);
    r[1] = char(dataPort >> 8);
    r[2] = char(dataPort & 0xFF);
    r.replace(5, serial.size(), serial);
    return r.left(13);
}

// A node that connected and carries the given reply, as a finished scan would hand it over.
TTCPNode Answered(int id, const QByteArray& reply)
{
    TTCPNode n;
    n.NodeID = id;
    n.Result = stConnected;
    n.Reply = reply;
    return n;
}
} // namespace

TEST(ProbeRules, JudgesSerialThenDataPort)
{
    // Serials compare without regard to case, and a different serial with the right port is a
    // serial mismatch.
    EXPECT_EQ(JudgeProbe(Answered(0, Reply(0, 1050, "abcd1234")), QStringLiteral("ABCD1234"), 1050).Outcome, poAccepted);
    EXPECT_EQ(JudgeProbe(Answered(0, Reply(0, 1050, "XXXX1234")), QStringLiteral("ABCD1234"), 1050).Outcome, poSerialMismatch);
    // The serial matches but 1060 differs from the expected 1050; the verdict carries the port the
    // receiver reported, which the edit dialog can then take over.
    const TProbeVerdict port = JudgeProbe(Answered(0, Reply(1, 1060, "ABCD1234")), QStringLiteral("abcd1234"), 1050);
    EXPECT_EQ(port.Outcome, poDataPortMismatch);
    EXPECT_EQ(port.ReportedDataPort, 1060);
    // A serial that ends at a zero byte compares by its characters.
    EXPECT_EQ(JudgeProbe(Answered(0, Reply(0, 1050, "AB12")), QStringLiteral("AB12"), 1050).Outcome, poAccepted);
}

TEST(ProbeRules, ShortOrMissingReplyCountsAsNoAnswer)
{
    // A node that timed out, with no reply, is inaccessible.
    TTCPNode none;
    none.Result = stConnectTimeout;
    EXPECT_EQ(JudgeProbe(none, QStringLiteral("ABCD1234"), 1050).Outcome, poInaccessible);
    // Twelve bytes cannot hold the serial's last character: judged without reading past the end.
    const QByteArray full = Reply(0, 1050, "ABCD1234");
    // Prefixes of 0, 1, 3 and 12 bytes are all too short: NodeAnswered rejects them, and
    // JudgeProbe calls them inaccessible.
    for (int n : {0, 1, 3, 12}) {
        EXPECT_FALSE(NodeAnswered(Answered(0, full.left(n)))) << n;
        EXPECT_EQ(JudgeProbe(Answered(0, full.left(n)), QStringLiteral("ABCD1234"), 1050).Outcome, poInaccessible) << n;
    }
    // A longer reply is fine; the rest is ignored.
    EXPECT_EQ(JudgeProbe(Answered(0, full + "extra"), QStringLiteral("ABCD1234"), 1050).Outcome, poAccepted);
}

TEST(ProbeRules, ConnectGroupPicksFirstFreeMatchingDevice)
{
    TDevManager registry;
    auto group = std::make_unique<TDeviceGroup>();
    group->ID = 7;
    TDeviceGroup* g = registry.AddGroup(std::move(group));
    // Adds a device with the given ID, alias, serial and group; device 4 is in group 8, so it is
    // not a candidate for group 7.
    auto add = [&](int id, const char* alias, const char* serial, int groupId) {
        auto d = std::make_unique<TDev>();
        d->ID = id;
        auto c = std::make_unique<TDeviceConfig>();
        c->SetAlias(QLatin1String(alias));
        c->SetSerial(QLatin1String(serial));
        c->SetGroupID(groupId);
        d->SetConfig(std::move(c));
        return registry.Add(std::move(d));
    };
    add(1, "Busy one", "SER00001", 7);
    add(2, "Wrong one", "SER00002", 7);
    TDev* good = add(3, "Good one", "SER00003", 7);
    add(4, "Elsewhere", "SER00004", 8);

    // Nothing is connected yet, so the plan lists the three group-7 devices as candidates.
    const TConnectGroupPlan plan = PlanConnectGroup(registry, g);
    EXPECT_EQ(plan.AlreadyConnected, nullptr);
    EXPECT_EQ(plan.Candidates.size(), 3u);

    QStringList memo;
    // Results in candidate order: the first is busy by its mode, the second answers with a
    // different serial, the third matches in lower case and its mode is free.
    const std::vector<TTCPNode> nodes = {
        Answered(1, Reply(2, 1050, "SER00001")), // "Monitor Mode": busy
        Answered(2, Reply(0, 1050, "OTHER002")), // answered by another receiver
        Answered(3, Reply(1, 1050, "ser00003")), // Logger mode is free
    };
    // The first acceptable device is returned, and each rejected one before it adds one memo line,
    // in order, named by its alias.
    EXPECT_EQ(PickConnectable(registry, nodes, memo), good);
    ASSERT_EQ(memo.size(), 2);
    EXPECT_EQ(memo[0], QStringLiteral("Busy one - Busy! [Monitor Mode]"));
    EXPECT_EQ(memo[1], QStringLiteral("Wrong one - Serial Mismatch!"));
    memo.clear();
    // With only the two rejected results, no device is picked.
    EXPECT_EQ(PickConnectable(registry, {nodes[0], nodes[1]}, memo), nullptr);
}

TEST(CommandRules, EnabledBySelectionAndMap)
{
    // Each case lists the commands that must be on and off for one selection, with no picture
    // loaded.
    struct Case {
        const char* name;
        TSelectionInfo sel;
        std::vector<TCommand> on, off;
    } cases[] = {
        {"nothing", {}, {acNewGroup, acNewDevice, acLogManagerView, acDownloadAll, acNewMap, acClearMap, acSettings, acAbout, acHelp, acExit},
         {acEditGroup, acRemoveGroup, acGroupConnect, acDownloadGroup, acEditDevice, acRemoveDevice, acViewDevice, acLockDevice, acConnectDevice, acLocateDevice, acDownloadDevice, acMoveUpGroup, acMoveUpDevice}},
        {"first group", {0, false, true}, {acEditGroup, acRemoveGroup, acGroupConnect, acDownloadGroup, acMoveDownGroup},
         {acMoveUpGroup, acEditDevice, acMoveDownDevice, acLockDevice}},
        {"middle device", {1, true, true}, {acEditGroup, acGroupConnect, acEditDevice, acRemoveDevice, acMoveUpDevice, acMoveDownDevice, acViewDevice, acLocateDevice},
         {acRemoveGroup, acMoveUpGroup, acMoveDownGroup}},
        {"last device", {1, true, false}, {acMoveUpDevice}, {acMoveDownDevice}},
    };
    for (const Case& c : cases) {
        // An empty TMapInfo means no picture is loaded.
        const TCommandState st = CommandState(c.sel, TMapInfo{});
        for (TCommand on : c.on)
            EXPECT_TRUE(st.Enabled[on]) << c.name << " " << CommandSpec(on).Name;
        for (TCommand off : c.off)
            EXPECT_FALSE(st.Enabled[off]) << c.name << " " << CommandSpec(off).Name;
        // Without a picture no map command but New and Clear is offered.
        for (TCommand off : {acZoomInMap, acMap100, acZoomOutMap, acColorMap})
            EXPECT_FALSE(st.Enabled[off]) << c.name;
    }
}

TEST(CommandRules, MapZoomLimitsAndSwitchingCaptions)
{
    TMapInfo map;
    map.PictureLoaded = true;
    map.Zoom = 300;
    // At zoom 300 zoom-in is off and zoom-out on; at 20 it is the reverse, so the two values sit
    // at the zoom limits.
    TCommandState st = CommandState({}, map);
    EXPECT_FALSE(st.Enabled[acZoomInMap]);
    EXPECT_TRUE(st.Enabled[acZoomOutMap]);
    // The colour command's caption names the mode not in use: a colour map offers Grayscale Map,
    // and a grayscale one offers Color Map.
    EXPECT_STREQ(st.Color.Caption, "Grayscale Map");
    map.Zoom = 20;
    map.Grayscale = true;
    st = CommandState({}, map);
    EXPECT_TRUE(st.Enabled[acZoomInMap]);
    EXPECT_FALSE(st.Enabled[acZoomOutMap]);
    EXPECT_STREQ(st.Color.Caption, "Color Map");
    EXPECT_EQ(st.Color.Image, 19);

    // A selected device that is locked and connected turns the lock and connect captions to their
    // undo forms, and clearing both flags turns them back.
    TSelectionInfo dev{1, false, false, true, true};
    st = CommandState(dev, TMapInfo{});
    EXPECT_STREQ(st.Lock.Caption, "Unlock Device Position");
    EXPECT_EQ(st.Lock.Image, 8);
    EXPECT_STREQ(st.Connect.Caption, "Disconnect Device");
    EXPECT_EQ(st.Connect.Image, 11);
    dev.DeviceLocked = dev.DeviceConnected = false;
    st = CommandState(dev, TMapInfo{});
    EXPECT_STREQ(st.Lock.Caption, "Lock Device Position");
    EXPECT_STREQ(st.Connect.Caption, "Connect Device");
}

TEST(CommandRules, MarkerColours)
{
    // Connected has a colour of its own; the other statuses split into the two groups called red
    // and aqua here, each sharing one value.
    EXPECT_EQ(MarkerColor(stConnected), 0x0000FF00u);
    for (TConnStatus red : {stDisconnected, stSocketError, stConnectTimeout, stConnectionRefused, stDisconnectedFromDevice, stUnableToConnect})
        EXPECT_EQ(MarkerColor(red), 0x000000FFu) << int(red);
    for (TConnStatus aqua : {stIdle, stConnecting, stNotConnected, stInvalidConnectionParams})
        EXPECT_EQ(MarkerColor(aqua), 0x00FFFF00u) << int(aqua);
}
