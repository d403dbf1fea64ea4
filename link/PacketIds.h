#pragma once
// The data-port packet catalogue: every packet id with its name and length, both directions.
// Byte 0 of a payload is the id; lengths count the id. The program and the simulator use this
// one table, so a layout change shows up on both sides at once.
#include <QByteArray>
#include <cstdint>
#include <span>

enum TPacketId : uint8_t {
    // Sent by the program.
    Login = 2,
    Tune = 3,
    RequestSettings = 5,
    SectionUpload1 = 6,
    SectionUploadMail = 7,
    SectionUpload3 = 8,
    StartScan = 9,
    RequestSerial = 12,
    SectionUploadChannel = 20,
    KeepAlive = 21,
    RequestMac = 23,
    ResetDevice = 25,
    RequestVersion = 31,
    RequestTest = 32,
    SetClock = 35,
    RequestNetwork = 36,
    SectionUploadSnmp = 37,
    FormatStorage = 40,
    SetWanAddress = 41,
    RequestIfm = 42,
    SectionUploadIfm = 43,
    // Sent by the receiver.
    SerialReply = 1,
    LoginReply = 2,
    SectionData1 = 6,
    SectionDataMail = 7,
    SectionData3 = 8,
    ScanData = 10,
    Measurement = 14,
    RdsPiPty = 15,
    RdsPsFlags = 16,
    RdsRadioText = 17,
    RdsClockTime = 18,
    RdsAltFreqs = 19,
    SectionDataChannels = 20,
    DeviceStatus = 22,
    MacAddress = 23,
    VersionBlock = 31,
    TestStatus = 33,
    TestResults = 34,
    NetworkConfig = 36,
    SectionDataSnmp = 37,
    SectionDataIfm = 42,
    StatusLogLine = 97,
};

enum class TPacketDir : uint8_t {
    ToDevice,   // program -> receiver
    FromDevice, // receiver -> program
};

struct TPacketSpec {
    TPacketId Id;
    TPacketDir Dir;
    const char* Name;  // code name, used in logs ("Measurement", "SectionData")
    int Length;        // nominal length of the catalogue, id included
    int MinLength;     // shortest payload a parser accepts; shorter ones are dropped
    bool Variable;     // carries a variable part after MinLength (sections, lists, texts)
};

// Every packet of the catalogue, program-sent first.
std::span<const TPacketSpec> PacketTable();
// The entry for an id in one direction, or nullptr for an id the catalogue does not list.
const TPacketSpec* FindPacket(TPacketDir dir, uint8_t id);
// True when payload has the id and is long enough for that packet's fixed layout.
bool PacketFits(TPacketDir dir, TPacketId id, const QByteArray& payload);
// Name for logs; "id <n>" for unknown ids.
QByteArray PacketName(TPacketDir dir, uint8_t id);
// A zero-filled payload of length bytes starting with the id, for builders to fill in.
QByteArray BlankPacket(TPacketId id, int length);

// Fixed sizes used by several layouts.
namespace PacketSize {
constexpr int Password = 20;        // Login text, space padded
constexpr int Serial = 8;
constexpr int ChannelRecord = 16;
constexpr int ChannelsPerPacket = 7;
constexpr int ChannelCount = 50;
constexpr int MeasurementShort = 60;
constexpr int MeasurementLong = 64;
constexpr int VersionText = 9;
constexpr int PsText = 8;
constexpr int RadioText = 64;
constexpr int DeviceStatus = 68;
constexpr int DeviceStatusWithFan = 71;
constexpr int WanBlock = 22;
} // namespace PacketSize
