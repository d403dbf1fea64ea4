#pragma once
// The log manager's "Maintenance" page: its own device/year/month/day filter over the
// maintenance browsing query, the rows, the record count and the messages, and the commands
// "Run Clean-up", "Merge Equal Devices", "Rename Device", "Delete Selected" and "Delete All".
// Each command runs on a worker thread while the page shows its progress and offers Cancel;
// the window is asked (TLogMaintenanceHost) to stop downloads and hold Busy meanwhile.
#include "logs/TMaintenanceTask.h"
#include <QVariant>
#include <QWidget>
#include <memory>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class TDataSetFilter;
class TDMLogMgr;
class TLogMaintenanceHost;
class TLogManagerForm;
class TMaintenanceWorker;

class TLogMaintenancePage : public QWidget {
    Q_OBJECT
public:
    TLogMaintenancePage(std::unique_ptr<TLogMaintenanceHost> host, QWidget* parent = nullptr);
    ~TLogMaintenancePage() override;

    // The page inside the log manager window.
    static TLogMaintenancePage* ForForm(TLogManagerForm& form, QWidget* parent);

    // Set-up once the database is open and usable: the filter, reset and active.
    void SetupFilter();
    void DeactivateFilter();
    void ResetAndActivateFilter();
    // Rows were stored meanwhile (a download ended): the lists and the grid show them, keeping
    // the operator's selections and current row. Nothing happens while a command runs.
    void RefreshRows();

    void RunCleanup();
    void MergeEqualDevices();
    void RenameDevice();
    void DeleteSelected();
    void DeleteAll();
    void CancelRunning();
    bool Running() const;

    QListWidget* lbFilterDevice1 = nullptr;
    QListWidget* lbFilterYear1 = nullptr;
    QListWidget* lbFilterMonth1 = nullptr;
    QListWidget* lbFilterDay1 = nullptr;
    QTableView* DBGridEh2 = nullptr;
    QLabel* lbRecordsM = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QLabel* lbProgress = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnCleanup = nullptr;
    QPushButton* btnMerge = nullptr;
    QPushButton* btnRename = nullptr;
    QPushButton* btnDeleteSelected = nullptr;
    QPushButton* btnDeleteAll = nullptr;
    QPushButton* btnSettings = nullptr;

Q_SIGNALS:
    // A command has ended (after the page is back in its normal state).
    void OperationFinished(const TMaintenanceResult& result);

protected:
    void showEvent(QShowEvent* event) override;

private:
    class RowsModel;
    using TOperation = std::function<TMaintenanceResult(const TMaintenanceProgress&)>;

    TDMLogMgr* Db() const;
    bool Usable() const;
    int CurrentRow() const;
    void AfterFill();
    void UpdateButtons();
    void Launch(TOperation operation, bool closesDatabase);
    void Progress(const QString& label, int position, int maximum);
    void Finished(const TMaintenanceResult& result);
    void AddMessage(const QString& line);
    void DeleteWhere(bool all);

    std::unique_ptr<TLogMaintenanceHost> m_host;
    std::unique_ptr<TDataSetFilter> m_filter;
    RowsModel* m_model = nullptr;
    TMaintenanceWorker* m_worker = nullptr;
    bool m_suspended = false;
    QVariant m_keepId; // the row a refresh keeps current
};
