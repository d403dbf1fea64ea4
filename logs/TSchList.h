#pragma once
// The running log download jobs of one owner (the log manager window, or qm7100-logs
// download). Each job runs on a thread of its own with its own FTP connection and its own
// connection to the log database; this list lives on the owner's thread, and every signal
// reaches the owner there, at most about ten times a second per job plus once per file.
// Finished jobs stay listed for a second (a new start for the same serial is ignored
// meanwhile), then they are freed.
#include "logs/TSchTypes.h"
#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

class QThread;
class TSch;

class TSchList : public QObject {
    Q_OBJECT
public:
    enum TStartResult {
        srStarted = 0,
        srBusy,       // a clean-up, delete, merge or rename of the log database is running
        srListed,     // a job for this serial is listed (running, or finished and not yet freed)
        srNotLogger,  // the device is not in Logger mode ("Ignored", "Not a Logger" is logged)
    };

    explicit TSchList(QObject* parent = nullptr);
    // Every job is asked to stop and waited for; a file being stored is stored whole first.
    ~TSchList() override;

    void SetOptions(const TSchOptions& options) { m_options = options; }
    const TSchOptions& Options() const { return m_options; }
    // While set (database maintenance), no job starts.
    void SetBusy(bool busy) { m_busy = busy; }
    bool Busy() const { return m_busy; }

    TStartResult DownloadDevice(const TDev& dev, int reason);
    TStartResult DownloadDevice(const TSchJob& job, int reason);

    // Listed jobs in start order, finished ones until they are freed.
    QList<TSchStatus> Jobs() const;
    bool Listed(const QString& serial) const;
    // Jobs that have not reached End.
    int Running() const;

    // "Cancel Selected" and "Cancel All": logs "Canceled", stops the job(s). A file being
    // stored is stored whole; a transfer under way is dropped.
    void Cancel(const QString& serial);
    void CancelAll();

    // A program log line "hh:nn:ss.zzz: text": to Message and, when set, to LogMngr.log.
    void WriteProgramLog(const QString& text);

Q_SIGNALS:
    void JobStarted(const TSchStatus& status);
    // State, ResultText, Progress or counts changed; batched by the job's 100 ms tick.
    void JobChanged(const TSchStatus& status);
    // Once per job, when it reaches End (also after a cancel); its row goes away now.
    void JobFinished(const TSchStatus& status);
    void FileDone(const QString& serial, const TSchFile& file);
    // A program log line with its time, for the message list.
    void Message(const QString& line);
    // The last running job has finished.
    void AllFinished();

private:
    struct TEntry;
    void OnChanged(const TSchStatus& status);
    void OnFinished(const TSchStatus& status);
    TEntry* Find(const QString& serial) const;
    void CleanUp();

    TSchOptions m_options;
    bool m_busy = false;
    std::vector<std::unique_ptr<TEntry>> m_jobs;
    QTimer m_cleanUp;
};
