#pragma once
// The live monitoring window of one receiver: it holds the session with the receiver, turns
// its measurement and RDS packets into meters, charts and texts, shows the connection state in
// a coloured status bar and offers tuning, presets, freezing, the map, the audio stream and the
// device status log.
#include "analysis/TLiveReadings.h"
#include "monitor/TDeviceSession.h"
#include "monitor/TMeasurementDecoder.h"
#include "monitor/TRdsDecoder.h"
#include "monitor/TStatusLog.h"
#include "monitor/ui/TMultiDisplay.h"
#include "registry/TDeviceFormBase.h"
#include <QSet>
#include <QWidget>
#include <functional>
#include <vector>

class QCustomPlot;
class QLabel;
class QTabWidget;
class TBalloon;
class TBandAnalyzerPage;
class TDeviceConfig;
struct TChartPrint;
class TDeviceStatusBar;
class TDeviationPage;
class TMaintenanceForm;
class TMetersPage;
class TRdsPage;
class TTimeChartPage;
class TStatusLogPage;
class TTuningPanel;
struct TMeasurement;

class TDeviceForm : public QWidget, public TDeviceFormBase {
    Q_OBJECT
public:
    // A window of its own on the desktop; the clock drives buffering and redraw spacing.
    explicit TDeviceForm(QWidget* parent = nullptr, const TClock& clock = TClock::System());
    ~TDeviceForm() override;

    // Device slots: binding, link status, packet batches, device actions.
    void SetDevice(TDev* dev) override;
    void DeviceStatus(TDev* dev, TConnStatus status) override;
    void DevicePackets(TDev* dev, const TChangeArray& packets, int32_t length) override;
    void DeviceAction(TDev* dev, TdAction action) override;
    void CloseForm() override;

    // Copies the device record into the controls: caption, span, series, presets, chart
    // colours, meter themes and zones, collector thresholds, Listen, pages of the mode.
    void ApplyDeviceRecord();
    void SetStatus(const QString& text, const QColor& bar, bool blink, const QColor& textColour);
    void SetControlsEnabled(bool on);
    void SetPagesEnabled(bool on);
    void ResetMeasurements();
    void ClearReadings();
    void RefreshCharts();
    // false: the receiver's RBDS mode, deviations in percent of 75 kHz.
    void SetDeviationUnit(bool kHzMode);
    bool IsBuffering();
    double LatencyMs() const;
    bool RbdsMode() const { return m_units.RbdsMode(); }
    QString UnitText() const { return m_units.UnitText(); }
    bool Closing() const { return m_closing; }
    // "Print": the charts as print pages (time chart, deviation, and the band scan when it
    // holds data), then the preview.
    std::vector<TChartPrint> PrintCharts();
    void PrintClick();

    TDeviceSession& Session() { return m_session; }
    TLiveReadings& Readings() { return m_readings; }
    TStatusLog& StatusLog() { return m_statusLog; }
    TMultiDisplay& Display() { return m_display; }
    // Charts actually drawn so far (a hidden or minimised window draws none).
    int ChartDraws() const { return m_chartDraws; }

    // Edits of the receiver's settings that wait for upload; the remote settings store fills
    // these in. Without them nothing is ever pending.
    struct TPendingEdits {
        std::function<bool()> Any;
        std::function<bool()> Validate; // the scheduler's checks; false keeps the window open
        std::function<void()> Commit;
        std::function<void()> Drop;
    };
    TPendingEdits PendingEdits;
    // The band analyzer's part of ending a scan, after the receiver has been re-tuned.
    std::function<void()> OnEndOfScan;
    // After the device record's colours and zones are applied (the receiver's own IF mute
    // threshold overrides the RF zones).
    std::function<void()> OnDeviceRecordApplied;
    // The "Settings" button; the settings part of the program sets it.
    std::function<void()> OnSettingsClick;
    bool ScanRunning = false;

    QTabWidget* pcMain;
    QWidget* tabMain;
    QWidget* tabRDS;
    QWidget* tabFMSpectrum;
    QWidget* tabMPXDev;
    QWidget* tabBandAnalyzer;
    QWidget* tabScheduler;
    QWidget* tabStatusLog;
    QWidget* tabMaintenance;
    TMaintenanceForm* Maintenance;
    TMetersPage* Meters;
    TRdsPage* Rds;
    TTimeChartPage* Spectrum;
    TDeviationPage* Deviation;
    TBandAnalyzerPage* BandAnalyzer;
    TStatusLogPage* StatusLogView;
    TTuningPanel* Panel;
    TDeviceStatusBar* StatusImage;
    // Warnings of the scheduler page: centred below the control it is anchored to, five seconds.
    TBalloon* WarningBalloon;
    QLabel* WarningText;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString T(const char* english) const;
    TDeviceConfig* Config() const;
    void BuildPages();
    void WireSession();
    void WireControls();
    void WireBandAnalyzer();

    void HandlePacket(const TChange& change);
    void HandleMeasurement(const TChange& change);
    void HandleRdsPacket(const QByteArray& p);
    void ShowRds(unsigned fields);

    void SetFreqClick();
    void PresetClick(int i);
    void StoreClick(int i);
    void FreezeClick();
    void ListenClick();
    void NotYetAvailable(const QString& what);
    void ColourClick(int row);
    void VisibilityClick(int row, bool on);
    void SpanChange(int position);
    void ConnectButton(const QString& caption, bool enabled);
    void EndOfScan();
    void ApplyPageVisibility();
    void UpdateListen();

    // Repaints a chart now if it can be seen, else when it next shows.
    void Replot(QCustomPlot* chart);
    void ReplotStale();
    void ChartDrawn(QCustomPlot* chart);

    const TClock& m_clock;
    TDeviceSession m_session;
    TLiveReadings m_readings;
    TMeasurementDecoder m_units;
    TRdsDecoder m_rds;
    TStatusLog m_statusLog;
    TMultiDisplay m_display;
    QSet<QCustomPlot*> m_stale;
    QSet<QString> m_openMessages; // texts whose box is waiting or open
    QString m_lastFirmware; // of the last session that got that far; decides the log page
    bool m_controlsEnabled = false;
    bool m_applying = false;
    bool m_closing = false;
    bool m_destroying = false;
    int m_chartDraws = 0;
};
