/*
 * Builds and parses the session packets that come from the device. Each Build puts the packet id
 * at byte 0 and writes fields at fixed offsets. Each Parse checks the payload against the
 * from-device length rules and then reads the same offsets back.
 */
#include "link/PacketSession.h"
#include "link/PacketBytes.h"

using namespace PacketBytes;

namespace {

// Fixes the direction to FromDevice, so every parser in this file is held to the from-device
// length rules for its id.
bool Fits(TPacketId id, const QByteArray& payload) { return PacketFits(TPacketDir::FromDevice, id, payload); }

// Payload offsets of the four version texts.
constexpr int kFirmware = 1, kFirmwareBuild = 10, kSecond = 32, kSecondBuild = 41;

} // namespace

QByteArray TSerialReplyPacket::Build() const
{
    // The payload is one id byte followed by the serial field.
    QByteArray p = BlankPacket(SerialReply, 1 + PacketSize::Serial);
    PutText(p, 1, PacketSize::Serial, Serial);
    return p;
}

std::optional<TSerialReplyPacket> TSerialReplyPacket::Parse(const QByteArray& payload)
{
    if (!Fits(SerialReply, payload))
        return std::nullopt;
    return TSerialReplyPacket{Text(payload, 1, PacketSize::Serial)};
}

QByteArray TLoginReplyPacket::Build() const
{
    // The payload is two bytes: the id at 0 and the code at 1.
    QByteArray p = BlankPacket(LoginReply, 2);
    PutU8(p, 1, Code);
    return p;
}

std::optional<TLoginReplyPacket> TLoginReplyPacket::Parse(const QByteArray& payload)
{
    if (!Fits(LoginReply, payload))
        return std::nullopt;
    return TLoginReplyPacket{U8(payload, 1)};
}

QByteArray TVersionBlockPacket::Build() const
{
    QByteArray p = BlankPacket(VersionBlock, 63);
    // Each text is cut to w - 1 bytes; with a width of 9, a 9-character input keeps 8.
    const int w = PacketSize::VersionText;
    // Each text keeps its terminator inside the field.
    PutText(p, kFirmware, w, Firmware.left(w - 1));
    PutText(p, kFirmwareBuild, w, FirmwareBuild.left(w - 1));
    PutText(p, kSecond, w, Second.left(w - 1));
    PutText(p, kSecondBuild, w, SecondBuild.left(w - 1));
    return p;
}

std::optional<TVersionBlockPacket> TVersionBlockPacket::Parse(const QByteArray& payload)
{
    if (!Fits(VersionBlock, payload))
        return std::nullopt;
    const int w = PacketSize::VersionText;
    return TVersionBlockPacket{Text(payload, kFirmware, w), Text(payload, kFirmwareBuild, w),
                               Text(payload, kSecond, w), Text(payload, kSecondBuild, w)};
}

QByteArray TStatusLogLinePacket::Build() const
{
    // There is no blank template here, so the payload is the id byte plus at most 254 line bytes,
    // and a short line gives a short payload.
    return QByteArray(1, char(StatusLogLine)) + Line.left(254);
}

std::optional<TStatusLogLinePacket> TStatusLogLinePacket::Parse(const QByteArray& payload)
{
    if (!Fits(StatusLogLine, payload))
        return std::nullopt;
    // The line is everything after the id, since the wire carries no terminator.
    return TStatusLogLinePacket{payload.mid(1)};
}
