/*
 * Holds the packet catalogue as a single constexpr array, together with the lookups that every
 * builder and parser goes through. Entries are keyed by direction plus id, because one id number
 * can name different packets each way. PacketFits combines that lookup with checks on the id byte
 * and the minimum length, and parsers call it before reading any offset. BlankPacket gives
 * builders a zero-filled buffer whose byte 0 is already the id.
 */
#include "link/PacketIds.h"
#include <array>

namespace {

using D = TPacketDir;

// id, direction, name, nominal length, minimum length, variable tail
constexpr std::array<TPacketSpec, 43> kTable{{
    {Login, D::ToDevice, "Login", 21, 21, false},
    {Tune, D::ToDevice, "Tune", 3, 3, false},
    {RequestSettings, D::ToDevice, "RequestSettings", 1, 1, false},
    {SectionUpload1, D::ToDevice, "SectionUpload", 1, 1, true},
    {SectionUploadMail, D::ToDevice, "SectionUpload", 2, 2, true},
    {SectionUpload3, D::ToDevice, "SectionUpload", 1, 1, true},
    {StartScan, D::ToDevice, "StartScan", 7, 7, false},
    {RequestSerial, D::ToDevice, "RequestSerial", 1, 1, false},
    {SectionUploadChannel, D::ToDevice, "SectionUpload", 18, 18, false},
    {KeepAlive, D::ToDevice, "KeepAlive", 1, 1, false},
    {RequestMac, D::ToDevice, "RequestMac", 1, 1, false},
    {ResetDevice, D::ToDevice, "ResetDevice", 1, 1, false},
    {RequestVersion, D::ToDevice, "RequestVersion", 1, 1, false},
    {RequestTest, D::ToDevice, "RequestTest", 2, 2, false},
    {SetClock, D::ToDevice, "SetClock", 5, 5, false},
    {RequestNetwork, D::ToDevice, "RequestNetwork", 1, 1, false},
    {SectionUploadSnmp, D::ToDevice, "SectionUpload", 1, 1, true},
    {FormatStorage, D::ToDevice, "FormatStorage", 1, 1, false},
    {SetWanAddress, D::ToDevice, "SetWanAddress", 23, 23, false},
    {RequestIfm, D::ToDevice, "RequestIfm", 1, 1, false},
    {SectionUploadIfm, D::ToDevice, "SectionUpload", 1, 1, true},

    {SerialReply, D::FromDevice, "SerialReply", 9, 9, false},
    {LoginReply, D::FromDevice, "LoginReply", 2, 2, false},
    {SectionData1, D::FromDevice, "SectionData", 1, 1, true},
    {SectionDataMail, D::FromDevice, "SectionData", 2, 2, true},
    {SectionData3, D::FromDevice, "SectionData", 1, 1, true},
    {ScanData, D::FromDevice, "ScanData", 5, 5, true},
    {Measurement, D::FromDevice, "Measurement", 60, 60, true},
    {RdsPiPty, D::FromDevice, "RdsPiPty", 4, 4, false},
    {RdsPsFlags, D::FromDevice, "RdsPsFlags", 10, 10, false},
    {RdsRadioText, D::FromDevice, "RdsRadioText", 66, 66, false},
    {RdsClockTime, D::FromDevice, "RdsClockTime", 6, 6, false},
    {RdsAltFreqs, D::FromDevice, "RdsAltFreqs", 3, 3, true},
    // Seven records nominally; whole records after the index are used (at least one).
    {SectionDataChannels, D::FromDevice, "SectionData", 2 + 7 * 16, 2 + 16, true},
    {DeviceStatus, D::FromDevice, "DeviceStatus", 68, 68, true},
    {MacAddress, D::FromDevice, "MacAddress", 7, 7, false},
    {VersionBlock, D::FromDevice, "VersionBlock", 63, 63, false},
    {TestStatus, D::FromDevice, "TestStatus", 4, 4, false},
    {TestResults, D::FromDevice, "TestResults", 6, 6, false},
    {NetworkConfig, D::FromDevice, "NetworkConfig", 22, 22, false},
    {SectionDataSnmp, D::FromDevice, "SectionData", 1, 1, true},
    {SectionDataIfm, D::FromDevice, "SectionData", 1, 1, true},
    {StatusLogLine, D::FromDevice, "StatusLogLine", 1, 1, true},
}};

} // namespace

// The span views the static table, so it stays valid for the whole program and lists entries in
// table order, ToDevice first.
std::span<const TPacketSpec> PacketTable() { return kTable; }

const TPacketSpec* FindPacket(TPacketDir dir, uint8_t id)
{
    // A linear scan over the 43 entries. Each direction-and-id pair appears once in the table, so
    // the first match is the only one.
    for (const TPacketSpec& s : kTable)
        if (s.Dir == dir && s.Id == id)
            return &s;
    return nullptr;
}

bool PacketFits(TPacketDir dir, TPacketId id, const QByteArray& payload)
{
    const TPacketSpec* s = FindPacket(dir, id);
    // Comparing byte 0 with id rejects a payload handed to the wrong parser. The check uses
    // MinLength rather than Length, so longer payloads pass. For example, Measurement accepts 60
    // or 64 bytes and refuses 59.
    return s && !payload.isEmpty() && uint8_t(payload[0]) == id && payload.size() >= s->MinLength;
}

QByteArray PacketName(TPacketDir dir, uint8_t id)
{
    if (const TPacketSpec* s = FindPacket(dir, id))
        return s->Name;
    // An id missing from the catalogue, such as 99, is logged as "id 99".
    return "id " + QByteArray::number(id);
}

QByteArray BlankPacket(TPacketId id, int length)
{
    // qMax keeps at least one byte, so writing p[0] stays in range even when length is 0 or
    // negative.
    QByteArray p(qMax(length, 1), '\0');
    p[0] = char(id);
    return p;
}
