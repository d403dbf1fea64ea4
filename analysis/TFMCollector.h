#pragma once
#include "link/TDateTime.h"
#include <QVector>
#include <cstdint>
#include <optional>
#include <vector>

// One kept sample: the value, the receiver's running clock and the time stamp derived from it.
struct TFMSample {
    double Value = 0;
    qint64 DeviceMs = 0;
    TDateTime Time = 0;
};

// One distribution bin: how many samples fell on this value (rounded to 0.01) and the share of
// samples at or above it.
struct TDevBin {
    double Value = 0;
    int32_t Count = 0;
    int32_t Cumulative = 0;
    double Percentage = 0;
};

enum class TDevColour { Green, Yellow, Red };

// What a distribution chart draws: one point per bin, coloured against the thresholds.
struct TDistributionPoints {
    QVector<double> X;
    QVector<double> Y;
    QVector<TDevColour> Colours;
};

// The recent history of one live quantity, stamped by the receiver's own clock: the points of
// the time chart, minimum, mean and maximum since the last reset and, for the MPX deviation
// quantities, the share of samples at or above each deviation value.
class TFMCollector {
public:
    enum TMergeMode { mmLarger = 0, mmMean = 1 };

    static constexpr int DefaultWindowSpanMs = 60000;
    static constexpr int DefaultRetentionMs = 180000;
    static constexpr int MergeSpacingMs = 99;   // samples closer than this share one point
    static constexpr int TrimBatch = 100;       // trimming waits for more old samples than this

    void AddSample(qint64 deviceMs, int mergeMode, TDateTime arrival, double value);
    // Forgets samples, window, statistics and bins; the distribution flag and thresholds stay.
    void Reset();

    double Mean() const;
    double Minimum() const { return minimum_.value_or(0.0); }
    double Maximum() const { return maximum_.value_or(0.0); }
    int64_t TotalCount() const { return totalCount_; }

    int SampleCount() const { return int(samples_.size()); }
    const TFMSample& Sample(int i) const { return samples_[size_t(i)]; }
    // Time stamp of the first sample since the reset (the start of the measure time); 0 before.
    TDateTime BaseTime() const { return baseTime_; }

    int WindowSpanMs() const { return windowSpanMs_; }
    void SetWindowSpanMs(int ms) { windowSpanMs_ = ms; }
    int RetentionMs() const { return retentionMs_; }
    void SetRetentionMs(int ms) { retentionMs_ = ms; }

    // Copies the samples of the shown window into the window arrays; false while there are none.
    // The window reaches back to the last sample before end - span, so the line enters from the
    // left edge, and always covers at least the span.
    bool ExtractWindow();
    TDateTime WindowStart() const { return windowStart_; }
    TDateTime WindowEnd() const { return windowEnd_; }
    const QVector<double>& WindowTimes() const { return windowTimes_; }
    const QVector<double>& WindowValues() const { return windowValues_; }

    bool DistributionEnabled() const { return distributionEnabled_; }
    void SetDistributionEnabled(bool on) { distributionEnabled_ = on; }
    double LowerThreshold() const { return lower_; }
    double UpperThreshold() const { return upper_; }
    void SetThresholds(double lower, double upper);

    const std::vector<TDevBin>& Bins() const;
    // The share (percent) of samples at or above the bin holding exactly this value; 0 when no
    // bin holds it. The thresholds always have a bin.
    double DistributionAt(double value) const;
    // One point per bin; with negative the values are mirrored to the left of zero.
    TDistributionPoints Distribution(bool negative) const;
    static TDevColour BinColour(double value, double lower, double upper, bool negative);

    // Index of the last sample older than x; a first sample at exactly x also counts.
    std::optional<int> LastSampleBefore(TDateTime x) const;

private:
    void AddToDistribution(double value);
    void AddAnchorBin(double value);
    void Trim();
    void UpdateCumulative() const;

    std::vector<TFMSample> samples_;
    TDateTime baseTime_ = 0;
    qint64 baseDeviceMs_ = 0;
    int windowSpanMs_ = DefaultWindowSpanMs;
    int retentionMs_ = DefaultRetentionMs;

    std::optional<double> minimum_;
    std::optional<double> maximum_;
    double total_ = 0;
    int64_t totalCount_ = 0;

    TDateTime windowStart_ = 0;
    TDateTime windowEnd_ = 0;
    QVector<double> windowTimes_;
    QVector<double> windowValues_;

    bool distributionEnabled_ = false;
    double lower_ = 0;
    double upper_ = 0;
    // Sorted by value. Shares are recomputed only when someone looks at them.
    mutable std::vector<TDevBin> bins_;
    mutable bool cumulativeDirty_ = false;
};
