#pragma once
// Receiver packets of the maintenance page: device status, MAC, notification test, network.
#include "link/PacketIds.h"
#include <QByteArray>
#include <array>
#include <cstdint>
#include <optional>

// DeviceStatus mixes byte orders: sizes and the FTP port little-endian, the charge cycles and
// the fan speed big-endian, floats little-endian. The fan fields follow the 68-byte layout on
// newer firmware.
struct TDeviceStatusPacket {
    uint8_t Year = 0;     // two digits
    uint8_t Month = 0;    // 0-11
    uint8_t Day = 1;
    uint8_t Hour = 0, Minute = 0, Second = 0;
    uint8_t StorageState = 0;
    uint8_t StorageError = 0;
    uint32_t SpaceTotal = 0; // bytes
    uint32_t SpaceFree = 0;
    uint8_t StorageFull = 0;
    uint8_t FtpSession = 0;
    uint8_t BatteryState = 0;
    uint16_t ChargeCycles = 0;
    float BatteryVoltage = 0;
    float Temperature = 0;
    uint8_t GsmState = 0;
    uint8_t GsmSignal = 0;
    uint8_t GsmBer = 99;
    QByteArray GsmOperator; // 17-byte field, 0-terminated
    uint32_t FtpClientIp = 0; // first octet in the top byte
    uint16_t FtpClientPort = 0;
    bool HasFan = false;
    uint16_t FanSpeed = 0;  // rpm
    uint8_t FanFlags = 0;   // bit 2 fitted, bit 0 warning, bit 1 failure

    QByteArray Build() const; // 68 bytes, 71 with HasFan
    static std::optional<TDeviceStatusPacket> Parse(const QByteArray& payload);
};

namespace DeviceStatusOffset {
constexpr int Year = 1, Month = 2, Day = 3, Hour = 4, Minute = 5, Second = 6, StorageState = 9,
              StorageError = 11, SpaceTotal = 13, SpaceFree = 17, StorageFull = 21, FtpSession = 24,
              BatteryState = 25, ChargeCycles = 26, BatteryVoltage = 28, Temperature = 32, GsmState = 36,
              GsmSignal = 37, GsmBer = 38, GsmOperator = 39, GsmOperatorSize = 17, FtpClientIp = 56,
              FtpClientPort = 66, FanSpeed = 68, FanFlags = 70;
}

struct TMacAddressPacket {
    std::array<uint8_t, 6> Mac{};
    QByteArray Build() const;
    static std::optional<TMacAddressPacket> Parse(const QByteArray& payload);
};

struct TTestStatusPacket {
    uint8_t RequestState = 0; // 0 requested, 1 queued, 2 already requested
    uint8_t BufferCapacity = 0;
    uint8_t BufferState = 0;  // 0 empty, 1 not empty, 2 full
    QByteArray Build() const;
    static std::optional<TTestStatusPacket> Parse(const QByteArray& payload);
};

struct TTestResultsPacket {
    uint8_t Bits = 0;          // bit 0 primary mail ... bit 7 SNMP trap; set = OK
    uint16_t PrimaryCode = 0;  // big-endian
    uint16_t SecondaryCode = 0;
    QByteArray Build() const;
    static std::optional<TTestResultsPacket> Parse(const QByteArray& payload);
};

// Addresses first octet first on the wire; held with the first octet in the top byte.
struct TNetworkConfigPacket {
    uint32_t Ip = 0, Mask = 0, Gateway = 0, Dns = 0;
    uint8_t Dhcp = 0;
    uint32_t Wan = 0;
    QByteArray Build() const;
    static std::optional<TNetworkConfigPacket> Parse(const QByteArray& payload);
};
