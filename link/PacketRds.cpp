/*
 * Builds and parses the receiver's RDS packets: PI and PTY, PS with flags, RadioText, clock time
 * and alternative frequencies. Several values share a byte as bit fields, which Build packs and
 * Parse unpacks with the same masks. Text fields are space padded on build and returned raw,
 * padding included, on parse.
 */
#include "link/PacketRds.h"
#include "link/PacketBytes.h"
#include <algorithm>
#include <cstdlib>

using namespace PacketBytes;

namespace {
bool Fits(TPacketId id, const QByteArray& payload) { return PacketFits(TPacketDir::FromDevice, id, payload); }
}

QByteArray TRdsPiPtyPacket::Build() const
{
    QByteArray p = BlankPacket(RdsPiPty, 4);
    PutU16BE(p, 1, Pi);
    // PTY takes the low 5 bits and TP bit 5. For example, Pty 10 with Tp gives 0x2A.
    PutU8(p, 3, uint8_t((Pty & 31) | (Tp ? 0x20 : 0)));
    return p;
}

std::optional<TRdsPiPtyPacket> TRdsPiPtyPacket::Parse(const QByteArray& p)
{
    if (!Fits(RdsPiPty, p))
        return std::nullopt;
    return TRdsPiPtyPacket{U16BE(p, 1), uint8_t(U8(p, 3) & 31), (U8(p, 3) & 0x20) != 0};
}

QByteArray TRdsPsFlagsPacket::Build() const
{
    QByteArray p = BlankPacket(RdsPsFlags, 10);
    PutText(p, 1, PacketSize::PsText, Ps, ' ');
    // The flags byte holds TA in bit 5, Music in bit 4 and DI in the low 4 bits.
    PutU8(p, 9, uint8_t((Ta ? 0x20 : 0) | (Music ? 0x10 : 0) | (Di & 15)));
    return p;
}

std::optional<TRdsPsFlagsPacket> TRdsPsFlagsPacket::Parse(const QByteArray& p)
{
    if (!Fits(RdsPsFlags, p))
        return std::nullopt;
    const uint8_t f = U8(p, 9);
    // PS comes back as the full 8-byte field, padding included.
    return TRdsPsFlagsPacket{p.mid(1, PacketSize::PsText), (f & 0x20) != 0, (f & 0x10) != 0, uint8_t(f & 15)};
}

QByteArray TRdsRadioTextPacket::Build() const
{
    QByteArray p = BlankPacket(RdsRadioText, 66);
    PutText(p, 1, PacketSize::RadioText, Text, ' ');
    PutU8(p, 65, TextB ? 1 : 0);
    return p;
}

std::optional<TRdsRadioTextPacket> TRdsRadioTextPacket::Parse(const QByteArray& p)
{
    if (!Fits(RdsRadioText, p))
        return std::nullopt;
    return TRdsRadioTextPacket{p.mid(1, PacketSize::RadioText), U8(p, 65) != 0};
}

// Packs hour into bits 12-16, minute into bits 6-11, the offset sign into bit 5 and the half-hour
// count into bits 0-4. For example, 14:30 with offset -2 gives 57344 + 1920 + 32 + 2 = 59298.
uint32_t TRdsClockTimePacket::MakeTimeWord(int hour, int minute, int offsetHalfHours)
{
    const uint32_t sign = offsetHalfHours < 0 ? 0x20 : 0;
    return (uint32_t(hour & 31) << 12) | (uint32_t(minute & 63) << 6) | sign | uint32_t(std::abs(offsetHalfHours) & 31);
}

QByteArray TRdsClockTimePacket::Build() const
{
    QByteArray p = BlankPacket(RdsClockTime, 6);
    // The 17-bit day number and 17-bit time word share bytes 1-5. Byte 1 holds day bits 15-16,
    // byte 2 bits 7-14, byte 3 day bits 0-6 shifted left plus time bit 16, and bytes 4-5 the low
    // 16 time bits.
    PutU8(p, 1, uint8_t((Mjd >> 15) & 3));
    PutU8(p, 2, uint8_t((Mjd >> 7) & 0xFF));
    PutU8(p, 3, uint8_t(((Mjd & 0x7F) << 1) | ((TimeWord >> 16) & 1)));
    PutU16BE(p, 4, uint16_t(TimeWord & 0xFFFF));
    return p;
}

std::optional<TRdsClockTimePacket> TRdsClockTimePacket::Parse(const QByteArray& p)
{
    if (!Fits(RdsClockTime, p))
        return std::nullopt;
    // Bytes 2-3 shifted right by one drop the time bit and give day bits 0-14. Byte 1's two bits
    // add 32768 each.
    const uint32_t mjd = (U8(p, 1) & 3u) * 32768u + (U16BE(p, 2) >> 1);
    const uint32_t word = (U8(p, 3) & 1u) * 65536u + U16BE(p, 4);
    return TRdsClockTimePacket{mjd, word};
}

QByteArray TRdsAltFreqsPacket::Build() const
{
    // At most 252 codes are sent, so the count fits one byte and the payload stays within 255
    // bytes.
    const int n = int(std::min<size_t>(Codes.size(), 255 - 3));
    QByteArray p = BlankPacket(RdsAltFreqs, 3 + n);
    PutU8(p, 1, Method);
    PutU8(p, 2, uint8_t(n));
    for (int i = 0; i < n; ++i)
        PutU8(p, 3 + i, Codes[size_t(i)]);
    return p;
}

std::optional<TRdsAltFreqsPacket> TRdsAltFreqsPacket::Parse(const QByteArray& p)
{
    if (!Fits(RdsAltFreqs, p))
        return std::nullopt;
    const int n = U8(p, 2);
    // The count byte is checked against the actual length, since MinLength 3 covers only the
    // header.
    if (p.size() < 3 + n)
        return std::nullopt;
    TRdsAltFreqsPacket a;
    a.Method = U8(p, 1);
    for (int i = 0; i < n; ++i)
        a.Codes.push_back(U8(p, 3 + i));
    return a;
}
