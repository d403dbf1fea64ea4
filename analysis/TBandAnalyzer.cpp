/*
 * Holds the band scan chart's state and arithmetic. Points arrive through AddPoint into a raw
 * series, which is copied raw or smoothed into the displayed series. The marker readout and the
 * peak search both read that displayed series. The visible frequency view is derived from start
 * and stop through FullRange; zoom, scrolling and panning reshape it inside that range through Fit
 * or a direct bounds check. Changing start or stop, or clearing, puts zoom back to 1:1 and the
 * view to the full range.
 */
#include "analysis/TBandAnalyzer.h"
#include <algorithm>
#include <cmath>

namespace {

// FM band limits in kHz; a widened narrow scan range is kept inside them.
constexpr int kBandLow = 87000;
constexpr int kBandHigh = 108000;

} // namespace

std::vector<TBandPoint> SmoothBand(const std::vector<TBandPoint>& points, int factor)
{
    const size_t n = points.size();
    // Fewer than three points, or a factor below 1, return the input unchanged.
    if (n < 3 || factor < 1)
        return points;
    // Mirrored phantom points at both ends put the curve's ends on the first and last point.
    const auto at = [&](long i) -> TBandPoint {
        if (i < 0)
            return {2 * points[0].FrequencyKHz - points[1].FrequencyKHz, 2 * points[0].Level - points[1].Level};
        if (i >= long(n))
            return {2 * points[n - 1].FrequencyKHz - points[n - 2].FrequencyKHz,
                    2 * points[n - 1].Level - points[n - 2].Level};
        return points[size_t(i)];
    };
    std::vector<TBandPoint> out;
    // Each of the n-1 segments yields factor samples, plus one closing sample, so 10 points with
    // factor 4 give 37 samples.
    out.reserve((n - 1) * size_t(factor) + 1);
    for (long s = 0; s + 1 < long(n); ++s) {
        const TBandPoint p0 = at(s - 1), p1 = at(s), p2 = at(s + 1), p3 = at(s + 2);
        for (int k = 0; k < factor; ++k) {
            // t runs from 0 up to but not including 1, because the next segment's t = 0 sample
            // covers the joint.
            const double t = double(k) / factor, t2 = t * t, t3 = t2 * t;
            // The four uniform cubic B-spline weights sum to 1. At t = 0 the sample is (p0 + 4·p1
            // + p2) / 6, which with the mirrored phantom at the start lands exactly on the first
            // point.
            const double b0 = (1 - 3 * t + 3 * t2 - t3) / 6;
            const double b1 = (4 - 6 * t2 + 3 * t3) / 6;
            const double b2 = (1 + 3 * t + 3 * t2 - 3 * t3) / 6;
            const double b3 = t3 / 6;
            out.push_back({b0 * p0.FrequencyKHz + b1 * p1.FrequencyKHz + b2 * p2.FrequencyKHz + b3 * p3.FrequencyKHz,
                           b0 * p0.Level + b1 * p1.Level + b2 * p2.Level + b3 * p3.Level});
        }
    }
    // The closing sample is the t = 0 weight set around the last point. With the phantom p2 = 2·p1
    // - p0, the sum (p0 + 4·p1 + 2·p1 - p0) / 6 equals p1, so the curve ends on the last point.
    const TBandPoint p0 = at(long(n) - 2), p1 = at(long(n) - 1), p2 = at(long(n));
    out.push_back({(p0.FrequencyKHz + 4 * p1.FrequencyKHz + p2.FrequencyKHz) / 6, (p0.Level + 4 * p1.Level + p2.Level) / 6});
    return out;
}

TBandAnalyzer::TBandAnalyzer()
{
    // Sets the view from the default 87000-108000 range, so View is valid before any setter runs.
    ResetView();
}

void TBandAnalyzer::SetStartFrequency(int kHz)
{
    m_start = kHz;
    m_zoom = MinZoom;
    ResetView();
}

void TBandAnalyzer::SetStopFrequency(int kHz)
{
    m_stop = kHz;
    m_zoom = MinZoom;
    ResetView();
}

TAxisRange TBandAnalyzer::FullRange() const
{
    // Start and stop may come in either order.
    double lo = std::min(m_start, m_stop), hi = std::max(m_start, m_stop);
    if (hi - lo < MinSpanKHz) {
        const double centre = (lo + hi) / 2;
        // Example: start = stop = 100000 gives 99950-100050. At 107980 the upper end 108030 passes
        // the band, so the span becomes 107900-108000.
        lo = std::max<double>(kBandLow, centre - MinSpanKHz / 2.0);
        hi = lo + MinSpanKHz;
        if (hi > kBandHigh) {
            hi = kBandHigh;
            lo = hi - MinSpanKHz;
        }
    }
    return {lo, hi};
}

void TBandAnalyzer::AddPoint(int kHz, int level)
{
    m_raw.push_back({double(kHz), double(level)});
    // The new point is appended to the displayed series unsmoothed; only RebuildDisplayed rebuilds
    // it from the raw points.
    m_shown.push_back(m_raw.back());
    m_marker = kHz;
}

void TBandAnalyzer::Clear()
{
    m_raw.clear();
    m_shown.clear();
    m_peaks.clear();
    m_title.clear();
    m_zoom = MinZoom;
    ResetView();
}

void TBandAnalyzer::SetSmooth(bool on)
{
    m_smooth = on;
    RebuildDisplayed();
    // Peak indices point into the displayed series, whose length and positions have just changed,
    // so the old peaks are dropped.
    m_peaks.clear();
}

void TBandAnalyzer::RebuildDisplayed()
{
    m_shown = m_smooth ? SmoothBand(m_raw) : m_raw;
}

bool TBandAnalyzer::MarkerLevel(double* level) const
{
    if (m_marker < m_view.Min || m_marker > m_view.Max)
        return false;
    // lower_bound needs the displayed series in rising frequency; it finds the first point at or
    // above the marker.
    const auto after = std::lower_bound(m_shown.begin(), m_shown.end(), m_marker,
                                        [](const TBandPoint& p, double f) { return p.FrequencyKHz < f; });
    if (after == m_shown.end())
        return false;
    if (after->FrequencyKHz == m_marker) {
        *level = after->Level;
        return true;
    }
    // A marker below the first point has no left neighbour.
    if (after == m_shown.begin())
        return false;
    const TBandPoint& a = *(after - 1);
    const TBandPoint& b = *after;
    // Both neighbours must lie in the view, so the readout never interpolates toward a point
    // scrolled out of sight.
    if (a.FrequencyKHz < m_view.Min || b.FrequencyKHz > m_view.Max)
        return false;
    *level = a.Level + (b.Level - a.Level) * (m_marker - a.FrequencyKHz) / (b.FrequencyKHz - a.FrequencyKHz);
    return true;
}

void TBandAnalyzer::FindPeaks()
{
    // Every known peak is hidden first. Peaks found again are shown; the rest stay in the list
    // hidden.
    for (TBandPeak& p : m_peaks)
        p.Visible = false;
    const double r = m_reference;
    const int last = int(m_shown.size()) - 1;
    double m = 0;
    int candidate = 0;
    bool found = false;
    for (int i = 0; i <= last; ++i) {
        const double level = m_shown[size_t(i)].Level;
        // A point at or above the reference belongs to the current run. Only a strictly higher
        // level moves the candidate, so the first of equal tops wins. Because m starts at 0, a
        // level at or below 0 never becomes a candidate.
        if (r <= level && level > m) {
            m = level;
            candidate = i;
            found = true;
        }
        if (m != 0 && i == last)
            found = true;
        // While inside a run, or before any run, the loop keeps going. A point below the
        // reference, or the last point, closes a run that has a candidate. Example: reference 3000
        // and levels 2000, 3500, 4000, 4000, 2500 give one peak at index 2.
        if ((level >= r && i != last) || !found)
            continue;
        // Matching by index keeps one entry per top across repeated searches; a known top is only
        // made visible again.
        const auto known = std::find_if(m_peaks.begin(), m_peaks.end(), [&](const TBandPeak& p) { return p.Index == candidate; });
        if (known != m_peaks.end()) {
            known->Visible = true;
        } else {
            const TBandPoint& c = m_shown[size_t(candidate)];
            m_peaks.push_back({int(std::lround(c.FrequencyKHz)), int(std::lround(c.Level)), candidate, true});
        }
        // Clears the running maximum and the flag so the next run starts afresh.
        m = 0;
        found = false;
    }
}

int TBandAnalyzer::NearestVisiblePeak(double kHz) const
{
    int best = -1;
    double bestDistance = 0;
    for (size_t i = 0; i < m_peaks.size(); ++i) {
        if (!m_peaks[i].Visible)
            continue;
        const double d = std::abs(m_peaks[i].FrequencyKHz - kHz);
        // The strict comparison keeps the first of equally distant peaks.
        if (best < 0 || d < bestDistance) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

int TBandAnalyzer::ActivePeak() const
{
    // Compares against the raw start and stop, not the widened FullRange.
    if (m_tuned < m_start || m_tuned > m_stop)
        return -1;
    return NearestVisiblePeak(m_tuned);
}

int TBandAnalyzer::DoubleClick(double kHz)
{
    const int i = NearestVisiblePeak(kHz);
    if (i < 0)
        return -1;
    // The tuned frequency snaps to the peak's rounded frequency.
    m_tuned = m_peaks[size_t(i)].FrequencyKHz;
    return m_tuned;
}

bool TBandAnalyzer::SetZoom(int percent)
{
    if (percent < MinZoom || percent > MaxZoom || percent == m_zoom || m_raw.empty())
        return false;
    m_zoom = percent;
    if (percent == MinZoom) {
        ResetView();
        return true;
    }
    const TAxisRange full = FullRange();
    // 100% gives the full width and 180% gives about 0.11 of it. Example: a 21000 kHz range at
    // 150% gives (1.333 - 1) × 21000 = 7000 kHz.
    const double width = (200.0 / percent - 1.0) * full.Width();
    const double centre = m_zoomMode == zmFromMarker ? m_marker : (full.Min + full.Max) / 2;
    m_view = Fit(centre, width);
    return true;
}

TAxisRange TBandAnalyzer::Fit(double centre, double width) const
{
    // A marker near an edge moves the window inside the range rather than past it.
    const TAxisRange full = FullRange();
    // The width is kept between 1 kHz and the full width, so the view is never empty or wider than
    // the range.
    width = std::clamp(width, 1.0, full.Width());
    // Example: full range 87000-108000, width 7000 and centre 88000 give 84500, which is clamped
    // to 87000, so the view is 87000-94000.
    double lo = std::clamp(centre - width / 2, full.Min, full.Max - width);
    return {lo, lo + width};
}

void TBandAnalyzer::ResetView()
{
    m_view = FullRange();
}

int TBandAnalyzer::ScrollMax() const
{
    // The largest axis minimum the bar can reach; there the view ends at FullRange().Max.
    return int(std::lround(FullRange().Max - m_view.Width()));
}

void TBandAnalyzer::ScrollTo(double position)
{
    // The position is the new minimum, but Fit takes a centre, hence the added half width. Fit's
    // clamp keeps the window inside the range.
    m_view = Fit(position + m_view.Width() / 2, m_view.Width());
}

bool TBandAnalyzer::PanTo(const TAxisRange& range)
{
    const TAxisRange full = FullRange();
    // Written as a negation so that a NaN width is refused as well.
    if (!(range.Width() > 0) || range.Min < full.Min || range.Max > full.Max)
        return false;
    m_view = range;
    return true;
}
