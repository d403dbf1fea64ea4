// The maintenance page's texts from the receiver's packets: result codes, running time, the
// status block with its GSM and fan rules, version-dependent parts, short packets, the WAN
// change and the progress of a format or reset.
#include "config/MaintenanceTexts.h"
#include "config/TMaintenanceState.h"
#include "link/Packets.h"
#include <gtest/gtest.h>

namespace {

// Builds a version-block packet whose first field is the given firmware string. The other three
// fields are fixed, so the firmware line in the view reads "<firmware>.0412 - 1.03.0.0107".
QByteArray Version(const char* firmware) { return TVersionBlockPacket{firmware, "0412", "1.03.0", "0107"}.Build(); }

// A status block whose every field maps to a known text. The tests below edit it one field at a
// time.
TDeviceStatusPacket GoodStatus()
{
    TDeviceStatusPacket s;
    s.Year = 24;
    // Month counts from zero, so 0 shows as "Jan" in the device date.
    s.Month = 0;
    s.Day = 5;
    s.Hour = 7;
    s.Minute = 8;
    s.Second = 9;
    // 1024*1024*1024 bytes divided by 1024*1024 gives "1024.00 MB". The 256 MB free then leaves
    // 768.00 MB used.
    s.SpaceTotal = 1024u * 1024 * 1024;
    s.SpaceFree = 256u * 1024 * 1024;
    s.BatteryState = 2;
    s.ChargeCycles = 300;
    s.BatteryVoltage = 12.5f;
    s.Temperature = 41.25f;
    s.GsmState = 12;
    s.GsmSignal = 21;
    // An error rate of 99 shows as "No Measure Available" instead of a number.
    s.GsmBer = 99;
    s.GsmOperator = "SIMTEL";
    s.FtpSession = 1;
    s.FtpClientIp = 0x0A000102;
    s.FtpClientPort = 50123;
    // HasFan makes Build append the fan fields. With it false the packet has the shorter layout,
    // and the page reports the fan as not present.
    s.HasFan = true;
    s.FanSpeed = 2400;
    s.FanFlags = 4;
    return s;
}

// A state after a session got as far as the version block of the given firmware.
TMaintenanceState Logged(const char* firmware = "4.07.1")
{
    // The clock callback fixes the local time, so "Local Time" is always 08:09:10. Both the login
    // reply and the version block after it are needed, because the commands open only once a
    // version block has followed a login.
    TMaintenanceState st(Tr, [] { return QDateTime(QDate(2024, 1, 5), QTime(8, 9, 10)); });
    st.Handle(TLoginReplyPacket{2}.Build());
    st.Handle(Version(firmware));
    return st;
}

} // namespace

// Each code gives a catalogue text. 0 gives nothing, and SMTP and device codes get a heading plus
// fixed lines. A code without an entry falls back to "Error Code n", even 65535.
TEST(MaintenanceTexts, ResponseCodes)
{
    struct Case {
        int Code;
        const char* Text;
    };
    const Case cases[] = {
        {0, ""},
        {535, "SMTP Response Code: 535\r\nSMTP Authentication unsuccessful/Bad username or password"},
        {200, "SMTP Response Code: 200\r\n(nonstandard success response, see rfc876)"},
        {1000, "DEVICE Response Code: 1000\r\nSMTP RESOLVE ERROR\r\nThe SMTP server could not be resolved."},
        {2001, "DEVICE Response Code: 2001\r\nSMTP MISSING TO FIELD\r\n\"Recepient\" field is empty, or not contain \"@\"."},
        {2006, "DEVICE Response Code: 2006\r\nSMTP EMPTY USER FIELD\r\nSMTP \"User Name\" field is empty."},
        {7, "Error Code 7"},
        {65535, "Error Code 65535"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResponseCodeText(c.Code), QString::fromUtf8(c.Text)) << c.Code;
    // The pieces go through the catalogue one by one; the number does not.
    const TTranslator upper = [](const char* e) { return QString::fromUtf8(e).toUpper(); };
    // With a translator that upper-cases, every fixed piece changes but the number 502 is inserted
    // unchanged.
    EXPECT_EQ(ResponseCodeText(502, upper), "SMTP RESPONSE CODE: 502\r\nCOMMAND NOT IMPLEMENTED");
}

TEST(MaintenanceTexts, RunningTimeInWeeksDaysHoursMinutesSeconds)
{
    // The counter is in hundredths of a second: 12345678 / 100 = 123456 s, with the remainder
    // dropped.
    EXPECT_EQ(RelativeTimerText(12345678), "Relative Timer: 123456 s");
    // 123456 s is 0 weeks, 1 day (86400), 10 hours (36000), 17 minutes (1020) and 36 s. It prints
    // as weeks:dd:hh:mm:ss.
    EXPECT_EQ(RunningSinceText(12345678), "Runing Since: 0:01:10:17:36");
    // Three weeks, 59 s and 99 hundredths. The hundredths are cut off rather than rounded, so the
    // seconds stay at 59.
    EXPECT_EQ(RunningSinceText(uint32_t(604800 * 3 + 59) * 100 + 99), "Runing Since: 3:00:00:00:59");
    // The largest counter, 4294967295, is 42949672 s. That is 71 weeks (42940800 s) plus 8872 s,
    // or 2 h 27 min 52 s, so the weeks field grows past one digit.
    EXPECT_EQ(RunningSinceText(0xFFFFFFFFu), "Runing Since: 71:00:02:27:52");
    EXPECT_EQ(MonthName(0), "Jan");
    EXPECT_EQ(MonthName(11), "Dec");
    // An index past December is printed as its number.
    EXPECT_EQ(MonthName(12), "12");
}

TEST(MaintenanceState, CreationTexts)
{
    // A default-constructed state, with no translator or clock, already holds the placeholder
    // texts the page starts with.
    const TMaintenanceState st;
    const TMaintenanceView& v = st.View();
    EXPECT_EQ(v.Mac, "MAC: ?\?-?\?-?\?-?\?-?\?-?\?");
    EXPECT_EQ(v.Firmware, "00.00.00.0000 - 00.00.00.0000");
    EXPECT_EQ(v.TestStatus, "Test Status:");
    EXPECT_EQ(v.Gsm3, "GSM3:");
    EXPECT_EQ(v.Dhcp, "DHCP:");
    EXPECT_EQ(v.RemotePort, "Remote Port:");
    EXPECT_TRUE(v.DeviceDate.isEmpty());
    EXPECT_TRUE(v.SnmpTrap.isEmpty());
    EXPECT_FALSE(v.GsmSignalVisible);
    // Before any login no command is offered and the WAN editor is hidden.
    EXPECT_FALSE(v.TestEnabled || v.FormatEnabled || v.ChangeVisible);
}

TEST(MaintenanceState, StatusBlockTexts)
{
    TMaintenanceState st = Logged();
    // The measurement packet feeds only the relative timer. The status block that follows returns
    // no packets to send.
    st.Handle(TMeasurementPacket{12345678}.Build());
    EXPECT_TRUE(st.Handle(GoodStatus().Build()).isEmpty());
    const TMaintenanceView& v = st.View();
    EXPECT_EQ(v.RelativeTimer, "Relative Timer: 123456 s");
    EXPECT_EQ(v.DeviceDate, "Device Date: 05 Jan 24");
    EXPECT_EQ(v.DeviceTime, "Device Time: 07:08:09");
    // Local Time comes from the injected clock, not from the packet.
    EXPECT_EQ(v.LocalTime, "Local Time: 08:09:10");
    EXPECT_EQ(v.StorageStatus, "Status : Good");
    EXPECT_EQ(v.StorageError, "Error Status : No Errors");
    EXPECT_EQ(v.SpaceTotal, "Space Total: 1024.00 MB");
    EXPECT_EQ(v.SpaceFree, "Space Free: 256.00 MB");
    EXPECT_EQ(v.SpaceUsed, "Space Used: 768.00 MB");
    EXPECT_EQ(v.StorageFull, "Full : No");
    EXPECT_EQ(v.FtpSession, "Active");
    EXPECT_EQ(v.RemoteIp, "Remote IP:10.0.1.2");
    EXPECT_EQ(v.RemotePort, "Remote Port:50123");
    EXPECT_EQ(v.BatteryStatus, "Status : Discharge");
    EXPECT_EQ(v.ChargeCycles, "Charge Cycles: 300");
    EXPECT_EQ(v.Voltage, "Voltage: 12.50 V");
    EXPECT_EQ(v.Temperature, QString::fromUtf8("41.25\u00B0C"));
    EXPECT_EQ(v.GsmStatus, "Status: Active");
    EXPECT_TRUE(v.GsmSignalVisible);
    EXPECT_EQ(v.GsmSignal, 21);
    EXPECT_EQ(v.GsmSignalColour, TGaugeColour::Green);
    // GoodStatus sets GsmBer to 99, which maps to this text instead of a number.
    EXPECT_EQ(v.GsmBer, "BER: No Measure Available");
    EXPECT_EQ(v.GsmOperator, "GSM Operator: SIMTEL");
    EXPECT_EQ(v.FanSpeed, "Speed: 2400 rpm");
    EXPECT_EQ(v.FanStatus, "Status: OK");
    EXPECT_FALSE(v.FanAlarm);

    // Then the FTP client leaves, storage fails, values the page has no words for arrive.
    TDeviceStatusPacket s = GoodStatus();
    s.FtpSession = 0;
    s.StorageState = 1;
    s.StorageError = 17;
    s.StorageFull = 1;
    // 7 has no battery word, so the number is shown followed by "(unknown)".
    s.BatteryState = 7;
    st.Handle(s.Build());
    EXPECT_EQ(v.FtpSession, "Inactive");
    // Without an FTP session the remote IP line falls back to its bare label.
    EXPECT_EQ(v.RemoteIp, "Remote IP:");
    EXPECT_EQ(v.StorageStatus, "Mounted : Fail");
    EXPECT_EQ(v.StorageError, "Error Status : 17");
    EXPECT_EQ(v.StorageFull, "Full : Yes");
    EXPECT_EQ(v.BatteryStatus, "Status : 7 (unknown)");
    // A storage state other than 0 and 1 leaves the line as it was.
    s.StorageState = 5;
    st.Handle(s.Build());
    EXPECT_EQ(v.StorageStatus, "Mounted : Fail");
}

// Each case starts from a fresh logged-in state. The table pins the state bands: 0 is not present,
// 1 to 9 initializing, 10 and 11 registering, and 12 and above active. Only the active state shows
// the gauge, the BER and the operator.
TEST(MaintenanceState, GsmStatesAndGauge)
{
    struct Case {
        uint8_t State, Signal;
        const char* Text;
        bool Gauge;
        int Position;
        TGaugeColour Colour;
    };
    // Signal 10 is red and 11 green, so the colour changes between them. A signal of 99 pins the
    // gauge at its top position, 31, and turns it silver.
    const Case cases[] = {
        {0, 20, "Status: Not Present", false, 0, TGaugeColour::Red},
        {1, 20, "Status: Initializing", false, 0, TGaugeColour::Red},
        {9, 20, "Status: Initializing", false, 0, TGaugeColour::Red},
        {10, 20, "Status: Registering to Network", false, 0, TGaugeColour::Red},
        {11, 20, "Status: Registering to Network", false, 0, TGaugeColour::Red},
        {12, 10, "Status: Active", true, 10, TGaugeColour::Red},
        {200, 11, "Status: Active", true, 11, TGaugeColour::Green},
        {12, 31, "Status: Active", true, 31, TGaugeColour::Green},
        {12, 99, "Status: Active", true, 31, TGaugeColour::Silver},
    };
    for (const Case& c : cases) {
        TMaintenanceState st = Logged();
        TDeviceStatusPacket s = GoodStatus();
        s.GsmState = c.State;
        s.GsmSignal = c.Signal;
        // A BER of 3 has a meaning, so the active modem prints it as a number.
        s.GsmBer = 3;
        st.Handle(s.Build());
        const TMaintenanceView& v = st.View();
        EXPECT_EQ(v.GsmStatus, c.Text) << int(c.State);
        EXPECT_EQ(v.GsmSignalVisible, c.Gauge) << int(c.State);
        if (c.Gauge) {
            EXPECT_EQ(v.GsmSignal, c.Position) << int(c.Signal);
            EXPECT_EQ(v.GsmSignalColour, c.Colour) << int(c.Signal);
            EXPECT_EQ(v.GsmBer, "BER: 3");
        } else {
            // Outside the active state the BER and operator lines are emptied, not left holding
            // earlier values.
            EXPECT_TRUE(v.GsmBer.isEmpty() && v.GsmOperator.isEmpty());
        }
    }
}

// The fan lines need both a firmware that reports the fan and a status block long enough to hold
// the fan fields. "4.07.1" qualifies and "2.09." does not.
TEST(MaintenanceState, FanByFirmwareLengthAndFlags)
{
    struct Case {
        const char* Firmware;
        bool LongPacket;
        uint8_t Flags;
        const char* Speed;
        const char* Status;
        bool Alarm;
    };
    // Flags 4 read OK. Flags 5 read Warning and raise the alarm, and 6 and 7 read Fail with the
    // alarm. Flags 3 touch neither label, so both stay empty from creation.
    const Case cases[] = {
        {"4.07.1", true, 4, "Speed: 2400 rpm", "Status: OK", false},
        {"4.07.1", true, 5, "Speed: 2400 rpm", "Status: Warning", true},
        {"4.07.1", true, 6, "Speed: 2400 rpm", "Status: Fail", true},
        {"4.07.1", true, 7, "Speed: 2400 rpm", "Status: Fail", true},
        {"4.07.1", true, 3, "", "", false},  // not fitted: labels stay as they are
        {"4.07.1", false, 4, "Not Present", "", false},
        {"2.09.", true, 4, "Not Present", "", false},
    };
    for (const Case& c : cases) {
        TMaintenanceState st = Logged(c.Firmware);
        TDeviceStatusPacket s = GoodStatus();
        s.HasFan = c.LongPacket;
        s.FanFlags = c.Flags;
        st.Handle(s.Build());
        EXPECT_EQ(st.View().FanSpeed, c.Speed) << c.Firmware << " " << int(c.Flags);
        EXPECT_EQ(st.View().FanStatus, c.Status) << int(c.Flags);
        EXPECT_EQ(st.View().FanAlarm, c.Alarm) << int(c.Flags);
    }
}

TEST(MaintenanceState, VersionAndNetworkDecideTheWanEditor)
{
    struct Case {
        const char* Firmware;
        bool Editor;
    };
    const Case cases[] = {{"4.07.1", true}, {"4.06.", true}, {"4.05.9", false}, {"2.08.", true},
                          {"2.07.", false}, {"3.09.", false}, {"5.00.", false}, {"x.y.", false}};
    const QByteArray network = TNetworkConfigPacket{0xC0A80164, 0xFFFFFF00, 0xC0A80101, 0x08080808, 1, 0x51020304}.Build();
    for (const Case& c : cases) {
        TMaintenanceState st = Logged(c.Firmware);
        EXPECT_TRUE(st.View().TestEnabled && st.View().FormatEnabled);
        EXPECT_EQ(st.View().ChangeVisible, c.Editor) << c.Firmware;
        const QList<QByteArray> answer = st.Handle(network);
        const TMaintenanceView& v = st.View();
        EXPECT_EQ(v.Ip, "IP: 192.168.1.100");
        EXPECT_EQ(v.Mask, "Mask: 255.255.255.0");
        EXPECT_EQ(v.Gateway, "Gateway: 192.168.1.1");
        EXPECT_EQ(v.Dns, "DNS: 8.8.8.8");
        EXPECT_EQ(v.Dhcp, "DHCP: Enabled");
        // LastWan keeps the raw address in both cases, even when the WAN line does not show it.
        EXPECT_EQ(st.LastWan(), 0x51020304u);
        // With the editor shown, the WAN line stays a bare label and the network block triggers a
        // MAC request. Without the editor the address is printed and nothing is sent.
        if (c.Editor) {
            EXPECT_EQ(v.Wan, "WAN:") << c.Firmware;
            EXPECT_EQ(answer, QList<QByteArray>{QByteArray(1, char(RequestMac))});
        } else {
            EXPECT_EQ(v.Wan, "WAN: 81.2.3.4") << c.Firmware;
            EXPECT_TRUE(answer.isEmpty());
        }
    }
    TMaintenanceState st = Logged();
    // A second version block in the same session only refreshes the firmware line. Each half joins
    // its two fields with a dot.
    st.Handle(Version("4.07.1"));
    EXPECT_EQ(st.View().Firmware, "4.07.1.0412 - 1.03.0.0107");
    st.Handle(TMacAddressPacket{{0, 0x1B, 0x2C, 0xAB, 4, 0xFF}}.Build());
    // Each MAC byte is printed as two lower-case hex digits, joined by hyphens.
    EXPECT_EQ(st.View().Mac, "MAC: 00-1b-2c-ab-04-ff");
    // A new login closes the commands until the next version block.
    st.Handle(TLoginReplyPacket{2}.Build());
    EXPECT_FALSE(st.View().TestEnabled || st.View().FormatEnabled || st.View().ChangeVisible || st.View().ChangeEnabled);
    EXPECT_TRUE(st.FirmwareVersion().isEmpty());
    // A different login reply still leaves the commands closed, because no version block has
    // followed it.
    st.Handle(TLoginReplyPacket{3}.Build());
    EXPECT_FALSE(st.View().TestEnabled);
}

TEST(MaintenanceState, NotificationTestLinesAndCodes)
{
    TMaintenanceState st = Logged();
    // Requesting a test sends the two bytes 0x20 0x03 and resets the test lines to bare labels.
    EXPECT_EQ(st.RequestTest(), QByteArray("\x20\x03", 2));
    EXPECT_EQ(st.View().TestStatus, "Status:");
    EXPECT_EQ(st.View().BufferCapacity, "Queue Free Space:");
    EXPECT_EQ(st.View().BufferStatus, "Queue:");
    EXPECT_EQ(st.View().SnmpTrap, "SNMP Trap:");
    // The first byte picks the test state, the second is printed as the buffer capacity, and the
    // third picks the buffer state. Values with no word get "(unknown)".
    st.Handle(TTestStatusPacket{0, 8, 1}.Build());
    EXPECT_EQ(st.View().TestStatus, "Test Status: Requested");
    EXPECT_EQ(st.View().BufferCapacity, "Buffer Capacity: 8");
    EXPECT_EQ(st.View().BufferStatus, "Buffer Status: Not Empty");
    st.Handle(TTestStatusPacket{9, 0, 3}.Build());
    EXPECT_EQ(st.View().TestStatus, "Test Status: 9 (unknown)");
    EXPECT_EQ(st.View().BufferStatus, "Buffer Status: 3 (unknown)");

    // The flag byte 0x9E fails only the primary email. Its code 535 lights the primary icon, while
    // the secondary code 0 leaves its icon off.
    st.Handle(TTestResultsPacket{0x9E, 535, 0}.Build());
    const TMaintenanceView& v = st.View();
    EXPECT_EQ(v.PrimaryEmail, "Primary Email: Fail");
    EXPECT_EQ(v.SecondaryEmail, "Secondary Email: OK");
    EXPECT_EQ(v.Gsm1, "GSM1: OK");
    EXPECT_EQ(v.Gsm2, "GSM2: OK");
    EXPECT_EQ(v.Gsm3, "GSM3: OK");
    EXPECT_EQ(v.SnmpTrap, "SNMP Trap: OK");
    EXPECT_TRUE(v.PrimaryIcon);
    EXPECT_FALSE(v.SecondaryIcon);
    // CodeText(true) gives the primary code's text and CodeText(false) the secondary's. A zero
    // code gives an empty text.
    EXPECT_EQ(st.CodeText(true), ResponseCodeText(535));
    EXPECT_TRUE(st.CodeText(false).isEmpty());
    // A serial reply hides the icons; the stored texts stay for the balloon.
    st.Handle(TSerialReplyPacket{"SIM00001"}.Build());
    EXPECT_FALSE(v.PrimaryIcon || v.SecondaryIcon);
    // A new test request clears the stored code texts as well.
    st.RequestTest();
    EXPECT_TRUE(st.CodeText(true).isEmpty());

    // Older firmware: no SNMP line; below minor 4 no result codes.
    TMaintenanceState old = Logged("2.03.");
    old.Handle(TTestResultsPacket{0x00, 1000, 7}.Build());
    EXPECT_EQ(old.View().SnmpTrap, "");
    EXPECT_EQ(old.View().Gsm3, "GSM3: Fail");
    EXPECT_FALSE(old.View().PrimaryIcon || old.View().SecondaryIcon);
    // "2.08." shows both icons for non-zero codes. Code 7 has no catalogue entry, so it falls back
    // to "Error Code 7".
    TMaintenanceState v28 = Logged("2.08.");
    v28.Handle(TTestResultsPacket{0x00, 1000, 7}.Build());
    EXPECT_TRUE(v28.View().PrimaryIcon && v28.View().SecondaryIcon);
    EXPECT_EQ(v28.CodeText(false), "Error Code 7");
}

// Every prefix of each complete packet, from one byte up to one short of its full length, must be
// ignored. Each one gives no reply, changes no view line and stores no status or network block.
TEST(MaintenanceState, PacketsShorterThanTheirLayoutChangeNothing)
{
    TDeviceStatusPacket s = GoodStatus();
    s.HasFan = false;
    // The status block is built without fan fields, so its full length is the short layout. The
    // measurement packet is cut to 60 bytes, so its prefixes stop at 59.
    const QByteArray whole[] = {
        s.Build(),
        TMacAddressPacket{{1, 2, 3, 4, 5, 6}}.Build(),
        TTestStatusPacket{1, 8, 2}.Build(),
        TTestResultsPacket{0, 535, 535}.Build(),
        TNetworkConfigPacket{1, 2, 3, 4, 1, 0x51020304}.Build(),
        Version("4.07.1"),
        TMeasurementPacket{12345678}.Build().left(60),
        TSerialReplyPacket{"SIM00001"}.Build(),
        TLoginReplyPacket{2}.Build(),
    };
    for (const QByteArray& p : whole) {
        TMaintenanceState st = Logged("4.07.1");
        // Test results are loaded first, so the email line and the icons hold non-default values
        // that a stray short packet could overwrite.
        st.Handle(TTestResultsPacket{0, 535, 535}.Build());
        const TMaintenanceView before = st.View();
        for (int n = 1; n < p.size(); ++n)
            EXPECT_TRUE(st.Handle(p.left(n)).isEmpty());
        const TMaintenanceView& after = st.View();
        EXPECT_EQ(after.DeviceDate, before.DeviceDate) << int(uint8_t(p[0]));
        EXPECT_EQ(after.Mac, before.Mac);
        EXPECT_EQ(after.TestStatus, before.TestStatus);
        EXPECT_EQ(after.PrimaryEmail, before.PrimaryEmail);
        EXPECT_EQ(after.Ip, before.Ip);
        EXPECT_EQ(after.Firmware, before.Firmware);
        EXPECT_EQ(after.RelativeTimer, before.RelativeTimer);
        EXPECT_EQ(after.PrimaryIcon, before.PrimaryIcon) << int(uint8_t(p[0]));
        EXPECT_EQ(after.TestEnabled, before.TestEnabled) << int(uint8_t(p[0]));
        EXPECT_FALSE(st.Status().has_value());
        EXPECT_FALSE(st.Network().has_value());
    }
    // Fan fields cut off: the rest of the block is read, the fan counts as absent.
    TMaintenanceState st = Logged();
    // A 70-byte block holds the date and time fields but not all the fan fields.
    st.Handle(GoodStatus().Build().left(70));
    EXPECT_EQ(st.View().FanSpeed, "Not Present");
    EXPECT_EQ(st.View().DeviceTime, "Device Time: 07:08:09");
}

TEST(MaintenanceState, WanChangeTakesOnlyUnicastAddresses)
{
    const TMaintenanceState st = Logged();
    const uint32_t refused[] = {0x00000000, 0x00FFFFFF, 0x7F000001, 0xA9FE0101, 0xE0000001, 0xEFFFFFFF, 0xF0000001, 0xFFFFFFFF};
    for (uint32_t a : refused)
        EXPECT_TRUE(st.ChangeWan(a).isEmpty()) << std::hex << a;
    const QList<QByteArray> sent = st.ChangeWan(0x51020304);
    ASSERT_EQ(sent.size(), 2);
    // The change block is 23 bytes: the command byte, zeros, and the new address in the last four
    // bytes, most significant first. So 0x51020304 lands as 81, 2, 3, 4.
    QByteArray block(23, '\0');
    block[0] = char(SetWanAddress);
    block[19] = 81;
    block[20] = 2;
    block[21] = 3;
    block[22] = 4;
    EXPECT_EQ(sent[0], block);
    // A network request follows, so the receiver reports the address it now holds.
    EXPECT_EQ(sent[1], QByteArray(1, char(RequestNetwork)));
    for (uint32_t a : {0x01000001u, 0x0A000001u, 0xC0A80101u, 0xDFFFFFFEu, 0xA9FF0001u})
        EXPECT_EQ(st.ChangeWan(a).size(), 2) << std::hex << a;
}

// The job is tracked through the status blocks that arrive, not through any reply to the command.
TEST(MaintenanceState, FormatAndResetFollowTheReceiver)
{
    TMaintenanceState st = Logged();
    TDeviceStatusPacket s = GoodStatus();
    st.Handle(s.Build());
    EXPECT_EQ(st.Format(), QByteArray(1, char(FormatStorage)));
    EXPECT_EQ(st.View().Job, "Storage format requested.");
    s.StorageState = 1;
    s.SpaceFree = 0;
    // Mounted state 1 with no free space reads as a format in progress.
    st.Handle(s.Build());
    EXPECT_EQ(st.View().Job, "Formatting the storage card...");
    s.StorageState = 0;
    s.SpaceFree = s.SpaceTotal;
    // Back in state 0 with free space equal to the total, the job ends and is cleared.
    st.Handle(s.Build());
    EXPECT_EQ(st.View().Job, "Storage card formatted.");
    EXPECT_EQ(st.Job(), TMaintenanceJob::None);
    // With no job running, a disconnect has no job text to set and returns false.
    EXPECT_FALSE(st.LinkStatus(stDisconnected));

    // A quick format shows up only as the free space growing.
    s.SpaceFree = 1000;
    st.Handle(s.Build());
    st.Format();
    // The same block as before the command does not end the job. Only the free space rising from
    // 1000 to 2000 does.
    st.Handle(s.Build());
    EXPECT_EQ(st.Job(), TMaintenanceJob::Format);
    s.SpaceFree = 2000;
    st.Handle(s.Build());
    EXPECT_EQ(st.Job(), TMaintenanceJob::None);

    // The link drops in the middle of either.
    st.Format();
    // A connect is not a drop and returns false. The device-side disconnect ends the format and
    // sets a text asking the user to connect again.
    EXPECT_FALSE(st.LinkStatus(stConnected));
    EXPECT_TRUE(st.LinkStatus(stDisconnectedFromDevice));
    EXPECT_EQ(st.View().Job, "The link dropped during the storage format. Connect again to check the storage card.");
    // Once the job has ended, a second disconnect reports nothing.
    EXPECT_FALSE(st.LinkStatus(stDisconnected));
    EXPECT_EQ(st.Reset(), QByteArray(1, char(ResetDevice)));
    // For a reset a plain disconnect is the expected end, so it returns true and sets the
    // resetting text.
    EXPECT_TRUE(st.LinkStatus(stDisconnected));
    EXPECT_EQ(st.View().Job, "The device is resetting and has closed the link. Connect again in a few moments.");
    // The next session starts clean.
    st.Handle(TLoginReplyPacket{2}.Build());
    EXPECT_TRUE(st.View().Job.isEmpty());
}
