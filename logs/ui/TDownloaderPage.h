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

    // Rows are keyed by the job they show: its serial number.
    void AddRow(const QString& job, const QString& caption);
    // Action and result; a row still without them gets an empty progress as well.
    void SetRow(const QString& job, const QString& action, const QString& result);
    void SetProgress(const QString& job, const QString& line, const QString& action, const QString& result);
    void RemoveRow(const QString& job);
    bool HasRow(const QString& job) const { return Row(job) != nullptr; }
    int RowCount() const;
    // The job of the selected row; empty when none is selected.
    QString SelectedJob() const;
    QStringList Jobs() const;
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
    QTreeWidgetItem* Row(const QString& job) const;
    void UpdateButtons();
};
