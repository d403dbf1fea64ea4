/*
 * Builds and parses the live measurement packet and the band-scan packet. Measurement fields sit
 * at MeasurementOffset positions: uptime and frequency are big-endian, the readings are
 * little-endian floats, and a 64-byte form adds two big-endian group bitmaps. A scan packet holds
 * a count byte, a 24-bit start frequency and then that many big-endian 16-bit levels.
 */
#include "link/PacketMeasurement.h"
#include "link/PacketBytes.h"
#include <algorithm>

using namespace PacketBytes;
namespace O = MeasurementOffset;

QByteArray TMeasurementPacket::Build() const
{
    // HasGroups alone chooses between the 60-byte and 64-byte forms.
    QByteArray p = BlankPacket(Measurement, HasGroups ? PacketSize::MeasurementLong : PacketSize::MeasurementShort);
    PutU32BE(p, O::Uptime, Uptime);
    PutFloatLE(p, O::Mpx, Mpx);
    PutFloatLE(p, O::MpxPositive, MpxPositive);
    PutFloatLE(p, O::MpxNegative, MpxNegative);
    PutFloatLE(p, O::MpxMean, MpxMean);
    PutFloatLE(p, O::MpxMinimum, MpxMinimum);
    PutFloatLE(p, O::Left, Left);
    PutFloatLE(p, O::Right, Right);
    PutFloatLE(p, O::Rf, Rf);
    PutFloatLE(p, O::Pilot, Pilot);
    PutFloatLE(p, O::Rds, Rds);
    PutFloatLE(p, O::Multipath, Multipath);
    PutFloatLE(p, O::RdsQuality, RdsQuality);
    PutFloatLE(p, O::Ber, Ber);
    // Example: 98765 kHz is sent as 9876.
    PutU16BE(p, O::Frequency, uint16_t(FrequencyKHz / 10));
    PutU8(p, O::Indicators, Indicators);
    if (HasGroups) {
        PutU16BE(p, O::GroupsA, GroupsA);
        PutU16BE(p, O::GroupsB, GroupsB);
    }
    return p;
}

std::optional<TMeasurementPacket> TMeasurementPacket::Parse(const QByteArray& p)
{
    if (!PacketFits(TPacketDir::FromDevice, Measurement, p))
        return std::nullopt;
    TMeasurementPacket m;
    m.Uptime = U32BE(p, O::Uptime);
    m.Mpx = FloatLE(p, O::Mpx);
    m.MpxPositive = FloatLE(p, O::MpxPositive);
    m.MpxNegative = FloatLE(p, O::MpxNegative);
    m.MpxMean = FloatLE(p, O::MpxMean);
    m.MpxMinimum = FloatLE(p, O::MpxMinimum);
    m.Left = FloatLE(p, O::Left);
    m.Right = FloatLE(p, O::Right);
    m.Rf = FloatLE(p, O::Rf);
    m.Pilot = FloatLE(p, O::Pilot);
    m.Rds = FloatLE(p, O::Rds);
    m.Multipath = FloatLE(p, O::Multipath);
    m.RdsQuality = FloatLE(p, O::RdsQuality);
    m.Ber = FloatLE(p, O::Ber);
    m.FrequencyKHz = U16BE(p, O::Frequency) * 10;
    m.Indicators = U8(p, O::Indicators);
    // Payloads of 60-63 bytes count as the short form, so GroupsA and GroupsB stay 0.
    m.HasGroups = p.size() >= PacketSize::MeasurementLong;
    if (m.HasGroups) {
        m.GroupsA = U16BE(p, O::GroupsA);
        m.GroupsB = U16BE(p, O::GroupsB);
    }
    return m;
}

QByteArray TScanDataPacket::Build() const
{
    // At most 125 levels are sent, so the count fits one byte and the payload never exceeds 5 +
    // 250 = 255 bytes. Extra levels are dropped.
    const int k = int(std::min<size_t>(Levels.size(), MaxLevels));
    QByteArray p = BlankPacket(ScanData, 5 + 2 * k);
    PutU8(p, 1, uint8_t(k));
    // Only the low 24 bits of FirstKHz travel.
    PutU24BE(p, 2, uint32_t(FirstKHz));
    for (int i = 0; i < k; ++i)
        PutU16BE(p, 5 + 2 * i, Levels[size_t(i)]);
    return p;
}

std::optional<TScanDataPacket> TScanDataPacket::Parse(const QByteArray& p)
{
    if (!PacketFits(TPacketDir::FromDevice, ScanData, p))
        return std::nullopt;
    const int k = U8(p, 1);
    // MinLength 5 covers only the header, so the count is checked against the real length here. A
    // count of 3 needs 11 bytes, so 10 bytes are refused; bytes beyond the count are ignored.
    if (p.size() < 5 + 2 * k)
        return std::nullopt;
    TScanDataPacket s;
    s.FirstKHz = int(U24BE(p, 2));
    s.Levels.reserve(size_t(k));
    for (int i = 0; i < k; ++i)
        s.Levels.push_back(U16BE(p, 5 + 2 * i));
    return s;
}
