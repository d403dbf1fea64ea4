#pragma once
// The device window's "Band Analyzer" page: the scan range and step, "Start Scan", balloons,
// smoothing, zoom, the chart, and "Keep as baseline" with the list of carriers that appeared
// or disappeared since. The window forwards ScanData packets and the receiver's frequency
// here and supplies what the page needs of it through a TBandAnalyzerHost.
#include "analysis/TBandAnalyzer.h"
#include "analysis/TBandBaseline.h"
#include "analysis/TBandScan.h"
#include "monitor/TTranslator.h"
#include <QDateTime>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

class QCustomPlot;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QToolButton;
class TBandChart;
class TDeviceConfig;

struct TBandAnalyzerHost {
    std::function<TDeviceConfig*()> Config;        // nullptr without a device
    std::function<void()> SaveConfig;               // the record changed
    std::function<void(const QByteArray&)> Send;    // a packet to the receiver
    std::function<void(int kHz)> Tune;              // the window's tune request
    std::function<void(bool)> TuningEnabled;        // the window's tuning controls
    std::function<bool()> Connected;
};

class TBandAnalyzerPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultReference = 2500; // 25 dBuV: above the usual noise floor
    static constexpr int ZoomStep = 10;

    TBandAnalyzerPage(const TTranslator& tr, QWidget* parent = nullptr);

    void SetHost(TBandAnalyzerHost host) { m_host = std::move(host); }
    // Range, step, flags and colours of the device record.
    void ApplyDeviceRecord(const TDeviceConfig& config);

    // "Start Scan".
    void StartScan();
    // A ScanData payload; Dropped replies change nothing.
    TScanFeed ScanData(const QByteArray& payload);
    // The window's end-of-scan routine has re-tuned the receiver; the rest is done here.
    void EndOfScan();
    void SetTunedFrequency(int kHz);

    // "Keep as baseline" and the comparison with it.
    void KeepAsBaseline();
    void CompareWithBaseline();
    const std::vector<TBandDifference>& Differences() const { return m_differences; }

    // For printing: whether there is a spectrum to print, its chart and its heading lines
    // ("Band Analyzer", then the scan description and the time of printing).
    bool HasPrintData() const { return m_analyzer.PointCount() > 0; }
    QCustomPlot* Chart() const;
    QStringList PrintHeading(const QDateTime& at) const;

    TBandAnalyzer& Analyzer() { return m_analyzer; }
    const TBandAnalyzer& Analyzer() const { return m_analyzer; }
    const TBandScan& Scan() const { return m_scan; }
    TBandChart* BandChart() const { return m_chart; }

    QPushButton* btnStartScan;
    QDoubleSpinBox* edFrom;
    QDoubleSpinBox* edTo;
    QPushButton* btnFullRange;
    QSlider* tbScanStep;
    QLabel* lbScanStep;
    QPushButton* btnBalloons;
    QPushButton* btnSmooth;
    QToolButton* btnZoomIn;
    QToolButton* btnZoom11;
    QToolButton* btnZoomOut;
    QLabel* lbScanState;
    QPushButton* btnKeepBaseline;
    QDoubleSpinBox* edThreshold;
    QLabel* lbBaseline;
    QListWidget* lstDifferences;

Q_SIGNALS:
    void Drawn(QCustomPlot* chart);

private:
    QString T(const char* english) const { return m_tr(english); }
    TDeviceConfig* Config() const { return m_host.Config ? m_host.Config() : nullptr; }
    void Save();
    void SetRangeEnabled(bool on);
    void StepChanged(int position);
    void FullRangeClick();
    void BalloonsClick();
    void SmoothClick();
    void Zoom(int percent);
    void UpdateZoomButtons();
    void ShowScanState(const QString& text);
    QString BaselinePath() const;
    void RepaintTick();

    TTranslator m_tr;
    TBandAnalyzerHost m_host;
    TBandAnalyzer m_analyzer;
    TBandScan m_scan;
    TBandChart* m_chart;
    QTimer m_repaint;
    std::vector<TBandDifference> m_differences;
    bool m_smooth = false;
    bool m_dirty = false;
    bool m_tuningLocked = false;
    bool m_complete = false; // the points on the chart are a whole scan
    bool m_applying = false;
};
