#pragma once
// Packets the program sends to a receiver (the receiver side parses them with the same code).
// Payloads include the id byte and no length byte: framing is the automaton's job.
#include "link/PacketIds.h"
#include <QByteArray>
#include <cstdint>
#include <optional>

// Id-only packets: RequestSettings, RequestSerial, KeepAlive, RequestMac, ResetDevice,
// RequestVersion, RequestNetwork, FormatStorage, RequestIfm.
QByteArray BuildRequest(TPacketId id);

struct TLoginPacket {
    QByteArray Password; // 8-bit text; the first 20 characters travel, space padded
    QByteArray Build() const;
    static std::optional<TLoginPacket> Parse(const QByteArray& payload); // Password keeps its padding
};

struct TTunePacket {
    int FrequencyKHz = 0; // travels in 10 kHz units
    QByteArray Build() const;
    static std::optional<TTunePacket> Parse(const QByteArray& payload);
};

struct TStartScanPacket {
    int StepKHz = 5;
    int StartKHz = 87000; // 10 kHz units on the wire
    int StopKHz = 108000;
    QByteArray Build() const;
    static std::optional<TStartScanPacket> Parse(const QByteArray& payload);
};

struct TRequestTestPacket {
    uint8_t Kind = 3;
    QByteArray Build() const;
    static std::optional<TRequestTestPacket> Parse(const QByteArray& payload);
};

struct TSetClockPacket {
    uint32_t UtcSeconds = 0; // since 1970-01-01, little-endian on the wire
    QByteArray Build() const;
    static std::optional<TSetClockPacket> Parse(const QByteArray& payload);
};

struct TSetWanAddressPacket {
    uint32_t Wan = 0; // IPv4, first octet in the top byte
    QByteArray Build() const;
    static std::optional<TSetWanAddressPacket> Parse(const QByteArray& payload);
};

// A settings section in either direction: SectionUpload (6, 7, 8, 20, 37, 43) from the program,
// SectionData (6, 7, 8, 20, 37, 42) from the receiver. Ids 7 and 20 carry an index byte first
// (mail account string 0-7, or channel; for SectionData 20 the first of up to seven channels).
struct TSectionPacket {
    TPacketId Id = SectionData1;
    int Index = -1;   // -1 for ids without an index byte
    QByteArray Bytes; // section bytes, or for SectionData 20 the whole 16-byte records
    QByteArray Build() const;
    static bool HasIndex(TPacketId id) { return id == SectionUploadMail || id == SectionUploadChannel; }
    static std::optional<TSectionPacket> Parse(TPacketDir dir, const QByteArray& payload);
};
