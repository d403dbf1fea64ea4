/*
 * Keeps one live quantity's samples in time order. They are keyed to the receiver's millisecond
 * clock but stamped in TDateTime days from the first sample's arrival. AddSample merges close
 * samples into the last point, trims history older than the retention once enough has piled up,
 * and feeds the running min, mean and max and the value distribution. ExtractWindow copies the
 * recent span into flat arrays for the chart. Distribution bins stay sorted by value; their
 * cumulative counts and shares are recomputed lazily on the next read after a change.
 */
#include "analysis/TFMCollector.h"
#include <algorithm>
#include <cmath>

namespace {

// TDateTime counts days, so milliseconds are divided by this.
constexpr double kMsPerDay = 86400000.0;
// The window arrays grow in multiples of 128 to limit reallocations.
constexpr qsizetype kGrowBy = 128;

auto BinAt(std::vector<TDevBin>& bins, double value)
{
    return std::lower_bound(bins.begin(), bins.end(), value,
                            [](const TDevBin& b, double v) { return b.Value < v; });
}

} // namespace

void TFMCollector::AddSample(qint64 deviceMs, int mergeMode, TDateTime arrival, double value)
{
    // Taken before this sample is added, so trimming starts only once two samples already exist.
    const bool hadTwo = samples_.size() >= 2;
    bool restarted = false;
    if (samples_.empty()) {
        baseTime_ = arrival;
        baseDeviceMs_ = deviceMs;
    } else if (deviceMs < samples_.back().DeviceMs) {
        // The receiver's clock started again (restart or counter wrap): restamp from the
        // arrival time, never behind the last kept point, so the history stays in time order.
        baseTime_ = std::max(arrival, samples_.back().Time + (MergeSpacingMs + 1) / kMsPerDay);
        baseDeviceMs_ = deviceMs;
        restarted = true;
    }

    // Example: with the last point at device time 1000, a sample at 1050 merges into it. One at
    // 1120 makes a new point, because the comparison uses the point's first DeviceMs. The first
    // two samples never merge.
    if (restarted || samples_.size() < 2 || deviceMs - samples_.back().DeviceMs > MergeSpacingMs) {
        // The stamp is the base time plus elapsed device milliseconds in days.
        samples_.push_back({value, deviceMs, baseTime_ + double(deviceMs - baseDeviceMs_) / kMsPerDay});
    } else {
        TFMSample& last = samples_.back();
        // The mean halves each time, so later samples weigh more: 10, 20, 30 give ((10 + 20) / 2 +
        // 30) / 2 = 22.5.
        if (mergeMode == mmMean)
            last.Value = (last.Value + value) / 2.0;
        else if (value > last.Value)
            last.Value = value;
    }
    if (hadTwo)
        Trim();

    // The statistics include merged samples, not just kept points.
    total_ += value;
    ++totalCount_;
    AddToDistribution(value);
    // The optionals stay empty until the first sample, so an all-negative history still gets a
    // correct maximum.
    if (!minimum_ || value < *minimum_)
        minimum_ = value;
    if (!maximum_ || value > *maximum_)
        maximum_ = value;
}

void TFMCollector::Reset()
{
    samples_.clear();
    baseTime_ = 0;
    baseDeviceMs_ = 0;
    minimum_.reset();
    maximum_.reset();
    total_ = 0;
    totalCount_ = 0;
    windowStart_ = windowEnd_ = 0;
    windowTimes_.clear();
    windowValues_.clear();
    bins_.clear();
    cumulativeDirty_ = false;
}

double TFMCollector::Mean() const
{
    return totalCount_ > 0 ? total_ / double(totalCount_) : 0.0;
}

void TFMCollector::Trim()
{
    const auto old = LastSampleBefore(samples_.back().Time - retentionMs_ / kMsPerDay);
    // Erases only when the last too-old sample sits beyond index TrimBatch, that is 102 or more
    // samples at once.
    if (old && *old > TrimBatch)
        samples_.erase(samples_.begin(), samples_.begin() + *old + 1);
}

std::optional<int> TFMCollector::LastSampleBefore(TDateTime x) const
{
    // When even the newest sample is at or before x, nothing is returned.
    if (samples_.empty() || samples_.back().Time <= x)
        return std::nullopt;
    // Finds the first sample at or after x; the one before it is the last older sample.
    const auto first = std::lower_bound(samples_.begin(), samples_.end(), x,
                                        [](const TFMSample& s, TDateTime t) { return s.Time < t; });
    if (first != samples_.begin())
        return int(first - samples_.begin()) - 1;
    if (samples_.front().Time == x)
        return 0;
    return std::nullopt;
}

bool TFMCollector::ExtractWindow()
{
    if (samples_.empty())
        return false;
    const double span = windowSpanMs_ / kMsPerDay;
    windowEnd_ = samples_.back().Time;
    // With no older sample, the window starts at the first kept sample.
    const int first = LastSampleBefore(windowEnd_ - span).value_or(0);
    windowStart_ = samples_[size_t(first)].Time;
    // Example: 20 s of samples with a 60 s span put the end at start + 60 s.
    if (windowEnd_ - windowStart_ < span)
        windowEnd_ = windowStart_ + span;

    const qsizetype n = qsizetype(samples_.size()) - first;
    if (windowTimes_.capacity() < n) {
        const qsizetype grown = (n + kGrowBy - 1) / kGrowBy * kGrowBy;
        windowTimes_.reserve(grown);
        windowValues_.reserve(grown);
    }
    windowTimes_.resize(n);
    windowValues_.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        const TFMSample& s = samples_[size_t(first + i)];
        windowTimes_[i] = s.Time;
        windowValues_[i] = s.Value;
    }
    return true;
}

void TFMCollector::SetThresholds(double lower, double upper)
{
    lower_ = lower;
    upper_ = upper;
    // A changed threshold gets its bin at once, so both thresholds stay on the chart.
    if (!bins_.empty()) {
        AddAnchorBin(lower);
        AddAnchorBin(upper);
    }
}

void TFMCollector::AddAnchorBin(double value)
{
    const auto at = BinAt(bins_, value);
    if (at != bins_.end() && at->Value == value)
        return;
    // An anchor bin has a count of 0, so it shows a share without adding a sample.
    bins_.insert(at, TDevBin{value, 0, 0, 0});
    cumulativeDirty_ = true;
}

void TFMCollector::AddToDistribution(double value)
{
    // The first sample creates the anchors at 0 and at both thresholds even while the distribution
    // is disabled.
    if (bins_.empty()) {
        AddAnchorBin(0.0);
        AddAnchorBin(lower_);
        AddAnchorBin(upper_);
    }
    if (!distributionEnabled_)
        return;
    // Rounds to 0.01, so 45.678 lands in bin 45.68.
    const double r = std::round(value * 100.0) / 100.0;
    const auto at = BinAt(bins_, r);
    if (at != bins_.end() && at->Value == r)
        ++at->Count;
    else
        bins_.insert(at, TDevBin{r, 1, 0, 0});
    cumulativeDirty_ = true;
}

void TFMCollector::UpdateCumulative() const
{
    if (!cumulativeDirty_)
        return;
    int32_t running = 0;
    // Walks from the highest value down, so each Cumulative counts the samples at or above its
    // bin.
    for (auto it = bins_.rbegin(); it != bins_.rend(); ++it) {
        running += it->Count;
        it->Cumulative = running;
    }
    const double all = bins_.empty() ? 0.0 : double(bins_.front().Cumulative);
    for (TDevBin& b : bins_)
        b.Percentage = all > 0 ? double(b.Cumulative) * 100.0 / all : 0.0;
    cumulativeDirty_ = false;
}

const std::vector<TDevBin>& TFMCollector::Bins() const
{
    UpdateCumulative();
    return bins_;
}

double TFMCollector::DistributionAt(double value) const
{
    // Exact equality works for the thresholds because their anchors store the identical values.
    for (const TDevBin& b : Bins())
        if (b.Value == value)
            return b.Percentage;
    return 0.0;
}

TDevColour TFMCollector::BinColour(double value, double lower, double upper, bool negative)
{
    // With equal thresholds, a value at or below them is green and a value above them is red.
    if (lower == upper)
        return value <= lower ? TDevColour::Green : value > upper ? TDevColour::Red : TDevColour::Yellow;
    // The comparisons here are strict, so a value exactly on a threshold takes the higher colour.
    // With lower 50, the value 50 is yellow here and green otherwise.
    if (negative)
        return value < lower ? TDevColour::Green : value < upper ? TDevColour::Yellow : TDevColour::Red;
    return value <= lower ? TDevColour::Green : value <= upper ? TDevColour::Yellow : TDevColour::Red;
}

TDistributionPoints TFMCollector::Distribution(bool negative) const
{
    TDistributionPoints p;
    const auto& bins = Bins();
    p.X.reserve(qsizetype(bins.size()));
    p.Y.reserve(qsizetype(bins.size()));
    p.Colours.reserve(qsizetype(bins.size()));
    for (const TDevBin& b : bins) {
        // Only the plotted position is mirrored; the colour uses the unmirrored value.
        p.X.push_back(negative ? -b.Value : b.Value);
        p.Y.push_back(b.Percentage);
        p.Colours.push_back(BinColour(b.Value, lower_, upper_, negative));
    }
    return p;
}
