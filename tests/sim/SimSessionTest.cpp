/*
 * Drives one simulated receiver over its data port with a SimClient and checks what it sends back.
 * The tests cover the serial reply and the unasked sections after a login, refused logins,
 * measurement and RDS packets, answers to requests, uploads, tuning, band scans, status log lines,
 * resets and hostile input. Each test starts a fleet of one receiver through the fixture and
 * usually logs a client in. It then waits on packet counts by id or on lines the simulator logs,
 * and reads the packets byte by byte. Snap shows the receiver's state from its own side, so a test
 * can check what changed without going through the wire.
 */
#include "SimClient.h"
#include "link/PacketBytes.h"
#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <bit>
#include <cstring>

using namespace simtest;

namespace {

// Float read straight from the wire, little-endian, without the catalogue's parser.
float WireFloat(const QByteArray& p, int off)
{
    uint32_t v = 0;
    // Builds the value from the highest byte down: bytes 00 00 80 3F at off give 0x3F800000, which
    // std::bit_cast turns into 1.0f.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(p[off + i]);
    return std::bit_cast<float>(v);
}

// Big-endian, unlike WireFloat: bytes 0x26 0x7A give 38 * 256 + 122 = 9850, the tuned 98.50 MHz in
// 10 kHz units.
int WireU16(const QByteArray& p, int off) { return uint8_t(p[off]) * 256 + uint8_t(p[off + 1]); }

class SimSession : public ::testing::Test {
protected:
    void Start(const TSimConfig& c)
    {
        // Assigning replaces any holder from an earlier call, as the login-codes loop does each
        // round, so every helper below talks to receiver 0 of the newest fleet.
        holder = std::make_unique<SimFleetHolder>(QList<TSimConfig>{c});
        ASSERT_TRUE(holder->Start());
    }
    uint16_t DataPort() const { return holder->fleet->DataPort(0); }
    TSimSnapshot Snap() const { return holder->fleet->Snapshot(0); }
    bool LogIn(SimClient& client)
    {
        uint8_t code = 0;
        // Counts a login as good only when the reply code is 2, the code a correct password gets
        // in these tests; a wrong one gets 3.
        return client.LogIn(DataPort(), holder->fleet->Config(0).Password, &code) && code == 2;
    }

    std::unique_ptr<SimFleetHolder> holder;
};

TEST_F(SimSession, SerialThenLoginDeliversEverySectionUnasked)
{
    Start(Receiver());
    SimClient client;
    ASSERT_TRUE(client.Connect(DataPort()));
    client.Send(BuildRequest(RequestSerial));
    ASSERT_TRUE(client.WaitCount(SerialReply, 1));
    EXPECT_EQ(client.Last(SerialReply), QByteArray("\x01TEST0001", 9));

    client.Send(TLoginPacket{"secret99"}.Build());
    // Waits on the IFM section, and the checks below expect the other sections to have arrived by
    // then.
    ASSERT_TRUE(client.WaitCount(SectionDataIfm, 1));
    EXPECT_EQ(client.Last(LoginReply), QByteArray("\x02\x02", 2));
    EXPECT_EQ(client.All(SectionData1).front().size(), 1 + 100);
    EXPECT_EQ(client.Count(SectionData3), 1);
    EXPECT_EQ(client.Count(SectionDataSnmp), 1);
    const auto mail = client.All(SectionDataMail);
    ASSERT_EQ(mail.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        // Byte 1 of each mail packet is its index, 0 to 7.
        EXPECT_EQ(uint8_t(mail[size_t(i)][1]), i);
        // Firmware with SNMP carries port and flags after the 17-byte mail password.
        EXPECT_EQ(mail[size_t(i)].size(), 2 + (i == 3 || i == 7 ? 20 : 121));
    }
    // Channels in packets of seven records, the last one starting at channel 49.
    const auto channels = client.All(SectionDataChannels);
    // Eight packets of seven records cover channels 0 to 55; byte 1 carries the first channel, 0,
    // 7, ..., 49, and each 16-byte record follows the two header bytes.
    ASSERT_EQ(channels.size(), 8u);
    for (size_t k = 0; k < channels.size(); ++k) {
        EXPECT_EQ(channels[k].size(), 2 + 7 * 16);
        EXPECT_EQ(uint8_t(channels[k][1]), int(k) * 7);
    }
    // Channel 0 is the tuned frequency, little-endian in 10 kHz units, and active.
    EXPECT_EQ(uint8_t(channels[0][2]) | uint8_t(channels[0][3]) << 8, 9850);
    EXPECT_EQ(uint8_t(channels[0][2 + 15]) & 1, 1);
    // Section 1 holds the data and status ports little-endian and the password at 83.
    const QByteArray general = client.All(SectionData1).front().mid(1);
    // general has the id byte dropped, so offsets here count from the section's first data byte.
    EXPECT_EQ(PacketBytes::U16LE(general, 5), DataPort());
    EXPECT_EQ(PacketBytes::Text(general, 83, 17), "secret99");
    // WaitLine waits for the simulator to log this line, with the configured serial in it.
    EXPECT_TRUE(holder->WaitLine("TEST0001 login accepted"));
}

TEST_F(SimSession, LoginCodesAndNothingBeforeALogin)
{
    // refusal is the configured refusal code: with 0, only the wrong password is refused and the
    // reply is 3; codes 4 to 7 come back as set even with the right password.
    struct Case {
        uint8_t refusal;
        QByteArray password;
        uint8_t expected;
    };
    for (const Case& c : {Case{0, "wrong", 3}, Case{4, "secret99", 4}, Case{5, "secret99", 5}, Case{6, "secret99", 6}, Case{7, "secret99", 7}}) {
        SCOPED_TRACE(c.expected);
        TSimConfig cfg = Receiver();
        cfg.Refusal = c.refusal;
        Start(cfg);
        SimClient client;
        uint8_t code = 0;
        ASSERT_TRUE(client.LogIn(DataPort(), c.password, &code));
        EXPECT_EQ(code, c.expected);
        // After a refused login, a tune and a version request are sent; 400 ms of event loop gives
        // the receiver time to act, yet nothing may come back and the frequency must stay at 98500
        // kHz.
        client.Send(TTunePacket{101100}.Build());
        client.Send(BuildRequest(RequestVersion));
        qmtest::Spin(400);
        EXPECT_EQ(client.Count(Measurement), 0);
        EXPECT_EQ(client.Count(VersionBlock), 0);
        EXPECT_EQ(Snap().FrequencyKHz, 98500);
        EXPECT_FALSE(Snap().LoggedIn);
    }
}

TEST_F(SimSession, MeasurementsFlowAtTheRateWithPlausibleValuesAndWireOrder)
{
    Start(Receiver());
    SimClient client;
    ASSERT_TRUE(LogIn(client));
    // start is taken just after the login reply, so the interval covers the 20 measurements.
    const qint64 start = client.Elapsed();
    ASSERT_TRUE(client.WaitCount(Measurement, 20, 10000));
    // Ten a second: 20 packets take about two seconds, never much less.
    EXPECT_GE(client.Elapsed() - start, 1500);
    const auto all = client.All(Measurement);
    uint32_t lastUptime = 0;
    for (const QByteArray& p : all) {
        ASSERT_EQ(p.size(), 64);
        // Bytes 1 to 4 hold the uptime big-endian; it may repeat between packets but must never go
        // down.
        const uint32_t uptime = PacketBytes::U32BE(p, 1);
        EXPECT_GE(uptime, lastUptime);
        lastUptime = uptime;
        // Offset 57 is the tuned frequency big-endian, 9850 for 98.50 MHz, unlike the
        // little-endian channel records.
        EXPECT_EQ(WireU16(p, 57), 9850);
        EXPECT_EQ(uint8_t(p[59]) & 7, 5); // stereo (bits 0-1 = 1) and RDS
        EXPECT_NEAR(WireFloat(p, 5), 70, 15);        // MPX kHz
        EXPECT_NEAR(WireFloat(p, 9) * 2, 70, 20);    // half the positive peak
        EXPECT_NEAR(WireFloat(p, 25), -10, 6);       // left dB
        EXPECT_NEAR(WireFloat(p, 33), 60, 5);        // RF dBuV
        EXPECT_NEAR(WireFloat(p, 37), 6.8, 0.8);     // pilot
        EXPECT_NEAR(WireFloat(p, 41), 3.5, 0.8);     // RDS
        EXPECT_EQ(WireU16(p, 60) & 5, 5);            // groups 0A and 2A
    }
    EXPECT_GT(lastUptime, 0u);
}

TEST_F(SimSession, RbdsReceiverReportsPercentAndSixtyByteMeasurements)
{
    TSimConfig c = Receiver();
    // RBDS with 60-byte measurements and 2.x firmware: MPX and pilot are expected as the defaults
    // divided by 0.75, so 70 becomes about 93.3 and 6.8 about 9.07.
    c.Rbds = true;
    c.MeasurementBytes = 60;
    c.Firmware = "2.08.5";
    Start(c);
    SimClient client;
    ASSERT_TRUE(LogIn(client));
    ASSERT_TRUE(client.WaitCount(Measurement, 5));
    const QByteArray m = client.Last(Measurement);
    EXPECT_EQ(m.size(), 60);
    EXPECT_NEAR(WireFloat(m, 5), 70 / 0.75, 20);
    EXPECT_NEAR(WireFloat(m, 37), 6.8 / 0.75, 1.2);
    // Bit 0x10 of the first data byte of section 1 marks RBDS.
    EXPECT_EQ(uint8_t(client.All(SectionData1).front()[1]) & 0x10, 0x10);
    // Firmware 2.x: no SNMP section, 17-byte mail passwords, IFM kept from 2.8 on.
    EXPECT_EQ(client.Count(SectionDataSnmp), 0);
    EXPECT_EQ(client.All(SectionDataMail)[3].size(), 2 + 17);
    EXPECT_EQ(client.Count(SectionDataIfm), 1);
}

TEST_F(SimSession, RdsPacketsCarryTheConfiguredContent)
{
    Start(Receiver());
    SimClient client;
    ASSERT_TRUE(LogIn(client));
    // Two radiotexts at least, so that both texts can be checked, plus an AF and a clock-time
    // packet.
    ASSERT_TRUE(qmtest::WaitUntil([&] { return client.Count(RdsAltFreqs) > 0 && client.Count(RdsRadioText) >= 2 && client.Count(RdsClockTime) > 0; }, 10000));
    const auto pi = TRdsPiPtyPacket::Parse(client.Last(RdsPiPty));
    EXPECT_EQ(pi->Pi, 0xD3C2);
    EXPECT_EQ(pi->Pty, 10);
    EXPECT_EQ(client.Last(RdsPsFlags).mid(1, 8), "TESTFM  ");
    QSet<QByteArray> texts;
    for (const QByteArray& rt : client.All(RdsRadioText))
        texts.insert(rt.mid(1, 11) + (rt[65] ? "/B" : "/A"));
    EXPECT_TRUE(texts.contains("Radiotext A/A"));
    EXPECT_TRUE(texts.contains("Radiotext B/B"));
    // Method A: the codes of 101.1 and 104.6 MHz.
    EXPECT_EQ(client.Last(RdsAltFreqs), QByteArray("\x13\x01\x02\x88\xAB", 5));
    const auto ct = TRdsClockTimePacket::Parse(client.Last(RdsClockTime));
    // QDate's Julian day is counted at noon, so subtracting 2400001 gives the Modified Julian
    // Date; the tolerance of one day covers a date change between the packet and this line.
    const int mjdToday = int(QDate::currentDate().toJulianDay() - 2400001);
    EXPECT_NEAR(int(ct->Mjd), mjdToday, 1);
    EXPECT_EQ(ct->TimeWord & 0x3F, 2u); // +1:00 as two half hours
}

TEST_F(SimSession, AltFreqsMethodBPairsShowSameAndRegional)
{
    TSimConfig c = Receiver();
    c.AfMethod = 2;
    Start(c);
    SimClient client;
    ASSERT_TRUE(LogIn(client));
    ASSERT_TRUE(client.WaitCount(RdsAltFreqs, 1));
    // Tuned 98.5 (code 110), then (110, 136) for the same programme and (171, 110) regional.
    EXPECT_EQ(client.Last(RdsAltFreqs), QByteArray("\x13\x02\x05\x6E\x6E\x88\xAB\x6E", 8));
}

TEST_F(SimSession, RequestsAreAnswered)
{
    TSimConfig c = Receiver();
    // Ip is a 32-bit number; the network reply carries it at bytes 1 to 4, most significant byte
    // first.
    c.Ip = 0x0A000005;
    c.TestBits = 0x83;
    c.TestPrimaryCode = 535;
    Start(c);
    SimClient client;
    ASSERT_TRUE(LogIn(client));
    client.Send(BuildRequest(RequestVersion));
    client.Send(BuildRequest(RequestNetwork));
    client.Send(BuildRequest(RequestMac));
    // The test is asked twice: the first status byte is 0 and the second 2, and only one results
    // packet is awaited.
    client.Send(TRequestTestPacket{}.Build());
    client.Send(TRequestTestPacket{}.Build());
    ASSERT_TRUE(client.WaitCount(TestResults, 1, 10000));
    const auto v = TVersionBlockPacket::Parse(client.Last(VersionBlock));
    EXPECT_EQ(v->Firmware, "4.07.1");
    EXPECT_EQ(v->Second, "1.03.0");
    EXPECT_EQ(client.Last(NetworkConfig).mid(1, 4), QByteArray("\x0A\x00\x00\x05", 4));
    EXPECT_EQ(client.Last(MacAddress), QByteArray("\x17\x00\x1B\x2C\x00\x00\x01", 7));
    const auto status = client.All(TestStatus);
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(uint8_t(status[0][1]), 0); // requested
    EXPECT_EQ(uint8_t(status[1][1]), 2); // already requested
    EXPECT_EQ(client.Last(TestResults), QByteArray("\x22\x83\x02\x17\x00\x00", 6));
    // Firmware 4 sends the fan fields after the 68-byte status.
    ASSERT_TRUE(client.WaitCount(DeviceStatus, 1));
    EXPECT_EQ(client.Last(DeviceStatus).size(), 71);
}

TEST_F(SimSession, MaintenanceCommandsChangeTheReceiver)
{
    TSimConfig c = Receiver();
    // A 200 ms status interval brings a device status after the clock change quickly.
    c.StatusIntervalMs = 200;
    Start(c);
    SimClient client;
    ASSERT_TRUE(LogIn(client));
    client.Send(TSetWanAddressPacket{0x5DB8D822}.Build());
    client.Send(BuildRequest(RequestNetwork));
    client.Send(TSetClockPacket{1577880000}.Build()); // 2020-01-01 12:00 UTC
    client.Send(BuildRequest(FormatStorage));
    client.Send(BuildRequest(KeepAlive));
    ASSERT_TRUE(client.WaitCount(NetworkConfig, 1));
    EXPECT_EQ(client.Last(NetworkConfig).mid(18, 4), QByteArray("\x5D\xB8\xD8\x22", 4));
    // Counting first makes the status read below one sent after this point.
    const int before = client.Count(DeviceStatus);
    ASSERT_TRUE(client.WaitCount(DeviceStatus, before + 1));
    const auto status = TDeviceStatusPacket::Parse(client.Last(DeviceStatus));
    EXPECT_EQ(status->Year, 20);
    // Month counts from 0, so January is 0; the hour is 12 UTC plus the one-hour offset.
    EXPECT_EQ(status->Month, 0);
    EXPECT_EQ(status->Day, 1);
    EXPECT_EQ(status->Hour, 13); // the receiver shows local time, +1:00
    const TSimSnapshot s = Snap();
    // The snapshot confirms each command on the receiver's side: the WAN as a number, the clock in
    // UTC seconds, one format and one keep-alive received.
    EXPECT_EQ(s.Wan, 0x5DB8D822u);
    EXPECT_EQ(s.ClockSetUtc, 1577880000);
    EXPECT_EQ(s.Formats, 1);
    EXPECT_EQ(s.Received.value(KeepAlive), 1);
    EXPECT_TRUE(holder->WaitLine("WAN address set to 93.184.216.34"));
}

TEST_F(SimSession, UploadsAreStoredAndReturnedByLaterRequests)
{
    Start(Receiver());
    SimClient client;
    ASSERT_TRUE(LogIn(client));
    ASSERT_TRUE(client.WaitCount(SectionDataIfm, 1));
    QByteArray record(16, '\0');
    record[0] = char(0x9E);
    record[1] = char(0x27); // 10142 = 101.42 MHz
    // A channel record is uploaded with its channel number. The IFM upload takes -1 and a two-byte
    // body, so the three-byte one is refused and the two-byte value stays.
    client.Send(TSectionPacket{SectionUploadChannel, 12, record}.Build());
    client.Send(TSectionPacket{SectionUploadIfm, -1, QByteArray("\x00\x14", 2)}.Build());
    client.Send(TSectionPacket{SectionUploadIfm, -1, QByteArray("\x00\x14\x00", 3)}.Build()); // wrong length
    // Clear drops everything received so far, so the counts below see only the replies to these
    // two requests.
    client.Clear();
    client.Send(BuildRequest(RequestIfm));
    client.Send(BuildRequest(RequestSettings));
    ASSERT_TRUE(qmtest::WaitUntil([&] { return client.Count(SectionDataChannels) == 8 && client.Count(SectionDataIfm) == 1; }));
    EXPECT_EQ(client.Last(SectionDataIfm), QByteArray("\x2A\x00\x14", 3));
    // Channel 12 is the sixth record of the packet starting at 7.
    const QByteArray packet = client.All(SectionDataChannels)[1];
    EXPECT_EQ(uint8_t(packet[1]), 7);
    EXPECT_EQ(packet.mid(2 + 5 * 16, 16), record);
    // The snapshot keys uploaded sections by name, "4.12" for this channel.
    EXPECT_EQ(Snap().Sections.value("4.12"), record);
    EXPECT_TRUE(holder->WaitLine("upload of IFM refused"));
}

TEST_F(SimSession, NewPasswordFromSectionOneTakesEffect)
{
    Start(Receiver());
    SimClient first;
    ASSERT_TRUE(LogIn(first));
    ASSERT_TRUE(first.WaitCount(SectionData1, 1));
    QByteArray general = first.All(SectionData1).front().mid(1);
    // Section 1 goes back whole, with only the 17-byte password field at 83 rewritten.
    PacketBytes::PutText(general, 83, 17, "changed1");
    first.Send(TSectionPacket{SectionUpload1, -1, general}.Build());
    ASSERT_TRUE(qmtest::WaitUntil([&] { return Snap().Password == "changed1"; }));
    first.Close();
    // The next client must wait until the receiver sees the session closed, because a second
    // connection is turned away while one is open.
    ASSERT_TRUE(qmtest::WaitUntil([&] { return !Snap().Connected; }));
    SimClient second;
    uint8_t code = 0;
    ASSERT_TRUE(second.LogIn(DataPort(), "secret99", &code));
    // The old password now gets code 3, the same as any wrong one.
    EXPECT_EQ(code, 3);
    second.Close();
    ASSERT_TRUE(qmtest::WaitUntil([&] { return !Snap().Connected; }));
    SimClient third;
    ASSERT_TRUE(third.LogIn(DataPort(), "changed1", &code));
    EXPECT_EQ(code, 2);
}

TEST_F(SimSession, TuneMovesMeasurementsAndRds)
{
    Start(Receiver());
    SimClient client;
    ASSERT_TRUE(LogIn(client));
    client.Send(TTunePacket{101100}.Build());
    // TTunePacket takes kHz; the measurement shows 10110 once the receiver has moved to 101.1 MHz.
    ASSERT_TRUE(qmtest::WaitUntil([&] { return !client.Last(Measurement).isEmpty() && WireU16(client.Last(Measurement), 57) == 10110; }));
    // Another station of the band: its own PI, its level.
    client.Clear();
    ASSERT_TRUE(client.WaitCount(RdsPiPty, 1));
    EXPECT_NE(TRdsPiPtyPacket::Parse(client.Last(RdsPiPty))->Pi, 0xD3C2);
    EXPECT_NEAR(WireFloat(client.Last(Measurement), 33), 50, 5);
    // Between stations: noise, no stereo, no RDS.
    client.Send(TTunePacket{95000}.Build());
    ASSERT_TRUE(qmtest::WaitUntil([&] { return WireU16(client.Last(Measurement), 57) == 9500; }));
    client.Clear();
    // 1.5 s without a PI packet shows no station there; the last measurement must have a low RF
    // level at offset 33 and no stereo or RDS bits.
    qmtest::Spin(1500);
    EXPECT_EQ(client.Count(RdsPiPty), 0);
    EXPECT_LT(WireFloat(client.Last(Measurement), 33), 20);
    EXPECT_EQ(uint8_t(client.Last(Measurement)[59]) & 7, 0);
    // Out of the band: ignored.
    client.Send(TTunePacket{120000}.Build());
    EXPECT_TRUE(holder->WaitLine("out of band"));
    // The snapshot still shows 95000 kHz, the last valid tune.
    EXPECT_EQ(Snap().FrequencyKHz, 95000);
}

TEST_F(SimSession, BandScanReportsStationsOverTheNoiseFloorThenMeasurementsResume)
{
    TSimConfig c = Receiver();
    // Forty levels per packet every 20 ms keep the sweep short.
    c.ScanLevelsPerPacket = 40;
    c.ScanIntervalMs = 20;
    Start(c);
    SimClient client;
    ASSERT_TRUE(LogIn(client));
    ASSERT_TRUE(client.WaitCount(Measurement, 1));
    // Range given upside down on purpose: the receiver sweeps it upwards.
    client.Send(TStartScanPacket{10, 99000, 98000}.Build());
    ASSERT_TRUE(holder->WaitLine("band scan done"));
    // One more measurement after the scan shows that measurements resume.
    ASSERT_TRUE(client.WaitCount(Measurement, client.Count(Measurement) + 1));
    std::vector<std::pair<int, int>> points;
    qint64 firstScan = -1, lastScan = -1;
    for (const Received& r : client.packets) {
        // Each scan packet: id, count n, the first frequency in three big-endian bytes, then n
        // big-endian levels, so its size is 5 + 2n.
        if (uint8_t(r.payload[0]) != ScanData)
            continue;
        if (firstScan < 0)
            firstScan = r.atMs;
        lastScan = r.atMs;
        const int n = uint8_t(r.payload[1]);
        ASSERT_EQ(r.payload.size(), 5 + 2 * n);
        const int first = uint8_t(r.payload[2]) << 16 | uint8_t(r.payload[3]) << 8 | uint8_t(r.payload[4]);
        for (int k = 0; k < n; ++k)
            points.push_back({first + 10 * k, WireU16(r.payload, 5 + 2 * k)});
    }
    // 98000 to 99000 kHz in 10 kHz steps is 100 steps, so 101 points with both ends.
    ASSERT_EQ(points.size(), 101u);
    EXPECT_EQ(points.front().first, 98000);
    EXPECT_EQ(points.back().first, 99000);
    const auto peak = std::max_element(points.begin(), points.end(), [](auto& a, auto& b) { return a.second < b.second; });
    // The strongest level sits within 20 kHz of the tuned station at 98.5 MHz.
    EXPECT_NEAR(peak->first, 98500, 20);
    EXPECT_NEAR(peak->second, 6000, 150);
    EXPECT_LT(points.front().second, 1500); // 500 kHz off: noise floor
    // No measurement while the sweep runs: one would end the scan on the program's side.
    for (const Received& r : client.packets)
        if (uint8_t(r.payload[0]) == Measurement)
            EXPECT_TRUE(r.atMs < firstScan || r.atMs > lastScan);
}

TEST_F(SimSession, StatusLogLinesFollowTheLineFormat)
{
    TSimConfig c = Receiver();
    c.Mode = 1;
    c.StatusLog = true;
    c.StatusLogSeconds = 1;
    Start(c);
    SimClient client;
    ASSERT_TRUE(LogIn(client));
    ASSERT_TRUE(client.WaitCount(StatusLogLine, 3, 10000));
    // Each line: one of S, A, I, R or T with three digits, a date, two spaces, a time, two spaces,
    // then text.
    const QRegularExpression format(QStringLiteral(R"(^[SAIRT]\d{3} \d\d/\d\d/\d\d  \d\d:\d\d:\d\d  \S.*$)"));
    const auto lines = client.All(StatusLogLine);
    for (const QByteArray& p : lines)
        EXPECT_TRUE(format.match(QString::fromLatin1(p.mid(1))).hasMatch()) << p.mid(1).constData();
    // The third line reports on the alarm of the second, under its event number.
    EXPECT_EQ(lines[1].mid(1, 4), "A002");
    EXPECT_EQ(lines[2].mid(1, 4), "R002");
}

TEST_F(SimSession, ResetDropsTheLinkAndComesBack)
{
    TSimConfig c = Receiver();
    // A one-second reset keeps the wait for the return short.
    c.ResetSeconds = 1;
    Start(c);
    SimClient client;
    ASSERT_TRUE(LogIn(client));
    client.Send(BuildRequest(ResetDevice));
    ASSERT_TRUE(client.WaitClosed());
    SimClient during;
    // While the reset lasts, the port takes no connection within 500 ms.
    EXPECT_FALSE(during.Connect(DataPort(), 500));
    ASSERT_TRUE(holder->WaitLine("back after reset", 10000));
    SimClient after;
    ASSERT_TRUE(LogIn(after));
    ASSERT_TRUE(after.WaitCount(Measurement, 1));
    // Uptime starts again.
    EXPECT_LT(PacketBytes::U32BE(after.Last(Measurement), 1), 300u);
    EXPECT_EQ(Snap().Resets, 1);
}

TEST_F(SimSession, ClientInputNeverHurtsTheReceiver)
{
    Start(Receiver());
    {
        SimClient rude;
        ASSERT_TRUE(rude.Connect(DataPort()));
        rude.Send(QByteArray(1, char(200)));                  // unknown id
        rude.Send(QByteArray("\x03\x26", 2));                 // Tune cut short
        rude.Send(QByteArray("\x02short", 6));                // Login cut short
        QByteArray noise(4000, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919) % 251);
        rude.SendRaw(noise);
        rude.SendRaw(QByteArray("\x30\x02", 2));               // a frame left unfinished
        ASSERT_TRUE(holder->WaitLine("dropped short Tune"));
        EXPECT_TRUE(holder->WaitLine("ignored unknown packet id 200"));
        // A second client is turned away while a session is open.
        SimClient second;
        second.Connect(DataPort());
        // The receiver closes the second connection instead of keeping it.
        EXPECT_TRUE(second.WaitClosed());
        EXPECT_TRUE(holder->WaitLine("refused: a session is open"));
        rude.Close();
    }
    ASSERT_TRUE(qmtest::WaitUntil([&] { return !Snap().Connected; }));
    SimClient fine;
    ASSERT_TRUE(LogIn(fine));
    EXPECT_TRUE(fine.WaitCount(Measurement, 1));
}

TEST_F(SimSession, InjectedPacketReachesTheClient)
{
    Start(Receiver());
    SimClient client;
    ASSERT_TRUE(LogIn(client));
    // Sends a built packet from receiver 0's side of the session; the client must then hold two
    // serial replies.
    holder->fleet->SendRaw(0, TSerialReplyPacket{"TEST0001"}.Build());
    EXPECT_TRUE(client.WaitCount(SerialReply, 2));
}

} // namespace
