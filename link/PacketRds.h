#pragma once
// Receiver RDS packets 15-19, raw as they lie; texts stay 8-bit RDS characters.
#include "link/PacketIds.h"
#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

struct TRdsPiPtyPacket {
    uint16_t Pi = 0;
    uint8_t Pty = 0; // 0-31
    bool Tp = false;
    QByteArray Build() const;
    static std::optional<TRdsPiPtyPacket> Parse(const QByteArray& payload);
};

struct TRdsPsFlagsPacket {
    QByteArray Ps;    // 8 characters, space padded by the builder
    bool Ta = false;
    bool Music = false;
    uint8_t Di = 0;   // decoder identification, bits 0-3
    QByteArray Build() const;
    static std::optional<TRdsPsFlagsPacket> Parse(const QByteArray& payload);
};

struct TRdsRadioTextPacket {
    QByteArray Text;  // 64 characters, space padded by the builder
    bool TextB = false;
    QByteArray Build() const;
    static std::optional<TRdsRadioTextPacket> Parse(const QByteArray& payload);
};

// The 34 clock-time bits of group 4A: a 17-bit Modified Julian Day and a 17-bit time word
// (hour << 12 | minute << 6 | sign << 5 | offset in half hours).
struct TRdsClockTimePacket {
    uint32_t Mjd = 0;
    uint32_t TimeWord = 0;
    static uint32_t MakeTimeWord(int hour, int minute, int offsetHalfHours);
    QByteArray Build() const;
    static std::optional<TRdsClockTimePacket> Parse(const QByteArray& payload);
};

struct TRdsAltFreqsPacket {
    uint8_t Method = 1;          // 1 = A, 2 = B
    std::vector<uint8_t> Codes;  // method B: tuned code first, then pairs
    QByteArray Build() const;
    // Refuses a packet whose count promises more codes than it carries.
    static std::optional<TRdsAltFreqsPacket> Parse(const QByteArray& payload);
};
