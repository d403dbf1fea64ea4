#pragma once
// The live readings of one device window apart from their widgets: the eleven deviation
// collectors fed by Measurement packets, the redraw throttle with its buffering period, and
// the RDS group indicators. The window asks it what to show and when.
#include "analysis/TFMCollector.h"
#include "monitor/TMeasurement.h"
#include "monitor/TRdsGroupDetector.h"
#include "monitor/TRedrawThrottle.h"
#include <array>

struct TChannelStats {
    double Minimum = 0;
    double Mean = 0;
    double Maximum = 0;
};

class TLiveReadings {
public:
    explicit TLiveReadings(const TClock& clock = TClock::System());

    // Notes the packet's handling delay, then feeds every channel to its collector, unless the
    // buffering period after a reset still runs. Returns false while buffering.
    bool Feed(const TMeasurement& m, TDateTime arrival);
    // Collectors, group indicators and the buffering period start afresh.
    void Reset();

    // The window span in minutes (1-3): every collector shows that much of its history.
    void SetWindowSpan(int minutes);
    int WindowSpan() const { return span_; }
    int MaxWindowSpan() const;
    // Lower and upper limit, in shown units, of the five deviation collectors.
    void SetDeviationThresholds(double lower, double upper);

    TFMCollector& Collector(TMeasChannel c) { return collectors_[size_t(c)]; }
    const TFMCollector& Collector(TMeasChannel c) const { return collectors_[size_t(c)]; }
    TChannelStats Stats(TMeasChannel c) const;
    TRedrawThrottle& Throttle() { return throttle_; }
    const TRedrawThrottle& Throttle() const { return throttle_; }
    // Lights and darkens group indicators from a 64-byte packet; true when one changed.
    bool UpdateGroups(const TMeasurement& m);
    const TRdsGroupDetector& Groups() const { return groups_; }
    TRdsGroupDetector& Groups() { return groups_; }

    // Time since the MPX total collector's first sample, for the information line.
    qint64 MeasureTimeMs() const;

private:
    const TClock& clock_;
    std::array<TFMCollector, MeasChannelCount> collectors_;
    TRedrawThrottle throttle_;
    TRdsGroupDetector groups_;
    int span_ = 1;
};
