/*
 * Describes the eleven measurement channels in one table indexed by TMeasChannel, giving each
 * channel its chart tag, packet offset, doubling and distribution flags, balloon caption and unit.
 * MeasChannelUnit turns that unit into display text, and TMeasurement::Finite decides whether a
 * decoded packet is worth showing.
 */
#include "monitor/TMeasurement.h"
#include "link/PacketMeasurement.h"
#include <algorithm>
#include <cmath>

namespace {
namespace O = MeasurementOffset;
using U = TMeasUnit;

// Rows must stay in TMeasChannel order, because MeasChannelInfo indexes this array by the enum
// value; the tags run from 1 to 11 in the same order.
const TMeasChannelInfo kChannels[MeasChannelCount] = {
    {1, O::Mpx, false, true, "MPX", U::Deviation},
    {2, O::MpxPositive, true, true, "MPX Pos", U::Deviation},
    {3, O::MpxNegative, true, true, "MPX Neg", U::Deviation},
    {4, O::MpxMean, false, false, "", U::Deviation},
    {5, O::MpxMinimum, false, false, "", U::Deviation},
    {6, O::Left, false, false, "LEFT", U::Decibel},
    {7, O::Right, false, false, "RIGHT", U::Decibel},
    {8, O::Rf, false, false, "RF", U::DecibelMicroVolt},
    {9, O::Multipath, false, false, "MULTIPATH", U::Percent},
    {10, O::Pilot, false, false, "PILOT", U::Deviation},
    {11, O::Rds, false, false, "RDS", U::Deviation},
};
} // namespace

const TMeasChannelInfo& MeasChannelInfo(TMeasChannel channel)
{
    // A channel outside 0..MeasChannelCount-1 falls back to row 0, the MPX entry, instead of
    // reading past the table.
    return kChannels[channel >= 0 && channel < MeasChannelCount ? channel : 0];
}

QString MeasChannelUnit(TMeasChannel channel, const QString& unitText)
{
    switch (MeasChannelInfo(channel).Unit) {
    case U::Deviation: return unitText;
    case U::Decibel: return QStringLiteral("dB");
    case U::DecibelMicroVolt: return QStringLiteral("dBµV");
    case U::Percent: return QStringLiteral("%");
    }
    return {};
}

bool TMeasurement::Finite() const
{
    return std::all_of(Values.begin(), Values.end(), [](double v) { return std::isfinite(v); }) && std::isfinite(RdsQuality)
        && std::isfinite(Ber);
}
