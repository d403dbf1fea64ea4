#pragma once
// One log download job. It lives on a thread of its own (TSchList makes the thread): every
// 100 ms it reports its status and acts by state — ask the status port for the FTP port and
// serial, check the serial, then walk the receiver's FTP log tree. The walker's and the
// scanner's events run on this thread too, and so do the download decision and storing, on
// the job's own connection to the log database: the owner's thread only gets the batched
// status, one report per file and the program log lines.
#include "logs/TSchTypes.h"
#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>

class TDMLogMgr;
class TFTPSpider;
class TStatusPortScanner;
class TCustomFTP;
struct TFTPCommand;

class TSch : public QObject {
    Q_OBJECT
public:
    TSch(const TSchJob& job, const TSchOptions& options);
    ~TSch() override;

    const TSchJob& Job() const { return m_job; }
    // Any thread: the job ends at its next turn. A file being stored is stored whole first.
    void RequestStop();

    // On the job's thread: starts the loop. The thread is told to quit once the job has
    // reached End and let go of its scanner, walker and database connection.
    void Begin();

Q_SIGNALS:
    void Changed(const TSchStatus& status);
    void Finished(const TSchStatus& status);
    void FileDone(const QString& serial, const TSchFile& file);
    // A text for the program log (the owner adds the time).
    void ProgramLog(const QString& text);

private:
    void Tick();
    void StepStartStatusCheck();
    void StepWaitStatus();
    void StepCheckStatus();
    void StepStartDownload();
    void End(int outcome, const QString& resultText);
    void Stop();
    void Report(bool force);

    // The walker's events.
    void OnFtpState(TCustomFTP* client, uint8_t state);
    void OnFtpCommand(const TFTPCommand& command);
    void OnFtpReply(const QByteArray& reply);
    void OnFtpProgress(int64_t received, int64_t tag);
    void OnFtpData(const QByteArray& data, int64_t tag, int kind, const QString& path, bool complete);
    void OnDecide(const QString& fullName, bool& download, int64_t size);
    bool OnFile(const QString& fullName, const QByteArray& data);

    // One FTP log line: to ftp.log when set, and to the row's Progress column.
    void FtpLog(const QString& text);
    TDMLogMgr* Database();
    QString Remain() const;
    int CurrentFtpPort() const;

    TSchJob m_job;
    TSchOptions m_options;
    TSchStatus m_status;
    TSchStatus m_reported;
    bool m_everReported = false;
    QTimer* m_timer;            // a child, so it moves to the job's thread with the job
    std::atomic<bool> m_stopRequested{false};
    std::unique_ptr<TStatusPortScanner> m_scanner;
    std::unique_ptr<TFTPSpider> m_spider;
    std::unique_ptr<TDMLogMgr> m_db;
    bool m_dbTried = false;
    QByteArray m_statusReply;  // the first 13 bytes
    bool m_loggedIn = false;
    bool m_loginRefused = false;
    bool m_ftpFailed = false;
    QString m_transferPath;     // of the listing or file under way
};
