#pragma once
// "LOG Manager", the operator's window onto downloaded logs. It owns the log data module and
// its settings record, runs the download jobs and shows them on the "Downloader" page, and
// hosts the "Viewer" and "Maintenance" pages. The main window creates it once at start-up;
// it is hidden rather than closed.
#include "logs/TLogMgrSettings.h"
#include "monitor/ui/TDeviceFormServices.h"
#include <QMainWindow>
#include <QSet>
#include <functional>
#include <memory>

class QPainter;
class QTabWidget;
class QTimer;
class TDMLogMgr;
class TDev;
class TDownloaderPage;
class TSchList;
struct TSchStatus;

class TLogManagerForm : public QMainWindow {
    Q_OBJECT
public:
    // Without a parent the window stands on the desktop with its own taskbar entry.
    explicit TLogManagerForm(const QString& programDir, QWidget* parent = nullptr);
    ~TLogManagerForm() override;

    // Creation: the log data module and its settings record, then the pages. An unusable
    // database is reported once; the window still opens with its database functions off.
    void Prepare();
    // After the first paint: nothing is shown until the main window asks.
    void Apply() {}
    // Tear-down: the window's place into the settings, which are written.
    void Save();

    // Shows the window at its stored place and brings it to the front, unless a modal window
    // is open.
    void ShowAndFront();
    static bool ModalOpen();

    // Starts a download job for the device, shown on the "Downloader" page. Returns what
    // became of it (TSchList::TStartResult): only srStarted started a job.
    int DownloadDevice(TDev* dev, int reason);
    TSchList& Jobs() { return *m_jobs; }
    // "Cancel All": every listed job is cancelled and its row goes.
    void CancelAll();
    // Jobs are listed: running, or finished and not yet freed.
    bool JobsListed() const;
    // The maintenance commands' start: cancels every job and runs the event loop until the
    // job list is empty, so that no job touches the database afterwards.
    void CancelAllAndWait();

    // A clean-up, delete, merge or rename of the log database runs: nothing starts a download.
    bool Busy() const { return m_busy; }
    void SetBusy(bool on);

    const QString& ProgramDir() const { return m_programDir; }
    // Null when the database could not be opened; check DbUsable before any use.
    TDMLogMgr* Db() const { return m_db.get(); }
    bool DbUsable() const;
    TLogMgrSettings& Settings() { return m_settings; }
    // Writes the record to the database (when usable); a failure is logged, not thrown.
    void WriteSettings();
    // The settings record changed: every page takes it on.
    void ApplySettings();

    // The main window draws its logo into charts; pages call this after each chart drawing.
    using TChartPainter = std::function<void(QWidget* chart, QPainter& painter)>;
    void SetChartPainter(TChartPainter painter) { m_chartPainter = std::move(painter); }
    void PaintChartLogo(QWidget* chart, QPainter& painter) const;

    // The "Settings" dialog, opened from every page; the Settings buttons stay disabled
    // while it is not set.
    void SetOpenSettings(std::function<void()> open);
    void OpenSettings();
    bool CanOpenSettings() const { return bool(m_openSettings); }

    // The program's message box; returns the button pressed.
    static int MessageBox(const QString& text, TFormMsgKind kind, int buttons);

    QTabWidget* pcMain = nullptr;
    TDownloaderPage* Downloader() const { return m_downloader; }
    QWidget* ViewerPage() const { return m_viewer; }
    QWidget* MaintenancePage() const { return m_maintenance; }

Q_SIGNALS:
    void BusyChanged(bool busy);
    // The Maintenance page is about to change the rows or the database file: the other pages'
    // filters go off, and on again (reset) when it is done.
    void FiltersOff();
    void FiltersOn();
    void SettingsApplied();
    // The window was hidden (the cursor info window goes with it).
    void Hidden();
    // A download ended with files stored: the Viewer and Maintenance rows show them.
    void LogsStored();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OpenDatabase();
    void ConnectJobs();
    void ShowJob(const TSchStatus& status);
    void CancelSelected();
    void ApplyJobOptions();
    QWidget* NewViewerPage();
    QWidget* NewMaintenancePage();
    QWidget* NewPlaceholderPage(const QString& name);
    void StorePlace();
    void RefreshShownPage();
    void RestorePlace();

    QString m_programDir;
    std::unique_ptr<TDMLogMgr> m_db;
    std::unique_ptr<TSchList> m_jobs;
    TLogMgrSettings m_settings;
    bool m_busy = false;
    bool m_saved = false;
    QTimer* m_storedTimer = nullptr; // jobs ending together refresh the rows once
    QSet<QWidget*> m_staleRows;      // pages whose rows miss stored logs until next shown
    TChartPainter m_chartPainter;
    std::function<void()> m_openSettings;
    TDownloaderPage* m_downloader = nullptr;
    QWidget* m_viewer = nullptr;
    QWidget* m_maintenance = nullptr;
};
