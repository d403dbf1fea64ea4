/*
 * Builds and parses the receiver's maintenance replies: device status, MAC address, notification
 * test status and results, and network configuration. Each layout is written and read at the same
 * fixed offsets. DeviceStatus takes its offsets from DeviceStatusOffset and mixes byte orders,
 * while the other packets use literal offsets. Every parser rejects payloads that fail PacketFits
 * for the FromDevice direction. An optional fan tail is read only when the payload is long enough
 * to carry it.
 */
#include "link/PacketMaintenance.h"
#include "link/PacketBytes.h"

using namespace PacketBytes;
namespace O = DeviceStatusOffset;

namespace {
// Only the FromDevice catalogue is consulted, since all of these packets are sent by the receiver.
bool Fits(TPacketId id, const QByteArray& payload) { return PacketFits(TPacketDir::FromDevice, id, payload); }
}

QByteArray TDeviceStatusPacket::Build() const
{
    // The payload is 68 bytes, or 71 with the fan. Bytes no field covers, such as 7-8, 10, 12,
    // 22-23 and 60-65, stay zero.
    QByteArray p = BlankPacket(DeviceStatus, HasFan ? PacketSize::DeviceStatusWithFan : PacketSize::DeviceStatus);
    PutU8(p, O::Year, Year);
    PutU8(p, O::Month, Month);
    PutU8(p, O::Day, Day);
    PutU8(p, O::Hour, Hour);
    PutU8(p, O::Minute, Minute);
    PutU8(p, O::Second, Second);
    PutU8(p, O::StorageState, StorageState);
    PutU8(p, O::StorageError, StorageError);
    PutU32LE(p, O::SpaceTotal, SpaceTotal);
    PutU32LE(p, O::SpaceFree, SpaceFree);
    PutU8(p, O::StorageFull, StorageFull);
    PutU8(p, O::FtpSession, FtpSession);
    PutU8(p, O::BatteryState, BatteryState);
    // The charge cycles go big-endian, between little-endian neighbours.
    PutU16BE(p, O::ChargeCycles, ChargeCycles);
    PutFloatLE(p, O::BatteryVoltage, BatteryVoltage);
    PutFloatLE(p, O::Temperature, Temperature);
    PutU8(p, O::GsmState, GsmState);
    PutU8(p, O::GsmSignal, GsmSignal);
    PutU8(p, O::GsmBer, GsmBer);
    // At most 16 characters are written into the 17-byte field, so at least one 0 byte always ends
    // it. A 20-character operator name therefore loses its last 4 characters.
    PutText(p, O::GsmOperator, O::GsmOperatorSize, GsmOperator.left(O::GsmOperatorSize - 1));
    // The FTP client address is big-endian, but its port, two fields on, is little-endian.
    PutU32BE(p, O::FtpClientIp, FtpClientIp);
    PutU16LE(p, O::FtpClientPort, FtpClientPort);
    if (HasFan) {
        PutU16BE(p, O::FanSpeed, FanSpeed);
        PutU8(p, O::FanFlags, FanFlags);
    }
    return p;
}

std::optional<TDeviceStatusPacket> TDeviceStatusPacket::Parse(const QByteArray& p)
{
    if (!Fits(DeviceStatus, p))
        return std::nullopt;
    TDeviceStatusPacket s;
    s.Year = U8(p, O::Year);
    s.Month = U8(p, O::Month);
    s.Day = U8(p, O::Day);
    s.Hour = U8(p, O::Hour);
    s.Minute = U8(p, O::Minute);
    s.Second = U8(p, O::Second);
    s.StorageState = U8(p, O::StorageState);
    s.StorageError = U8(p, O::StorageError);
    s.SpaceTotal = U32LE(p, O::SpaceTotal);
    s.SpaceFree = U32LE(p, O::SpaceFree);
    s.StorageFull = U8(p, O::StorageFull);
    s.FtpSession = U8(p, O::FtpSession);
    s.BatteryState = U8(p, O::BatteryState);
    s.ChargeCycles = U16BE(p, O::ChargeCycles);
    s.BatteryVoltage = FloatLE(p, O::BatteryVoltage);
    s.Temperature = FloatLE(p, O::Temperature);
    s.GsmState = U8(p, O::GsmState);
    s.GsmSignal = U8(p, O::GsmSignal);
    s.GsmBer = U8(p, O::GsmBer);
    // Text stops at the first 0 byte. If the field has none, all 17 bytes are returned.
    s.GsmOperator = Text(p, O::GsmOperator, O::GsmOperatorSize);
    s.FtpClientIp = U32BE(p, O::FtpClientIp);
    s.FtpClientPort = U16LE(p, O::FtpClientPort);
    // Length alone decides the fan part: 68-70 bytes leave HasFan false and the fan fields at 0,
    // while 71 or more read the fan fields from bytes 68-70.
    s.HasFan = p.size() >= PacketSize::DeviceStatusWithFan;
    if (s.HasFan) {
        s.FanSpeed = U16BE(p, O::FanSpeed);
        s.FanFlags = U8(p, O::FanFlags);
    }
    return s;
}

QByteArray TMacAddressPacket::Build() const
{
    QByteArray p = BlankPacket(MacAddress, 7);
    // The six MAC octets lie in order at bytes 1-6.
    for (int i = 0; i < 6; ++i)
        PutU8(p, 1 + i, Mac[size_t(i)]);
    return p;
}

std::optional<TMacAddressPacket> TMacAddressPacket::Parse(const QByteArray& p)
{
    if (!Fits(MacAddress, p))
        return std::nullopt;
    TMacAddressPacket m;
    for (int i = 0; i < 6; ++i)
        m.Mac[size_t(i)] = U8(p, 1 + i);
    return m;
}

QByteArray TTestStatusPacket::Build() const
{
    QByteArray p = BlankPacket(TestStatus, 4);
    PutU8(p, 1, RequestState);
    PutU8(p, 2, BufferCapacity);
    PutU8(p, 3, BufferState);
    return p;
}

std::optional<TTestStatusPacket> TTestStatusPacket::Parse(const QByteArray& p)
{
    if (!Fits(TestStatus, p))
        return std::nullopt;
    // The aggregate order matches bytes 1, 2 and 3: request state, buffer capacity, buffer state.
    return TTestStatusPacket{U8(p, 1), U8(p, 2), U8(p, 3)};
}

QByteArray TTestResultsPacket::Build() const
{
    QByteArray p = BlankPacket(TestResults, 6);
    PutU8(p, 1, Bits);
    PutU16BE(p, 2, PrimaryCode);
    PutU16BE(p, 4, SecondaryCode);
    return p;
}

std::optional<TTestResultsPacket> TTestResultsPacket::Parse(const QByteArray& p)
{
    if (!Fits(TestResults, p))
        return std::nullopt;
    return TTestResultsPacket{U8(p, 1), U16BE(p, 2), U16BE(p, 4)};
}

QByteArray TNetworkConfigPacket::Build() const
{
    QByteArray p = BlankPacket(NetworkConfig, 22);
    PutU32BE(p, 1, Ip);
    PutU32BE(p, 5, Mask);
    PutU32BE(p, 9, Gateway);
    PutU32BE(p, 13, Dns);
    PutU8(p, 17, Dhcp);
    // DHCP takes byte 17 and the WAN address bytes 18-21, which fills the 22-byte payload exactly.
    PutU32BE(p, 18, Wan);
    return p;
}

std::optional<TNetworkConfigPacket> TNetworkConfigPacket::Parse(const QByteArray& p)
{
    if (!Fits(NetworkConfig, p))
        return std::nullopt;
    // The aggregate follows the struct's field order Ip, Mask, Gateway, Dns, Dhcp, Wan, which is
    // also the wire order.
    return TNetworkConfigPacket{U32BE(p, 1), U32BE(p, 5), U32BE(p, 9), U32BE(p, 13), U8(p, 17), U32BE(p, 18)};
}
