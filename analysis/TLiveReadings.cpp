/*
 * Feeds each measurement packet to one collector per channel, gated by a redraw throttle that
 * drops packets while it is buffering, and keeps the window span, deviation thresholds and RDS
 * group indicators alongside. Reset clears the collectors, groups and throttle together. The clock
 * passed in drives the throttle, the group timing and the measure time.
 */
#include "analysis/TLiveReadings.h"
#include <algorithm>
#include <cmath>

namespace {
constexpr int kMsPerMinute = 60000;
constexpr double kMsPerDay = 86400000.0;
} // namespace

TLiveReadings::TLiveReadings(const TClock& clock) : clock_(clock), throttle_(clock)
{
    // Only channels whose channel info asks for it keep a distribution.
    for (int c = 0; c < MeasChannelCount; ++c)
        collectors_[size_t(c)].SetDistributionEnabled(MeasChannelInfo(TMeasChannel(c)).KeepsDistribution);
    // Starts every collector with a one-minute window, clamped against collector 0's retention.
    SetWindowSpan(1);
}

bool TLiveReadings::Feed(const TMeasurement& m, TDateTime arrival)
{
    // The throttle sees every arrival, including the packets this call rejects.
    throttle_.NoteArrival(arrival);
    if (throttle_.IsBuffering())
        return false;
    for (int c = 0; c < MeasChannelCount; ++c)
        collectors_[size_t(c)].AddSample(m.DeviceTimeMs(), TFMCollector::mmLarger, arrival, m.Values[size_t(c)]);
    return true;
}

void TLiveReadings::Reset()
{
    for (TFMCollector& c : collectors_)
        c.Reset();
    groups_.Reset();
    throttle_.Reset();
}

void TLiveReadings::SetWindowSpan(int minutes)
{
    // For example, with a retention of 180000 ms the upper limit is 3, so a request of 5 becomes 3
    // and a request of 0 becomes 1.
    span_ = std::clamp(minutes, 1, MaxWindowSpan());
    for (TFMCollector& c : collectors_)
        c.SetWindowSpanMs(span_ * kMsPerMinute);
}

int TLiveReadings::MaxWindowSpan() const
{
    // Integer division rounds down, so 150000 ms gives 2; a retention under one minute still
    // allows 1.
    return std::max(1, collectors_[0].RetentionMs() / kMsPerMinute);
}

void TLiveReadings::SetDeviationThresholds(double lower, double upper)
{
    for (TMeasChannel c : {mcMpx, mcMpxPositive, mcMpxNegative, mcMpxMean, mcMpxMinimum})
        Collector(c).SetThresholds(lower, upper);
}

TChannelStats TLiveReadings::Stats(TMeasChannel c) const
{
    const TFMCollector& col = Collector(c);
    return {col.Minimum(), col.Mean(), col.Maximum()};
}

bool TLiveReadings::UpdateGroups(const TMeasurement& m)
{
    if (!m.HasGroups)
        return false;
    return groups_.Update(m.GroupsA, m.GroupsB, clock_.SteadyMs());
}

qint64 TLiveReadings::MeasureTimeMs() const
{
    const TFMCollector& c = Collector(mcMpx);
    // With no samples this returns 0 rather than measuring from an unset base time.
    if (c.SampleCount() == 0)
        return 0;
    // TDateTime counts days, so half a day since the base gives 43200000 ms.
    return std::llround((clock_.Now() - c.BaseTime()) * kMsPerDay);
}
