#pragma once
#include <QString>
#include <array>
#include <cstdint>

// The eleven collected channels of a Measurement, in the order of their chart series tags
// (srMPX = 1 .. srRDS = 11).
enum TMeasChannel : int {
    mcMpx,
    mcMpxPositive,
    mcMpxNegative,
    mcMpxMean,
    mcMpxMinimum,
    mcLeft,
    mcRight,
    mcRf,
    mcMultipath,
    mcPilot,
    mcRds,
};
constexpr int MeasChannelCount = 11;

enum class TMeasUnit { Deviation, Decibel, DecibelMicroVolt, Percent };

struct TMeasChannelInfo {
    int Tag;                 // chart series tag
    int Offset;              // float offset in the packet
    bool Doubled;            // the packet carries half the peak
    bool KeepsDistribution;  // its collector keeps a value distribution
    const char* Caption;     // balloon caption, "" for channels without a balloon
    TMeasUnit Unit;
};

const TMeasChannelInfo& MeasChannelInfo(TMeasChannel channel);
// The channel's unit text; deviation channels carry unitText ("kHz", or "%" in RBDS mode).
QString MeasChannelUnit(TMeasChannel channel, const QString& unitText);

// One decoded Measurement, peaks already doubled.
struct TMeasurement {
    uint32_t Uptime = 0;     // receiver uptime in 10 ms ticks
    int FrequencyKHz = 0;
    std::array<double, MeasChannelCount> Values{};
    double RdsQuality = 0;   // %
    double Ber = 0;
    bool Stereo = false;
    bool RdsFlag = false;
    bool HasGroups = false;  // the 64-byte form
    uint16_t GroupsA = 0;    // bit n: group nA reported
    uint16_t GroupsB = 0;

    double Value(TMeasChannel c) const { return Values[size_t(c)]; }
    // False when a reading is NaN or infinite: such a packet says nothing and is not shown.
    bool Finite() const;
    qint64 DeviceTimeMs() const { return qint64(Uptime) * 10; }
};
