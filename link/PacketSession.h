#pragma once
// Receiver packets of the session: serial, login result, version block, status log lines.
#include "link/PacketIds.h"
#include <QByteArray>
#include <cstdint>
#include <optional>

struct TSerialReplyPacket {
    QByteArray Serial; // up to 8 characters; shorter serials end at a 0 byte
    QByteArray Build() const;
    static std::optional<TSerialReplyPacket> Parse(const QByteArray& payload);
};

struct TLoginReplyPacket {
    uint8_t Code = 2; // 2 accepted, 3 wrong password, 4 GSM, 5 SNMP, 6 unknown, 7 bad sequence
    QByteArray Build() const;
    static std::optional<TLoginReplyPacket> Parse(const QByteArray& payload);
};

// Texts are 0-terminated inside 9-byte fields: firmware at 1, its build at 10, the second
// version at 32, its build at 41.
struct TVersionBlockPacket {
    QByteArray Firmware;
    QByteArray FirmwareBuild;
    QByteArray Second;
    QByteArray SecondBuild;
    QByteArray Build() const;
    static std::optional<TVersionBlockPacket> Parse(const QByteArray& payload);
};

struct TStatusLogLinePacket {
    QByteArray Line; // no terminator on the wire; cut to what one frame carries
    QByteArray Build() const;
    static std::optional<TStatusLogLinePacket> Parse(const QByteArray& payload);
};
