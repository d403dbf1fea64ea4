#pragma once
// The content of the band scan chart without the drawing: the points as they arrive, the
// displayed (raw or smoothed) spectrum, the reference level and marker, the peaks above the
// reference, zoom and scrolling of the frequency axis, and the peak a double click tunes to.
// The page draws what this holds; tests check the arithmetic directly.
#include <QString>
#include <vector>

struct TBandPoint {
    double FrequencyKHz = 0;
    double Level = 0; // hundredths of a dBuV
};

struct TBandPeak {
    int FrequencyKHz = 0;
    int Level = 0;
    int Index = 0; // of the point in the displayed series
    bool Visible = false;
};

struct TAxisRange {
    double Min = 0;
    double Max = 0;
    double Width() const { return Max - Min; }
    bool operator==(const TAxisRange&) const = default;
};

// Uniform cubic B-spline through the points as control polygon, factor samples per segment;
// the ends stay where they are. Fewer than three points pass through unchanged.
std::vector<TBandPoint> SmoothBand(const std::vector<TBandPoint>& points, int factor = 4);

class TBandAnalyzer {
public:
    static constexpr int MinZoom = 100;
    static constexpr int MaxZoom = 180;
    // The frequency axis never gets narrower than this, however small the scan range.
    static constexpr int MinSpanKHz = 100;
    enum TZoomMode { zmFromCenter = 0, zmFromMarker = 1 };

    TBandAnalyzer();

    void SetStartFrequency(int kHz);
    void SetStopFrequency(int kHz);
    void SetLevelMaximum(int level) { m_levelMax = level; }
    int StartFrequency() const { return m_start; }
    int StopFrequency() const { return m_stop; }
    int LevelMaximum() const { return m_levelMax; }
    // start-stop, widened to MinSpanKHz inside the band when the scan range is narrower.
    TAxisRange FullRange() const;

    void SetTitle(const QString& title) { m_title = title; }
    QString Title() const { return m_title; }

    // Appends a point to the raw and displayed series and moves the marker to it.
    void AddPoint(int kHz, int level);
    // Empties the series, the raw points and the peaks, clears the title; zoom back to 1:1.
    void Clear();
    int PointCount() const { return int(m_raw.size()); }
    const std::vector<TBandPoint>& RawPoints() const { return m_raw; }
    const std::vector<TBandPoint>& Displayed() const { return m_shown; }

    // The displayed series becomes the smoothed or the raw one; the peaks are forgotten.
    void SetSmooth(bool on);
    bool Smooth() const { return m_smooth; }

    void SetReferenceLevel(double level) { m_reference = level; }
    double ReferenceLevel() const { return m_reference; }
    void SetMarker(double kHz) { m_marker = kHz; }
    double Marker() const { return m_marker; }
    // The displayed level at the marker, interpolated between the neighbouring points of the
    // visible range; false when no two points enclose the marker there.
    bool MarkerLevel(double* level) const;

    // Runs the peak search over the displayed series with the reference level: one peak per
    // maximal run of points at or above it, at its highest (first highest) point.
    void FindPeaks();
    const std::vector<TBandPeak>& Peaks() const { return m_peaks; }
    // Index into Peaks() of the visible peak nearest to kHz (first of equal distances), or -1.
    int NearestVisiblePeak(double kHz) const;
    // The peak filled with the active colour: nearest to the tuned frequency when that lies
    // in start-stop; -1 for none.
    int ActivePeak() const;

    void SetTunedFrequency(int kHz) { m_tuned = kHz; }
    int TunedFrequency() const { return m_tuned; }
    // The nearest visible peak becomes the tuned frequency and is returned; -1 (nothing
    // changes) without a visible peak.
    int DoubleClick(double kHz);

    // Zoom in percent, 100-180 in steps the window chooses. Values outside, the current
    // value, or an empty spectrum are ignored (false).
    bool SetZoom(int percent);
    int Zoom() const { return m_zoom; }
    void SetZoomMode(int mode) { m_zoomMode = mode == zmFromMarker ? zmFromMarker : zmFromCenter; }
    int ZoomMode() const { return m_zoomMode; }
    // The visible part of the frequency axis; always inside FullRange and never empty.
    TAxisRange View() const { return m_view; }
    bool ScrollBarVisible() const { return m_zoom > MinZoom; }
    // Scroll bar: positions FullRange().Min .. ScrollMax(), the position is the axis minimum.
    int ScrollMax() const;
    int ScrollPosition() const { return int(m_view.Min + 0.5); }
    // The bar moved: same width from position on, kept inside the range.
    void ScrollTo(double position);
    // A pan of the chart to range; refused (false, nothing changes) when it leaves start-stop.
    bool PanTo(const TAxisRange& range);

private:
    void RebuildDisplayed();
    void ResetView();
    TAxisRange Fit(double centre, double width) const;

    int m_start = 87000;
    int m_stop = 108000;
    int m_levelMax = 10000;
    QString m_title;
    std::vector<TBandPoint> m_raw;
    std::vector<TBandPoint> m_shown;
    std::vector<TBandPeak> m_peaks;
    bool m_smooth = false;
    double m_reference = 0;
    double m_marker = 87000;
    int m_tuned = 0;
    int m_zoom = MinZoom;
    int m_zoomMode = zmFromCenter;
    TAxisRange m_view;
};
