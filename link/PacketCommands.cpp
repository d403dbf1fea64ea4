/*
 * Builds and parses the payloads the program sends to a receiver, and the settings sections in
 * both directions. Each Build starts from BlankPacket with the packet's catalogue length and
 * writes fields at fixed offsets. Each Parse first runs PacketFits against the ToDevice catalogue
 * and then reads the same offsets back. Frequencies travel in 10 kHz units, so builds divide by 10
 * and parses multiply, which drops any remainder below 10 kHz.
 */
#include "link/PacketCommands.h"
#include "link/PacketBytes.h"
#include <string_view>

using namespace PacketBytes;

namespace {

// Only the ToDevice catalogue is consulted, so a receiver-sent payload with the same id number
// fails here. For example, id 2 is Login outbound but LoginReply inbound.
bool Fits(TPacketId id, const QByteArray& payload) { return PacketFits(TPacketDir::ToDevice, id, payload); }

} // namespace

// Produces a one-byte payload holding just the id, which matches the length 1 the catalogue lists
// for the id-only requests.
QByteArray BuildRequest(TPacketId id) { return BlankPacket(id, 1); }

QByteArray TLoginPacket::Build() const
{
    QByteArray p = BlankPacket(Login, 1 + PacketSize::Password);
    // The password field is 20 bytes: longer text is cut, shorter text is padded with spaces. For
    // example, "abc" becomes "abc" plus 17 spaces, giving a 21-byte payload.
    PutText(p, 1, PacketSize::Password, Password, ' ');
    return p;
}

std::optional<TLoginPacket> TLoginPacket::Parse(const QByteArray& payload)
{
    if (!Fits(Login, payload))
        return std::nullopt;
    // Fits has ensured at least 21 bytes, so this always yields the full 20-byte field with its
    // padding.
    return TLoginPacket{payload.mid(1, PacketSize::Password)};
}

QByteArray TTunePacket::Build() const
{
    QByteArray p = BlankPacket(Tune, 3);
    // Example: 98765 kHz goes out as 9876 and parses back as 98760. The 16-bit field limits the
    // range to 655350 kHz.
    PutU16BE(p, 1, uint16_t(FrequencyKHz / 10));
    return p;
}

std::optional<TTunePacket> TTunePacket::Parse(const QByteArray& payload)
{
    if (!Fits(Tune, payload))
        return std::nullopt;
    return TTunePacket{U16BE(payload, 1) * 10};
}

QByteArray TStartScanPacket::Build() const
{
    QByteArray p = BlankPacket(StartScan, 7);
    // The step travels as raw kHz in one byte, unlike the start and stop frequencies, which use 10
    // kHz units.
    PutU8(p, 1, uint8_t(StepKHz));
    PutU16BE(p, 2, uint16_t(StartKHz / 10));
    PutU16BE(p, 4, uint16_t(StopKHz / 10));
    return p;
}

std::optional<TStartScanPacket> TStartScanPacket::Parse(const QByteArray& payload)
{
    if (!Fits(StartScan, payload))
        return std::nullopt;
    return TStartScanPacket{U8(payload, 1), U16BE(payload, 2) * 10, U16BE(payload, 4) * 10};
}

QByteArray TRequestTestPacket::Build() const
{
    QByteArray p = BlankPacket(RequestTest, 2);
    PutU8(p, 1, Kind);
    return p;
}

std::optional<TRequestTestPacket> TRequestTestPacket::Parse(const QByteArray& payload)
{
    if (!Fits(RequestTest, payload))
        return std::nullopt;
    return TRequestTestPacket{U8(payload, 1)};
}

QByteArray TSetClockPacket::Build() const
{
    QByteArray p = BlankPacket(SetClock, 5);
    // The clock is the one little-endian integer among these commands.
    PutU32LE(p, 1, UtcSeconds);
    return p;
}

std::optional<TSetClockPacket> TSetClockPacket::Parse(const QByteArray& payload)
{
    if (!Fits(SetClock, payload))
        return std::nullopt;
    return TSetClockPacket{U32LE(payload, 1)};
}

QByteArray TSetWanAddressPacket::Build() const
{
    QByteArray p = BlankPacket(SetWanAddress, 1 + PacketSize::WanBlock);
    // The address sits big-endian at bytes 19-22 of the 23-byte payload, and bytes 1-18 stay zero.
    PutU32BE(p, 19, Wan);
    return p;
}

std::optional<TSetWanAddressPacket> TSetWanAddressPacket::Parse(const QByteArray& payload)
{
    if (!Fits(SetWanAddress, payload))
        return std::nullopt;
    return TSetWanAddressPacket{U32BE(payload, 19)};
}

QByteArray TSectionPacket::Build() const
{
    // The layout is id, then an index byte for ids 7 and 20, then the section bytes appended
    // without any length check.
    QByteArray p(1, char(Id));
    if (HasIndex(Id))
        p.append(char(uint8_t(Index)));
    return p + Bytes;
}

std::optional<TSectionPacket> TSectionPacket::Parse(TPacketDir dir, const QByteArray& payload)
{
    if (payload.isEmpty())
        return std::nullopt;
    const auto id = TPacketId(uint8_t(payload[0]));
    const TPacketSpec* layout = FindPacket(dir, id);
    // The name check keeps out non-section packets that share a number. For example, ToDevice 42
    // is RequestIfm and is rejected, while FromDevice 42 is SectionDataIfm and is accepted.
    if (!layout || std::string_view(layout->Name) != (dir == TPacketDir::ToDevice ? "SectionUpload" : "SectionData")
        || payload.size() < layout->MinLength)
        return std::nullopt;
    TSectionPacket s;
    s.Id = id;
    const int start = HasIndex(id) ? 2 : 1;
    if (HasIndex(id))
        s.Index = U8(payload, 1);
    s.Bytes = payload.mid(start);
    // Only whole 16-byte channel records are kept. For example, 40 bytes after the index shrink to
    // 32, which is two records. MinLength 18 guarantees at least one record.
    if (dir == TPacketDir::FromDevice && id == SectionDataChannels)
        s.Bytes.truncate(s.Bytes.size() - s.Bytes.size() % PacketSize::ChannelRecord);
    return s;
}
