#pragma once
// The group, device and map commands of the main window: the dialogs and messages around
// the registry operations of TRegistryCommands, and the status-port probes under the
// progress window.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTreeWidgetItem;
class QWidget;
class TCommonSettings;
class TDM;
class TDev;
class TDevManager;
class TDeviceGroup;
class TDeviceTree;
class TEditDeviceForm;
class TMapHost;
class TProgressForm;
class TRegistryCommands;
class TStatusPortScanner;
struct TTCPNode;

class TTreeCommands : public QObject {
    Q_OBJECT
public:
    struct TContext {
        QWidget* Window = nullptr;
        TDM* Dm = nullptr;
        TDevManager* Registry = nullptr;
        TRegistryCommands* Store = nullptr;
        TDeviceTree* Tree = nullptr;
        TProgressForm* Progress = nullptr;
        TCommonSettings* Settings = nullptr;
    };

    TTreeCommands(const TContext& context, QObject* parent = nullptr);

    TMapHost* Map = nullptr;
    // The log manager (a later part of the program) shows itself and downloads a device.
    std::function<void()> ShowLogManager;
    std::function<void(TDev*, int reason)> LogDownload;
    // Runs after every command, so the actions follow the new state.
    std::function<void()> Changed;
    // The status probe's time limit and poll interval; tests shorten them.
    int ScanTimeLimitMs = 5000;
    int ScanPollMs = 100;

    void NewGroup();
    void EditGroup();
    void RemoveGroup();
    void MoveGroup(bool down);
    void ConnectGroup();
    void DownloadGroup();
    void NewDevice();
    void EditDevice();
    void RemoveDevice();
    void MoveDevice(bool down);
    void ViewDevice(TDev* dev = nullptr);
    void LockDevice(TDev* dev = nullptr);
    void ConnectDevice(TDev* dev = nullptr);
    void LocateDevice();
    void DownloadDevice();
    void DownloadAll();
    // Says that a command is not built yet: never a silent click.
    static void NotYetAvailable(const QString& what);
    void ZoomBy(int delta);
    void Zoom100();
    void ToggleColor();
    void NewMap();
    // The part of New Map after the file was chosen.
    void NewMapFromFile(const QString& file);
    void ClearMap();

    void NodeClicked(QTreeWidgetItem* item);
    void NodeDoubleClicked(QTreeWidgetItem* item);

private:
    enum TProbeEnd { peDone, peCancelled };
    // Runs one database step; a failure is shown and false returned.
    bool Guarded(const std::function<void()>& step);
    bool DownloaderReady() const;
    std::unique_ptr<TStatusPortScanner> NewScanner();
    TProbeEnd Probe(TStatusPortScanner& scanner, const QString& ip, int port, TTCPNode& node);
    // Runs the dialog until it is cancelled (false) or its entries pass the probe (true).
    bool RunDeviceDialog(TEditDeviceForm& dialog, TDev* edited);
    void PrepareDialog(TEditDeviceForm& dialog);
    void Done();

    TContext m_ctx;
};
