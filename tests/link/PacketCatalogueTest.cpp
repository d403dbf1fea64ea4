/*
 * Checks the link packet catalogue against a hand-written table and pins the exact byte layout of
 * the packet builders and parsers. The first test matches PacketTable and FindPacket to kCatalogue
 * by (direction, id) pair. Cases() pairs each builder's output with a parser predicate, so one
 * loop can try three inputs: the full packet, a copy cut by one byte and a copy with a foreign id.
 * Later tests build packets from field values, compare them with Bytes(...) strings byte for byte,
 * and parse them back.
 */
#include "link/Packets.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <set>

namespace {

// Builds a byte string from its arguments in order, keeping only the low 8 bits of each through
// the uint8_t cast, so Bytes(3, 0x26, 0x7A) gives three bytes and a value such as 256 would become
// 0.
template <class... T>
QByteArray Bytes(T... b)
{
    QByteArray out;
    (out.append(char(uint8_t(b))), ...);
    return out;
}

// The catalogue as the receiver documentation lists it: direction, id, name, length.
struct Row {
    TPacketDir dir;
    int id;
    const char* name;
    int length;
};
// Ids are unique only within a direction: 2 is Login towards the device and LoginReply from it,
// and several ids share the name SectionUpload or SectionData. Lengths count the id byte, so
// Login's 21 is the id plus the 20 password bytes checked further down.
const Row kCatalogue[] = {
    {TPacketDir::ToDevice, 2, "Login", 21},          {TPacketDir::ToDevice, 3, "Tune", 3},
    {TPacketDir::ToDevice, 5, "RequestSettings", 1}, {TPacketDir::ToDevice, 9, "StartScan", 7},
    {TPacketDir::ToDevice, 12, "RequestSerial", 1},  {TPacketDir::ToDevice, 20, "SectionUpload", 18},
    {TPacketDir::ToDevice, 21, "KeepAlive", 1},      {TPacketDir::ToDevice, 23, "RequestMac", 1},
    {TPacketDir::ToDevice, 25, "ResetDevice", 1},    {TPacketDir::ToDevice, 31, "RequestVersion", 1},
    {TPacketDir::ToDevice, 32, "RequestTest", 2},    {TPacketDir::ToDevice, 35, "SetClock", 5},
    {TPacketDir::ToDevice, 36, "RequestNetwork", 1}, {TPacketDir::ToDevice, 40, "FormatStorage", 1},
    {TPacketDir::ToDevice, 41, "SetWanAddress", 23}, {TPacketDir::ToDevice, 42, "RequestIfm", 1},
    {TPacketDir::ToDevice, 6, "SectionUpload", 1},   {TPacketDir::ToDevice, 7, "SectionUpload", 2},
    {TPacketDir::ToDevice, 8, "SectionUpload", 1},   {TPacketDir::ToDevice, 37, "SectionUpload", 1},
    {TPacketDir::ToDevice, 43, "SectionUpload", 1},
    {TPacketDir::FromDevice, 1, "SerialReply", 9},   {TPacketDir::FromDevice, 2, "LoginReply", 2},
    {TPacketDir::FromDevice, 6, "SectionData", 1},   {TPacketDir::FromDevice, 7, "SectionData", 2},
    {TPacketDir::FromDevice, 8, "SectionData", 1},   {TPacketDir::FromDevice, 10, "ScanData", 5},
    {TPacketDir::FromDevice, 14, "Measurement", 60}, {TPacketDir::FromDevice, 15, "RdsPiPty", 4},
    {TPacketDir::FromDevice, 16, "RdsPsFlags", 10},  {TPacketDir::FromDevice, 17, "RdsRadioText", 66},
    {TPacketDir::FromDevice, 18, "RdsClockTime", 6}, {TPacketDir::FromDevice, 19, "RdsAltFreqs", 3},
    {TPacketDir::FromDevice, 20, "SectionData", 114}, {TPacketDir::FromDevice, 22, "DeviceStatus", 68},
    {TPacketDir::FromDevice, 23, "MacAddress", 7},   {TPacketDir::FromDevice, 31, "VersionBlock", 63},
    {TPacketDir::FromDevice, 33, "TestStatus", 4},   {TPacketDir::FromDevice, 34, "TestResults", 6},
    {TPacketDir::FromDevice, 36, "NetworkConfig", 22}, {TPacketDir::FromDevice, 37, "SectionData", 1},
    {TPacketDir::FromDevice, 42, "SectionData", 1},  {TPacketDir::FromDevice, 97, "StatusLogLine", 1},
};

TEST(PacketCatalogue, TableListsEveryPacketOnceWithItsLength)
{
    // Equal sizes, no duplicate pair in the table and every listed row being found together mean
    // the table holds exactly the listed pairs, since kCatalogue itself repeats no (direction, id)
    // pair.
    EXPECT_EQ(PacketTable().size(), std::size(kCatalogue));
    std::set<std::pair<int, int>> seen;
    for (const TPacketSpec& s : PacketTable()) {
        EXPECT_TRUE(seen.insert({int(s.Dir), int(s.Id)}).second) << "duplicate id " << int(s.Id);
        // MinLength is the shortest length a parser must accept. It lies between 1, the id byte
        // alone, and the full Length, and the cut-by-one test below relies on it.
        EXPECT_LE(s.MinLength, s.Length);
        EXPECT_GE(s.MinLength, 1);
    }
    for (const Row& r : kCatalogue) {
        const TPacketSpec* s = FindPacket(r.dir, uint8_t(r.id));
        ASSERT_NE(s, nullptr) << r.id;
        EXPECT_STREQ(s->Name, r.name) << r.id;
        EXPECT_EQ(s->Length, r.length) << r.id;
    }
    // Ids must not fall back to the other direction: 14 exists only from the device. An unknown id
    // gets a generated name instead of null.
    EXPECT_EQ(FindPacket(TPacketDir::FromDevice, 99), nullptr);
    EXPECT_EQ(FindPacket(TPacketDir::ToDevice, 14), nullptr);
    EXPECT_EQ(PacketName(TPacketDir::FromDevice, 200), "id 200");
}

// Every builder produces its catalogue length, and every parser refuses the same bytes cut by
// one (fixed layouts) without reading past the end.
struct Case {
    const char* what;
    QByteArray built;
    std::function<bool(const QByteArray&)> parses;
};

// One case per builder variant. m64 and fan switch on the optional tails (group words, fan fields)
// so the longer forms are built too, and their predicates also check that the tail was read back.
std::vector<Case> Cases()
{
    TMeasurementPacket m64;
    m64.HasGroups = true;
    TDeviceStatusPacket fan;
    fan.HasFan = true;
    return {
        {"Login", TLoginPacket{"pw"}.Build(), [](auto& p) { return TLoginPacket::Parse(p).has_value(); }},
        {"Tune", TTunePacket{98500}.Build(), [](auto& p) { return TTunePacket::Parse(p).has_value(); }},
        {"StartScan", TStartScanPacket{}.Build(), [](auto& p) { return TStartScanPacket::Parse(p).has_value(); }},
        {"RequestTest", TRequestTestPacket{}.Build(), [](auto& p) { return TRequestTestPacket::Parse(p).has_value(); }},
        {"SetClock", TSetClockPacket{1}.Build(), [](auto& p) { return TSetClockPacket::Parse(p).has_value(); }},
        {"SetWanAddress", TSetWanAddressPacket{1}.Build(), [](auto& p) { return TSetWanAddressPacket::Parse(p).has_value(); }},
        {"SectionUpload channel", TSectionPacket{SectionUploadChannel, 3, QByteArray(16, 'x')}.Build(),
         [](auto& p) { return TSectionPacket::Parse(TPacketDir::ToDevice, p).has_value(); }},
        {"SectionUpload mail", TSectionPacket{SectionUploadMail, 2, {}}.Build(),
         [](auto& p) { return TSectionPacket::Parse(TPacketDir::ToDevice, p).has_value(); }},
        {"SerialReply", TSerialReplyPacket{"ABC"}.Build(), [](auto& p) { return TSerialReplyPacket::Parse(p).has_value(); }},
        {"LoginReply", TLoginReplyPacket{3}.Build(), [](auto& p) { return TLoginReplyPacket::Parse(p).has_value(); }},
        {"Measurement", TMeasurementPacket{}.Build(), [](auto& p) { return TMeasurementPacket::Parse(p).has_value(); }},
        {"Measurement 64", m64.Build(), [](auto& p) { auto m = TMeasurementPacket::Parse(p); return m && m->HasGroups; }},
        {"ScanData", TScanDataPacket{87000, {1, 2, 3}}.Build(), [](auto& p) { return TScanDataPacket::Parse(p).has_value(); }},
        {"RdsPiPty", TRdsPiPtyPacket{}.Build(), [](auto& p) { return TRdsPiPtyPacket::Parse(p).has_value(); }},
        {"RdsPsFlags", TRdsPsFlagsPacket{}.Build(), [](auto& p) { return TRdsPsFlagsPacket::Parse(p).has_value(); }},
        {"RdsRadioText", TRdsRadioTextPacket{}.Build(), [](auto& p) { return TRdsRadioTextPacket::Parse(p).has_value(); }},
        {"RdsClockTime", TRdsClockTimePacket{}.Build(), [](auto& p) { return TRdsClockTimePacket::Parse(p).has_value(); }},
        {"RdsAltFreqs", TRdsAltFreqsPacket{1, {10, 20}}.Build(), [](auto& p) { return TRdsAltFreqsPacket::Parse(p).has_value(); }},
        {"SectionData channels", TSectionPacket{SectionDataChannels, 0, QByteArray(112, 'c')}.Build(),
         [](auto& p) { auto s = TSectionPacket::Parse(TPacketDir::FromDevice, p); return s && s->Bytes.size() == 112; }},
        {"DeviceStatus", TDeviceStatusPacket{}.Build(), [](auto& p) { return TDeviceStatusPacket::Parse(p).has_value(); }},
        {"DeviceStatus fan", fan.Build(), [](auto& p) { auto s = TDeviceStatusPacket::Parse(p); return s && s->HasFan; }},
        {"MacAddress", TMacAddressPacket{}.Build(), [](auto& p) { return TMacAddressPacket::Parse(p).has_value(); }},
        {"VersionBlock", TVersionBlockPacket{}.Build(), [](auto& p) { return TVersionBlockPacket::Parse(p).has_value(); }},
        {"TestStatus", TTestStatusPacket{}.Build(), [](auto& p) { return TTestStatusPacket::Parse(p).has_value(); }},
        {"TestResults", TTestResultsPacket{}.Build(), [](auto& p) { return TTestResultsPacket::Parse(p).has_value(); }},
        {"NetworkConfig", TNetworkConfigPacket{}.Build(), [](auto& p) { return TNetworkConfigPacket::Parse(p).has_value(); }},
    };
}

TEST(PacketCatalogue, ParsersRefuseEveryPacketCutShort)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.parses(c.built));
        // Copies with no spare capacity, so a read past the end trips the sanitizer.
        const QByteArray shorter(c.built.constData(), c.built.size() - 1);
        // Packets with a variable tail may lose tail bytes; none may lose fixed-layout bytes.
        const TPacketSpec* toDevice = FindPacket(TPacketDir::ToDevice, uint8_t(c.built[0]));
        const TPacketSpec* fromDevice = FindPacket(TPacketDir::FromDevice, uint8_t(c.built[0]));
        // The id byte alone does not give the direction, and some ids such as 2 exist in both. So
        // the larger MinLength of the two specs is used, and only copies shorter than it must be
        // refused.
        const int minLength = std::max(toDevice ? toDevice->MinLength : 0, fromDevice ? fromDevice->MinLength : 0);
        if (shorter.size() < minLength)
            EXPECT_FALSE(c.parses(shorter));
        // A different id with the same bytes is never taken for this packet.
        QByteArray wrongId = c.built;
        // 99 appears in neither direction of the catalogue, so each parser has to check the id
        // byte and not only the length.
        wrongId[0] = char(99);
        EXPECT_FALSE(c.parses(wrongId));
    }
    // An empty buffer has no id byte at all and must still be refused.
    EXPECT_FALSE(TMeasurementPacket::Parse({}).has_value());
}

TEST(PacketCatalogue, CountsThatPromiseMoreThanThePacketCarriesAreRefused)
{
    // The count byte (offset 1 here, offset 2 for the alternative frequencies below) is raised to
    // 4 while only 3 values follow, and parsing must fail instead of reading past the packet.
    QByteArray scan = TScanDataPacket{87000, {1, 2, 3}}.Build();
    scan[1] = char(4);
    EXPECT_FALSE(TScanDataPacket::Parse(scan));
    QByteArray af = TRdsAltFreqsPacket{2, {45, 45, 30}}.Build();
    af[2] = char(4);
    EXPECT_FALSE(TRdsAltFreqsPacket::Parse(af));
    // A channel packet keeps whole records only.
    auto ch = TSectionPacket::Parse(TPacketDir::FromDevice, BlankPacket(SectionDataChannels, 2 + 16 + 5));
    ASSERT_TRUE(ch);
    EXPECT_EQ(ch->Bytes.size(), 16);
    EXPECT_FALSE(TSectionPacket::Parse(TPacketDir::FromDevice, BlankPacket(SectionDataChannels, 17)));
}

TEST(PacketCatalogue, CommandLayoutsAreBigEndianExceptTheClock)
{
    EXPECT_EQ((TTunePacket{98500}.Build()), Bytes(3, 0x26, 0x7A));     // 9850 = 0x267A
    // Scan limits travel in 10 kHz units as big-endian words: 87000 / 10 = 8700 = 0x21FC and
    // 108000 / 10 = 10800 = 0x2A30. The 5 passed first sits right after the id, and the final byte
    // is zero here.
    EXPECT_EQ((TStartScanPacket{5, 87000, 108000}.Build()), Bytes(9, 5, 0x21, 0xFC, 0x2A, 0x30, 0));
    // Only the clock value is little-endian: 0x01020304 goes out as 4, 3, 2, 1.
    EXPECT_EQ((TSetClockPacket{0x01020304}.Build()), Bytes(35, 4, 3, 2, 1));
    const QByteArray wan = TSetWanAddressPacket{0xC0A80105}.Build();
    EXPECT_EQ(wan.size(), 23);
    EXPECT_EQ(wan.left(19), BlankPacket(SetWanAddress, 19));
    EXPECT_EQ(wan.mid(19), Bytes(192, 168, 1, 5));
    EXPECT_EQ((TRequestTestPacket{}.Build()), Bytes(32, 3));
    EXPECT_EQ(BuildRequest(RequestSerial), Bytes(12));
    // Index 49 is written as one byte after the id. With index -1 (next line) no index byte is
    // written at all, so the payload follows the id directly.
    EXPECT_EQ((TSectionPacket{SectionUploadChannel, 49, Bytes(1, 2)}.Build()), Bytes(20, 49, 1, 2));
    EXPECT_EQ((TSectionPacket{SectionUploadIfm, -1, Bytes(1, 30)}.Build()), Bytes(43, 1, 30));
    auto tune = TTunePacket::Parse(Bytes(3, 0x26, 0x7A));
    ASSERT_TRUE(tune);
    EXPECT_EQ(tune->FrequencyKHz, 98500);
}

TEST(PacketCatalogue, LoginPasswordIsCutOrSpacePaddedToTwenty)
{
    // The id 2 is followed by exactly 20 password bytes, space-padded when the password is short
    // and cut after the twentieth character when it is long.
    EXPECT_EQ((TLoginPacket{""}.Build()), QByteArray(1, char(2)) + QByteArray(20, ' '));
    EXPECT_EQ((TLoginPacket{"demo1234"}.Build()), QByteArray(1, char(2)) + "demo1234" + QByteArray(12, ' '));
    EXPECT_EQ((TLoginPacket{"abcdefghijklmnopqrstuvwxyz"}.Build()), QByteArray(1, char(2)) + "abcdefghijklmnopqrst");
}

TEST(PacketCatalogue, SerialReplyEndsAtAZeroByte)
{
    // The serial is the text up to the first zero byte of the 8-byte field, with later bytes
    // ignored. A field with no zero yields all 8 characters, and building pads with zeros up to 8.
    EXPECT_EQ(TSerialReplyPacket::Parse(Bytes(1, 'A', 'B', 'C', 0, 'X', 'Y', 'Z', 'W'))->Serial, "ABC");
    EXPECT_EQ(TSerialReplyPacket::Parse(QByteArray(1, char(1)) + "DEMO0001")->Serial, "DEMO0001");
    EXPECT_EQ((TSerialReplyPacket{"AB"}.Build()), Bytes(1, 'A', 'B', 0, 0, 0, 0, 0, 0));
}

TEST(PacketCatalogue, MeasurementIntegersBigEndianFloatsLittleEndian)
{
    TMeasurementPacket m;
    m.Uptime = 0x01020304;
    m.Mpx = 1.0f;           // 0x3F800000
    m.MpxPositive = 37.5f;  // 0x42160000, doubled only when decoded
    m.Ber = -2.0f;          // 0xC0000000
    m.FrequencyKHz = 98500;
    m.Indicators = TMeasurementPacket::MakeIndicators(true, true);
    const QByteArray p = m.Build();
    ASSERT_EQ(p.size(), 60);
    // Offsets: the id, then the big-endian uptime at 1-4, little-endian floats from 5 on (1.0f
    // shows as 00 00 80 3F), BER at 53, and at 57-59 the value 9850 big-endian followed by the
    // indicators byte 5.
    EXPECT_EQ(p.mid(0, 5), Bytes(14, 1, 2, 3, 4));
    EXPECT_EQ(p.mid(5, 4), Bytes(0, 0, 0x80, 0x3F));
    EXPECT_EQ(p.mid(9, 4), Bytes(0, 0, 0x16, 0x42));
    EXPECT_EQ(p.mid(53, 4), Bytes(0, 0, 0, 0xC0));
    EXPECT_EQ(p.mid(57, 3), Bytes(0x26, 0x7A, 5));

    m.HasGroups = true;
    m.GroupsA = 0x0001;
    m.GroupsB = 0x8000;
    const QByteArray p64 = m.Build();
    ASSERT_EQ(p64.size(), 64);
    // The optional group words follow at 60-63, big-endian: 0x0001 gives 00 01 and 0x8000 gives 80
    // 00, for 64 bytes in all.
    EXPECT_EQ(p64.mid(60), Bytes(0, 1, 0x80, 0));
    const auto back = TMeasurementPacket::Parse(p64);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Uptime, 0x01020304u);
    // Parse returns the stored 37.5 as it is, so no doubling happens in Parse itself.
    EXPECT_FLOAT_EQ(back->MpxPositive, 37.5f);
    EXPECT_EQ(back->FrequencyKHz, 98500);
    EXPECT_TRUE(back->Stereo());
    EXPECT_TRUE(back->RdsIndicator());
    EXPECT_EQ(back->GroupsB, 0x8000);
    // Stereo means bits 0-1 equal to 1, not just bit 0 set.
    QByteArray both = p;
    // Byte 59 is the indicators byte. MakeIndicators(true, true) gave 5 (binary 101), while 3 sets
    // both low bits.
    both[59] = char(3);
    EXPECT_FALSE(TMeasurementPacket::Parse(both)->Stereo());
    // A 62-byte packet has no group words.
    EXPECT_FALSE(TMeasurementPacket::Parse(p64.left(62))->HasGroups);
}

TEST(PacketCatalogue, ScanDataCarriesA24BitFrequencyAndBigEndianLevels)
{
    // The frequency is a 24-bit big-endian kHz value, 87000 = 0x0153D8. The count 2 follows, then
    // the levels 0x1234 and 10000 = 0x2710, each big-endian.
    EXPECT_EQ((TScanDataPacket{87000, {0x1234, 10000}}.Build()), Bytes(10, 2, 0x01, 0x53, 0xD8, 0x12, 0x34, 0x27, 0x10));
    const std::vector<uint16_t> many(200, 1);
    // The 200 levels are cut to MaxLevels, so the size is the 5-byte head plus two bytes per kept
    // level.
    EXPECT_EQ((TScanDataPacket{87000, many}.Build().size()), 5 + 2 * TScanDataPacket::MaxLevels);
}

TEST(PacketCatalogue, RdsLayouts)
{
    // The PI code is big-endian; the last byte holds PTY 10 in its low bits, and the flag passed
    // as true adds 0x20.
    EXPECT_EQ((TRdsPiPtyPacket{0x6346, 10, true}.Build()), Bytes(15, 0x63, 0x46, 0x20 | 10));
    const QByteArray ps = TRdsPsFlagsPacket{"RADIO", true, true, 9}.Build();
    // The PS text is space-padded to 8 characters and followed by one byte that combines the two
    // flag bits 0x20 and 0x10 with the value 9.
    EXPECT_EQ(ps, Bytes(16, 'R', 'A', 'D', 'I', 'O', ' ', ' ', ' ', 0x20 | 0x10 | 9));
    const QByteArray rt = TRdsRadioTextPacket{"Hello", true}.Build();
    // 66 bytes are the id, 64 text bytes space-padded after "Hello", and the flag in the last byte
    // at offset 65.
    EXPECT_EQ(rt.size(), 66);
    EXPECT_EQ(rt.mid(1, 6), "Hello ");
    EXPECT_EQ(uint8_t(rt[65]), 1);

    // MJD 58849 (2020-01-01), 12:34 UTC, +1:00 (two half hours).
    const uint32_t word = TRdsClockTimePacket::MakeTimeWord(12, 34, 2);
    // Hour from bit 12, minute from bit 6, offset in the low six bits: 12 << 12 = 49152, 34 << 6 =
    // 2176, plus 2 gives 51330.
    EXPECT_EQ(word, (12u << 12) | (34u << 6) | 2u);
    const QByteArray ct = TRdsClockTimePacket{58849, word}.Build();
    const int b1 = uint8_t(ct[1]), b2 = uint8_t(ct[2]), b3 = uint8_t(ct[3]), b4 = uint8_t(ct[4]), b5 = uint8_t(ct[5]);
    // The 17-bit MJD spans bytes 1-3: the low two bits of byte 1 are its top bits and the upper 15
    // bits of bytes 2-3 the rest. The lowest bit of byte 3 starts the 17-bit time word, which
    // continues through bytes 4-5.
    EXPECT_EQ((b1 & 3) * 32768 + ((b2 * 256 + b3) >> 1), 58849);
    EXPECT_EQ((b3 & 1) * 65536 + b4 * 256 + b5, int(word));
    const auto back = TRdsClockTimePacket::Parse(ct);
    EXPECT_EQ(back->Mjd, 58849u);
    EXPECT_EQ(back->TimeWord, word);
    // A negative offset is stored as its size with 0x20 set, so -3 gives 0x23 in the low six bits.
    EXPECT_EQ(TRdsClockTimePacket::MakeTimeWord(0, 0, -3) & 0x3F, 0x20u | 3u);

    // The first field goes into byte 1 and the number of frequencies (5, duplicates included) into
    // byte 2, then each frequency as one byte.
    EXPECT_EQ((TRdsAltFreqsPacket{2, {45, 45, 30, 45, 60}}.Build()), Bytes(19, 2, 5, 45, 45, 30, 45, 60));
}

TEST(PacketCatalogue, MaintenanceLayoutsMixByteOrderAsTheReceiverDoes)
{
    TDeviceStatusPacket s;
    s.Year = 24;
    s.Month = 2;
    s.Day = 15;
    s.SpaceTotal = 0x01020304;
    s.ChargeCycles = 0x0102;
    s.Temperature = 1.0f;
    s.GsmOperator = "OPERATOR";
    s.FtpClientIp = 0x7F000001;
    s.FtpClientPort = 0x1234;
    s.HasFan = true;
    s.FanSpeed = 0x0A0B;
    s.FanFlags = 4;
    const QByteArray p = s.Build();
    // The 68-byte base plus three fan bytes: fan speed as a big-endian word, then the flags byte
    // at the end.
    ASSERT_EQ(p.size(), 71);
    EXPECT_EQ(p.mid(1, 3), Bytes(24, 2, 15));
    // Byte order differs by field: space total little-endian at 13, charge cycles big-endian at
    // 26, temperature as a little-endian float at 32, FTP address big-endian at 56 and FTP port
    // little-endian at 66.
    EXPECT_EQ(p.mid(13, 4), Bytes(4, 3, 2, 1));
    EXPECT_EQ(p.mid(26, 2), Bytes(1, 2));
    EXPECT_EQ(p.mid(32, 4), Bytes(0, 0, 0x80, 0x3F));
    // The operator text is written with its zero terminator.
    EXPECT_EQ(p.mid(39, 9), "OPERATOR\0"_qba);
    EXPECT_EQ(p.mid(56, 4), Bytes(127, 0, 0, 1));
    EXPECT_EQ(p.mid(66, 5), Bytes(0x34, 0x12, 0x0A, 0x0B, 4));
    const auto back = TDeviceStatusPacket::Parse(p);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GsmOperator, "OPERATOR");
    EXPECT_EQ(back->FtpClientPort, 0x1234);
    EXPECT_EQ(back->FanSpeed, 0x0A0B);
    // Cut back to the 68-byte base, the packet still parses, without fan fields.
    EXPECT_FALSE(TDeviceStatusPacket::Parse(p.left(68))->HasFan);

    // Every address goes out big-endian, and the single byte 1 sits before the last address.
    EXPECT_EQ((TNetworkConfigPacket{0xC0A80164, 0xFFFFFF00, 0xC0A80101, 0x08080808, 1, 0x0A000001}.Build()),
              Bytes(36, 192, 168, 1, 100, 255, 255, 255, 0, 192, 168, 1, 1, 8, 8, 8, 8, 1, 10, 0, 0, 1));
    // A flags byte, then two big-endian words: 535 = 0x0217 and 1000 = 0x03E8.
    EXPECT_EQ((TTestResultsPacket{0x83, 535, 1000}.Build()), Bytes(34, 0x83, 0x02, 0x17, 0x03, 0xE8));
    EXPECT_EQ((TTestStatusPacket{1, 8, 2}.Build()), Bytes(33, 1, 8, 2));
    EXPECT_EQ((TMacAddressPacket{{0, 0x1B, 0x2C, 3, 4, 5}}.Build()), Bytes(23, 0, 0x1B, 0x2C, 3, 4, 5));
}

TEST(PacketCatalogue, VersionBlockTextsSitInTheirNineByteFields)
{
    // The text fields start at 1, 10, 32 and 41. Each text is followed by a zero, and the packet
    // is 63 bytes.
    const QByteArray p = TVersionBlockPacket{"4.07.1", "0123", "2.01.", "B7"}.Build();
    ASSERT_EQ(p.size(), 63);
    EXPECT_EQ(p.mid(1, 7), "4.07.1\0"_qba);
    EXPECT_EQ(p.mid(10, 5), "0123\0"_qba);
    EXPECT_EQ(p.mid(32, 6), "2.01.\0"_qba);
    EXPECT_EQ(p.mid(41, 3), "B7\0"_qba);
    // A text filling its whole field (no terminator) is read as nine characters, no further.
    QByteArray full = p;
    // Bytes 1-9 fill the first field completely, so the parser must stop before byte 10, the next
    // field's '0'.
    for (int i = 1; i <= 9; ++i)
        full[i] = '9';
    EXPECT_EQ(TVersionBlockPacket::Parse(full)->Firmware, "999999999");
}

TEST(PacketCatalogue, SectionPacketsSplitIndexAndBytes)
{
    // Id 7 carries an index byte after the id (3 here), and the rest is payload. Id 6 carries
    // none, so Index stays -1 and both bytes are payload.
    const auto mail = TSectionPacket::Parse(TPacketDir::FromDevice, Bytes(7, 3, 'p', 'w', 0));
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->Index, 3);
    EXPECT_EQ(mail->Bytes, "pw\0"_qba);
    const auto one = TSectionPacket::Parse(TPacketDir::FromDevice, Bytes(6, 0x10, 1));
    EXPECT_EQ(one->Index, -1);
    EXPECT_EQ(one->Bytes, Bytes(0x10, 1));
    // 42 is the IFM section from the receiver but a request towards it; 43 only goes to it.
    EXPECT_TRUE(TSectionPacket::Parse(TPacketDir::FromDevice, Bytes(42, 1, 30)));
    EXPECT_FALSE(TSectionPacket::Parse(TPacketDir::ToDevice, Bytes(42, 1, 30)));
    EXPECT_TRUE(TSectionPacket::Parse(TPacketDir::ToDevice, Bytes(43, 1, 30)));
    // Id 14, the measurement, is not a section packet in either direction.
    EXPECT_FALSE(TSectionPacket::Parse(TPacketDir::FromDevice, Bytes(14, 1)));
}

} // namespace
