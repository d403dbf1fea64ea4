#pragma once
// Receiver packets of the live stream and the band scan. Values are as they lie in the packet:
// the peak doubling and unit handling belong to the decoding, not here.
#include "link/PacketIds.h"
#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

struct TMeasurementPacket {
    uint32_t Uptime = 0;   // 10 ms ticks, big-endian
    float Mpx = 0;         // floats little-endian, kHz (percent of 75 kHz in RBDS mode)
    float MpxPositive = 0; // half the positive peak
    float MpxNegative = 0; // half the negative peak
    float MpxMean = 0;
    float MpxMinimum = 0;
    float Left = 0;        // dB
    float Right = 0;       // dB
    float Rf = 0;          // dBuV
    float Pilot = 0;
    float Rds = 0;
    float Multipath = 0;   // %
    float RdsQuality = 0;  // %
    float Ber = 0;
    int FrequencyKHz = 0;  // 10 kHz units on the wire
    uint8_t Indicators = 0;
    bool HasGroups = false; // the 64-byte form
    uint16_t GroupsA = 0;   // bit n: group nA seen
    uint16_t GroupsB = 0;

    bool Stereo() const { return (Indicators & 3) == 1; }
    bool RdsIndicator() const { return (Indicators & 4) != 0; }
    static uint8_t MakeIndicators(bool stereo, bool rds) { return uint8_t((stereo ? 1 : 0) | (rds ? 4 : 0)); }

    QByteArray Build() const; // 60 bytes, or 64 with HasGroups
    static std::optional<TMeasurementPacket> Parse(const QByteArray& payload);
};

struct TScanDataPacket {
    int FirstKHz = 0;              // 24-bit kHz
    std::vector<uint16_t> Levels;  // hundredths of a dBuV, big-endian

    static constexpr int MaxLevels = (255 - 5) / 2;
    QByteArray Build() const; // at most MaxLevels levels travel
    // Refuses a packet whose count promises more levels than it carries.
    static std::optional<TScanDataPacket> Parse(const QByteArray& payload);
};

namespace MeasurementOffset {
constexpr int Uptime = 1, Mpx = 5, MpxPositive = 9, MpxNegative = 13, MpxMean = 17, MpxMinimum = 21,
              Left = 25, Right = 29, Rf = 33, Pilot = 37, Rds = 41, Multipath = 45, RdsQuality = 49,
              Ber = 53, Frequency = 57, Indicators = 59, GroupsA = 60, GroupsB = 62;
}
