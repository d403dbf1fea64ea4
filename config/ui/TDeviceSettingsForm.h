#pragma once
// The device window's "Settings" dialog: the program's own presentation settings of one device
// (its configuration record: presets, colours, band analyzer, log auto-download, audio stream,
// thresholds) and, on the "Device" page of a Logger receiver, the receiver's own configuration
// (the remote settings store). Nothing is written before OK, and OK checks every field first.
//
// While open, a 5 s timer shows the receiver's UTC time, sends a keep-alive and counts down
// the auto close: after 300 s the dialog warns and closes, discarding its edits.
#include "config/ui/TCustomSettingsForm.h"
#include "registry/TDeviceConfig.h"
#include <QTimer>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QCustomPlot;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTimeEdit;
class TColorSwatch;
class TDev;
class TDevicePage;
class TIPEdit;
class TLedMatrix;
class TRemoteSettings;
struct TMailDefaults;

class TDeviceSettingsForm : public TCustomSettingsForm {
    Q_OBJECT
public:
    enum TPage { pgPresets = 1, pgVisuals, pgSpectrum, pgBandAnalyzer, pgDevice, pgScheduler, pgAudio, pgThresholds };

    TDeviceSettingsForm(TDev* device, const TMailDefaults& mail, QWidget* owner = nullptr);
    ~TDeviceSettingsForm() override;

    void LoadSettings(const TDeviceConfig& c);
    void StoreSettings(TDeviceConfig& c) const;
    void RestoreDefaults(int tag) override;
    // The "Device" page: Logger receivers only.
    void LoadDeviceSections(const TRemoteSettings& store);
    void StoreDeviceSections(TRemoteSettings& store) const;
    // The store the "Device" page came from: OK checks its fields on it (and leaves it as it was).
    void SetStore(TRemoteSettings* store) { m_store = store; }
    // Hides the "Device" page and its tree node (Monitor receivers).
    void HideDevicePage();
    void SetDeviceIP(uint32_t ip) { m_deviceIP = ip; }
    bool DeviceVisited() const { return m_deviceVisited; }

    // Sent on each tick, and by "Sync" once the operator confirms (UTC seconds since 1970).
    std::function<void()> SendKeepAlive;
    std::function<void(uint32_t utcSeconds)> SendClock;
    // The warning before the auto close (title, text, seconds to run); closes the dialog when it
    // returns. The program installs its countdown window; without one a message box asks.
    static void SetClosingWarning(std::function<void(QWidget* owner, const QString& title, const QString& text, int seconds)> warn);
    void SetTickInterval(int ms) { m_timer.setInterval(ms); }
    int Countdown() const { return m_countdown; }
    void Tick();

    TDevicePage* Device;
    QLabel* lbAutoClose;
    // Presets
    std::array<QDoubleSpinBox*, TDeviceConfig::PresetCount> edPreset {};
    std::array<QLineEdit*, TDeviceConfig::PresetCount> edAlias {};
    QCheckBox* cbUsePS;
    // Common Visuals
    QComboBox* cbLedTheme;
    TLedMatrix* ledPreview;
    TColorSwatch* clBackground;
    TColorSwatch* clGrid;
    TColorSwatch* clCursor;
    TColorSwatch* clAxis;
    QSpinBox* edLineWidth;
    QCustomPlot* chPreview;
    // FM Spectrum, in the order of the page
    std::array<TColorSwatch*, 11> clTrace {};
    std::array<QCheckBox*, 11> cbTrace {};
    static const std::array<TTrace, 11> TraceOrder;
    // Band Analyzer
    QDoubleSpinBox* edScanFrom;
    QDoubleSpinBox* edScanTo;
    QPushButton* btnMaxRange;
    QSlider* tbScanStep;
    QLabel* lbScanStep;
    QRadioButton* rbZoomCenter;
    QRadioButton* rbZoomMarker;
    QCheckBox* cbBandBorder;
    TColorSwatch* clBandBorder;
    QCheckBox* cbBandFill;
    TColorSwatch* clBandFill;
    QCheckBox* cbSmooth;
    TColorSwatch* clBalloonBorder;
    TColorSwatch* clBalloonText;
    TColorSwatch* clBalloonInactive;
    TColorSwatch* clBalloonActive;
    QCheckBox* cbShowBalloons;
    QCheckBox* cbShowValues;
    QCheckBox* cbShowDateTime;
    // Scheduler (log auto-download)
    QCheckBox* cbAutoDownload;
    QRadioButton* rbAt;
    QTimeEdit* edAt;
    QRadioButton* rbEvery;
    QSpinBox* edEvery;
    // Audio Streamer
    QCheckBox* cbAudio;
    TIPEdit* edAudioIP;
    QPushButton* btnDeviceIP;
    QSpinBox* edAudioPort;
    // Thresholds
    QSpinBox* edMPXMin;
    QSpinBox* edMPXMax;
    QDoubleSpinBox* edPilotMin;
    QDoubleSpinBox* edPilotMax;
    std::array<QLabel*, 4> lbThrUnit {};
    QGroupBox* gbRF;
    QSpinBox* edRFLow;

protected:
    bool Validate() override;
    void done(int result) override;

private:
    QWidget* BuildPresets(QWidget* page);
    QWidget* BuildVisuals(QWidget* page);
    QWidget* BuildSpectrum(QWidget* page);
    QWidget* BuildBandAnalyzer(QWidget* page);
    QWidget* BuildScheduler(QWidget* page);
    QWidget* BuildAudio(QWidget* page);
    QWidget* BuildThresholds(QWidget* page);
    void ApplyPreview();
    void UpdateEnabling();
    void SyncClick();
    void ShowUtc();
    double Scale() const;

    TDev* m_device;
    TDeviceConfig m_loaded; // the record as loaded
    TRemoteSettings* m_store = nullptr;
    uint32_t m_deviceIP = 0;
    double m_deviationUnit = 1.0;
    bool m_deviceVisited = false;
    bool m_devicePage = true;
    int m_countdown = 300;
    QTimer m_timer;
};
