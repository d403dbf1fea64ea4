#pragma once
// The log manager's "Viewer" page: the inner pages "Filter" (stored logs chosen by device,
// year, month and day, one shown as text, saved as files or sent to the chart) and "LOG View"
// (the chart, TLogChartPage). It owns the filter, the log collector and the cursor info
// window; the log manager window owns the data module and the settings record and hands them
// in. Collecting runs on the collector's thread while the page shows its progress.
#include "logs/TLogMgrSettings.h"
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTabWidget;
class TBalloon;
class TBrowseQueryModel;
class TCursorInfoForm;
class TDMLogMgr;
class TDataSetFilter;
class TLogChartPage;
class TMultiLogCollector;

class TLogViewerPage : public QWidget {
    Q_OBJECT
public:
    // dm may be null or unusable: the page then opens with every database command off.
    TLogViewerPage(TDMLogMgr* dm, TLogMgrSettings& settings, QWidget* parent = nullptr);
    ~TLogViewerPage() override;

    // Around a clean-up or other work that closes or changes the database: the filter lets go
    // of the query, then is reset and refilled.
    void DeactivateFilter();
    void ResetAndActivateFilter();
    // Rows were stored meanwhile (a download ended): the lists and the grid show them, keeping
    // the operator's selections and the row shown. Nothing happens while logs are collected.
    void RefreshRows();

    // The record's visuals onto the chart (after the settings dialog, for instance).
    void ApplySettings();
    // Writes the record through the data module (when usable).
    void WriteSettings();
    // The settings dialog at the page that fits the inner page shown; true on OK.
    bool OpenSettings();

    // The collecting commands. Each returns at once; Collecting() stays true until the chart
    // is shown (or the run was cancelled).
    void AddToPreview();
    void AddAllToPreview();
    void SaveAsFile();
    void SaveAllAsFiles();
    void CancelCollecting();
    bool Collecting() const { return m_collecting; }
    // The current grid row (-1 without rows) and moving it, as a click on the grid does.
    int CurrentRow() const;
    void SetCurrentRow(int row);

    TDataSetFilter* Filter() const { return m_filter.get(); }
    TMultiLogCollector* Collector() const { return m_collector.get(); }
    TCursorInfoForm* CursorInfo() const;
    TLogChartPage* LogView() const { return m_chart; }
    TBalloon* ContentBalloon() const { return m_balloon; }

    // True while the inner "LOG View" page is in front.
    bool LogViewShown() const;
    // The "Settings" buttons of both inner pages: this instead of the page's own dialog (the
    // window opens one dialog for all its pages).
    std::function<void()> OnSettings;

    // The folder asked for by the Save commands (the folder dialog unless replaced); empty
    // when cancelled.
    std::function<QString()> ChooseFolder;

    QTabWidget* pcViewer = nullptr;
    QListWidget *lbFilterDevice, *lbFilterYear, *lbFilterMonth, *lbFilterDay;
    QTableView* DBGridEh1 = nullptr;
    QLabel* lbRecords = nullptr;
    QLabel* Label6 = nullptr;
    QPlainTextEdit* Memo3 = nullptr;
    QPushButton *btnAddAllToPreview, *btnSaveAllAsFiles, *btnAddToPreview, *btnSaveAsFile, *btnSettings;
    QProgressBar* pbCollect = nullptr;
    QLabel* lbCollect = nullptr;
    QPushButton* btnCancelCollect = nullptr;

Q_SIGNALS:
    // True while collecting: the window disables its other pages meanwhile.
    void CollectingChanged(bool busy);
    // The settings dialog closed (OK or not): the window applies the downloader switches.
    void SettingsApplied();

private:
    QWidget* FilterPage();
    void SetupFilter();
    void AfterFill();
    void RowChanged();
    void DayClicked();
    std::vector<int32_t> FilteredIds() const;
    void Collect(const std::vector<int32_t>& ids);
    void LoadNextFiles();
    void StartCollector();
    void CollectProgress(int queued, const QString& fileName, int lineCount, int lineNumber);
    void CollectFinished();
    void SetCollecting(bool on);
    void SaveRows(const std::vector<int32_t>& ids);
    void ShowContentInfo();
    void Print();
    bool Usable() const;
    void SettingsClick();
    // Runs a database step; a failure is shown, not thrown through the event loop.
    bool Guarded(const std::function<void()>& step);

    TDMLogMgr* m_dm;
    TLogMgrSettings& m_settings;
    std::unique_ptr<TDataSetFilter> m_filter;
    std::unique_ptr<TMultiLogCollector> m_collector;
    TBrowseQueryModel* m_model = nullptr;
    QPointer<TCursorInfoForm> m_info;
    TLogChartPage* m_chart = nullptr;
    TBalloon* m_balloon = nullptr;
    QLabel* m_balloonText = nullptr;
    // Files read out of the database a few at a time, then handed to the collector.
    std::vector<int32_t> m_pending;
    size_t m_pendingAt = 0;
    QTimer m_loadTimer;
    // The row a refresh keeps current (its ID), and the stored log the text view shows.
    QVariant m_keepId;
    QString m_shownLog;
    QString m_contentTitle;
    QString m_receiver;
    QStringList m_content;
    int m_filesDone = 0;
    bool m_collecting = false;
    bool m_cancelled = false;
};
