#pragma once
// The "Downloader" page of the log manager: one row per running download job (device,
// action, result, last FTP log line), the message list, and the Cancel buttons. It only
// shows; the window decides what a row means and what Cancel does.
#include <QWidget>

class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TDownloaderPage : public QWidget {
    Q_OBJECT
public:
    enum TColumn { colDevice, colAction, colResult, colProgress };

    explicit TDownloaderPage(QWidget* parent = nullptr);

    // Rows are keyed by the job they show.
    void AddRow(const void* job, const QString& caption);
    // Action and result; a row still without them gets an empty progress as well.
    void SetRow(const void* job, const QString& action, const QString& result);
    void SetProgress(const void* job, const QString& line, const QString& action, const QString& result);
    void RemoveRow(const void* job);
    bool HasRow(const void* job) const { return Row(job) != nullptr; }
    int RowCount() const;
    // The job of the selected row; null when none is selected.
    const void* SelectedJob() const;
    QList<const void*> Jobs() const;
    void ClearRows();

    void AddMessage(const QString& line);

    QTreeWidget* lvDownloads = nullptr;
    QListWidget* lbMessages = nullptr;
    QPushButton* btnCancelAll = nullptr;
    QPushButton* btnCancelSelected = nullptr;
    QPushButton* btnSettings = nullptr;

Q_SIGNALS:
    void CancelAllClicked();
    void CancelSelectedClicked();
    void SettingsClicked();

private:
    QTreeWidgetItem* Row(const void* job) const;
    void UpdateButtons();
};
