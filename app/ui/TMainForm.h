#pragma once
// The main window: loads the registry from the configuration database, shows it in the device
// tree, runs the commands, the tray icon and the schedule timer, and stores the settings at exit.
#include "app/TDownloadSchedule.h"
#include "app/ui/TBaseForm.h"
#include "link/TConnStatus.h"
#include "registry/TCommonSettings.h"
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QMenu;
class QSplitter;
#include <QSystemTrayIcon>
class TAboutForm;
class TDM;
class TDev;
class TDevManager;
class TDeviceFormBase;
class TDeviceTree;
class TLogManagerForm;
class TMainActions;
class TMainMap;
class TMap;
class TMapHost;
class TProgressForm;
class TRegistryCommands;
class TSplash;
class TTreeCommands;

class TMainForm : public TBaseForm, public TDownloadTarget {
    Q_OBJECT
public:
    // Creates the monitoring window of a device (installed by the device window's part).
    using TDeviceWindowFactory = std::function<TDeviceFormBase*(QWidget* mainWindow, TDev* dev)>;
    static void SetDeviceWindowFactory(TDeviceWindowFactory factory);

    explicit TMainForm(const QString& programDir);
    ~TMainForm() override;

    // The load steps show their text here while the splash is up.
    void SetSplash(TSplash* splash) { m_splash = splash; }
    void Prepare() override;
    void Apply() override;
    void Save() override;
    // The database was opened and its version accepted.
    bool Accepted() const { return m_accepted; }

    // Makes the program the visible, active window (tray, "Restore", another start).
    void BringToForeground();
    void UpdateActions();

    // TDownloadTarget: the log manager's busy state and its downloads.
    bool MaintenanceBusy() const override;
    void DownloadDevice(TDev* dev, int reason) override;

    TDevManager* Registry() const { return m_registry.get(); }
    TDM* DataModule() const { return m_dm.get(); }
    TDeviceTree* Tree() const { return vtrDevices; }
    TMainActions* Actions() const { return m_actions; }
    TTreeCommands* Commands() const { return m_commands.get(); }
    TProgressForm* Progress() const { return m_progress.get(); }
    TLogManagerForm* LogManager() const { return m_logManager.get(); }
    TCommonSettings& Settings() { return m_settings; }
    QSystemTrayIcon* Tray() const { return m_tray; }
    QTimer& SchTimer() { return m_schTimer; }
    QSplitter* Splitter() const { return m_splitter; }
    TMap* Map() const { return pbMap; }
    TMainMap* MainMap() const { return m_mainMap.get(); }

    // The tray where the desktop has one; otherwise minimising keeps the taskbar entry.
    bool TrayUsable() const;

Q_SIGNALS:
    // The operator closed the main window: the program ends.
    void Closed();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StepText(const char* text);
    void LoadRegistry();
    void PrepareDevice(TDev* dev);
    std::function<TDeviceFormBase*(TDev*)> DeviceFormFactory();
    TDeviceFormBase* CreateDeviceForm(TDev* dev);
    void Request(void* sender, int32_t request);
    void StatusListener(TDev* dev, TConnStatus status);
    void ApplyLayout();
    void ProgramSettings(); // TMainFormSettings.cpp
    void CreateTray();
    void SetTrayBlocked(bool blocked);
    void ConnectActions();
    void HelpContents();
    void SchTimerTimer();
    void PrepareLogManager();

    QString m_programDir;
    TCommonSettings m_settings;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TDevManager> m_registry;
    std::unique_ptr<TRegistryCommands> m_store;
    std::unique_ptr<TTreeCommands> m_commands;
    std::unique_ptr<TProgressForm> m_progress;
    std::unique_ptr<TLogManagerForm> m_logManager;
    bool m_accepted = false;
    TMapHost* m_map = nullptr;
    QSplitter* m_splitter = nullptr;
    TDeviceTree* vtrDevices = nullptr;
    TMap* pbMap = nullptr;
    std::unique_ptr<TMainMap> m_mainMap;
    TMainActions* m_actions = nullptr;
    TAboutForm* m_about = nullptr;
    QPointer<QSystemTrayIcon> m_tray;
    QMenu* popTray = nullptr;
    QTimer m_trayAnimation;
    int m_trayFrame = 0;
    bool m_trayBlocked = false;
    QTimer m_schTimer;
    TSplash* m_splash = nullptr;
};
