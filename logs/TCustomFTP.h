#pragma once
// A small FTP client for the receivers' log servers, run as a worker thread of its own. The
// owner queues commands; the thread sends them one at a time and waits for each reply, and the
// log-in dialogue runs by itself from the reply codes. Transfers are passive: the data
// connection goes to the control connection's host at the port of the latest 227 reply.
// Every event reaches the owner on the main thread (or the thread given) while the FTP thread waits.
#include "link/TDateTime.h"
#include "link/TTcpSocket.h"
#include "link/TWakeEvent.h"
#include "link/TWorkerThread.h"
#include "logs/TFTPReplyReader.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

enum TFTPState : uint8_t {
    fsIdle = 0,
    fsError,
    fsConnect,
    fsConnecting,
    fsConnected,
    fsDisconnect,
    fsDisconnected,
    fsSendCommand,
    fsWaitCommand,
    fsWaitList,  // a data transfer, listing or file
    fsWaitFile,  // never entered
};

enum TFTPKind : int { fkCommand = 0, fkList = 1, fkRetrieve = 2 };

// "Idle", "Error", ... untranslated.
const char* FTPStateText(int state);

struct TFTPCommand {
    QByteArray Data;        // the command text and CR LF
    TDateTime Queued = 0.0;
    int Kind = fkCommand;
    int64_t Tag = -1;       // a retrieval's expected length
    QString Path;           // listings and retrievals: the path as the caller gave it
    int Group = 0;          // commands queued together: a failed reply drops the rest of them
};

class TCustomFTP : public TWorkerThread {
public:
    using TStateEvent = std::function<void(TCustomFTP* sender, uint8_t state)>;
    using TCommandEvent = std::function<void(TCustomFTP* sender, const TFTPCommand& command)>;
    using TReplyEvent = std::function<void(TCustomFTP* sender, const QByteArray& reply)>;
    using TProgressEvent = std::function<void(TCustomFTP* sender, int64_t received, int64_t tag)>;
    // complete: the server confirmed the transfer and, for a file, the length is the one expected.
    using TDataEvent = std::function<void(TCustomFTP* sender, const QByteArray& data, int64_t tag, int kind,
                                          const QString& path, bool complete)>;

    // syncTarget: see TWorkerThread; the events then run on that object's thread.
    explicit TCustomFTP(QObject* syncTarget = nullptr);
    // Disconnects and ends the thread; a hand-over still pending runs from here, with the
    // events already cleared.
    ~TCustomFTP() override;

    // Connection parameters, set before Connect.
    void SetHost(const QString& host);
    void SetPort(int port);
    void SetUserName(const QString& user);
    void SetPassword(const QString& password);
    QString Host() const;
    int Port() const;

    void Connect();
    void Disconnect();
    void QueueCommand(const QByteArray& text, int kind = fkCommand, const QString& path = {}, int64_t tag = -1, int group = 0);
    // CWD to the path (separators made the server's), PASV, LIST.
    void List(const QString& path);
    void Pwd();
    // PASV, RETR of the path; the data event reports the expected length as its tag.
    void Retrieve(const QString& path, int64_t expectedLength);
    // CWD to the folder part, then DELE or RMD of the last part.
    void DeleteFile(const QString& path);
    void RemoveDir(const QString& path);
    int PendingCount() const;
    // Something queued, in flight or waiting for its reply.
    bool Busy() const;

    uint8_t State() const { return m_state; }
    bool Connected() const { return m_connected; }
    bool PassiveReady() const { return m_passiveReady; }
    int PassivePort() const { return m_passivePort; }
    QString Separator() const;
    // The message of the last failure; kept until the next Connect.
    QString ErrorText() const;

    // Limits the client keeps so a silent peer cannot hold it forever (ms).
    void SetTimeouts(int connectMs, int replyMs, int dataMs);
    // Largest listing held in memory; a file is never held beyond one byte past its expected length.
    void SetListingLimit(int64_t bytes) { m_listingLimit = bytes; }

    // Set before Connect; called on the main thread.
    TStateEvent OnState;
    TCommandEvent OnCommand;
    TReplyEvent OnReply;
    TProgressEvent OnProgress;
    TDataEvent OnData;

protected:
    void Execute() override;
    void WakeUp() override { m_wake.Signal(); }

private:
    using Clock = std::chrono::steady_clock;

    void SetState(uint8_t s) { m_state = s; }
    void Fail(const QString& text);
    void ReportState();
    // Waits up to ms for the wake event or a socket that has something to say.
    void Wait(int ms);
    // Reads what the control connection has; false after a failure (state set).
    bool PumpControl();
    // Reads what the data connection has; returns true when the peer closed it.
    bool PumpData();
    char* ReadBuffer();
    void HandleReply(const TFTPReply& reply);
    void DropGroup(int group);
    QString ToServerPath(const QString& path) const;
    int NextGroup();

    void StepIdle();
    void StepConnect();
    void StepConnecting();
    void StepSendCommand();
    void StepWaitCommand();
    void StepWaitList();
    bool OpenData();
    void EndTransfer(bool complete);
    void CloseSockets();
    void EnterDisconnected();

    // Owner's side, under m_lock.
    mutable std::mutex m_lock;
    QString m_host;
    int m_port = 21;
    QString m_user, m_password;
    QString m_separator = QStringLiteral("/");
    QString m_errorText;
    QList<TFTPCommand> m_commands;
    QList<TFTPReply> m_replies;
    QByteArray m_data;          // the transfer's bytes
    // One read buffer for the worker's life: a fresh buffer of this size per read costs a map
    // and page faults each time.
    std::vector<char> m_readBuffer;
    int64_t m_received = 0;
    int m_group = 0;

    std::atomic<uint8_t> m_state{fsIdle};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_passiveReady{false};
    std::atomic<int> m_passivePort{0};
    std::atomic<bool> m_connectRequest{false};
    std::atomic<bool> m_disconnectRequest{false};
    std::atomic<int> m_connectMs{15000}, m_replyMs{30000}, m_dataMs{30000};
    std::atomic<int64_t> m_listingLimit{16 * 1024 * 1024};

    // FTP thread only.
    TWakeEvent m_wake;
    TTcpSocket m_control;
    TTcpSocket m_dataSocket;
    TFTPReplyReader m_reader;
    uint8_t m_reported = 0xFF;
    short m_controlEvents = 0;       // what the last wait saw on each socket
    short m_dataEvents = 0;
    Clock::time_point m_lastStateEvent;
    Clock::time_point m_deadline;    // of the current wait
    Clock::time_point m_lastData;
    Clock::time_point m_lastProgress;
    TFTPCommand m_current;
    bool m_hasCurrent = false;
    bool m_passiveFresh = false;     // a 227 came after the last data connection was opened
    bool m_quitSent = false;
    bool m_awaitGreeting = false;
    bool m_dataClosed = false;
    bool m_overflow = false;
    bool m_transferReplied = false;  // the final reply of the transfer command has come
    bool m_transferFailed = false;
    QByteArray m_lastReplyLine;
    int64_t m_tag = -1;
    int m_kind = fkCommand;
    QString m_path;
};
