/*
 * Drives one job as a state machine stepped by a 100 ms timer on the job's thread. The steps are:
 * the status check through the scanner, the serial comparison, then an FTP walk. The walk's
 * callbacks write the FTP log, count files, and decide on and store each file through the job's
 * own database connection. Every way out passes through End. End works once: it stops the timer
 * and, in a queued call, keeps the final remaining count, drops walker, scanner and database,
 * forces a last report, emits Finished and quits the thread. Report emits Changed only when the
 * status differs from what was sent last, or when forced.
 */
#include "logs/TSch.h"
#include "link/TStatusPortScanner.h"
#include "link/ThreadPriority.h"
#include "link/TStatusReply.h"
#include "link/Translate.h"
#include "logs/DownloadLog.h"
#include "logs/LogDownload.h"
#include "logs/TDMLogMgr.h"
#include "logs/TFTPSpider.h"
#include "registry/FbError.h"
#include <QDir>
#include <QThread>

namespace {

constexpr int kRoundMs = 100;

// A listing line as it may appear in a text log: no control characters, bounded.
QString Printable(const QByteArray& line)
{
    QString out;
    // Cut to 300 bytes. Each byte below 0x20, and 0x7F, becomes '?', and every other byte maps as
    // Latin-1. For example, "a\tb" becomes "a?b".
    for (const char c : line.left(300))
        out += uchar(c) < 0x20 || uchar(c) == 0x7F ? QChar(u'?') : QChar(QLatin1Char(c));
    return out;
}

bool SameStatus(const TSchStatus& a, const TSchStatus& b)
{
    // Counts.Bytes and Counts.UnsafeNames are not compared. A change in them alone goes out with
    // the next change of another field or the next forced report.
    return a.State == b.State && a.ResultText == b.ResultText && a.Progress == b.Progress && a.Remaining == b.Remaining
           && a.Counts.Fetched == b.Counts.Fetched && a.Counts.Skipped == b.Counts.Skipped && a.Counts.Failed == b.Counts.Failed
           && a.Counts.Deleted == b.Counts.Deleted && a.Outcome == b.Outcome;
}

} // namespace

TSch::TSch(const TSchJob& job, const TSchOptions& options) : m_job(job), m_options(options), m_timer(new QTimer(this))
{
    m_status.Serial = job.Serial;
    m_status.Caption = job.Caption();
    m_status.State = shStartStatusCheck;
    m_timer->setInterval(kRoundMs);
    // Tick runs on the thread this object lives on, the job's thread once it has been moved there.
    connect(m_timer, &QTimer::timeout, this, &TSch::Tick);
}

TSch::~TSch()
{
    // Normally already let go of on the job's thread; this only covers a job never begun.
    m_spider.reset();
    m_scanner.reset();
}

void TSch::RequestStop()
{
    // Only the first call queues Stop, whatever thread it comes from. Stop runs queued on the
    // job's thread, between the walker's events.
    if (m_stopRequested.exchange(true))
        return;
    QMetaObject::invokeMethod(this, &TSch::Stop, Qt::QueuedConnection);
}

void TSch::Begin()
{
    // Storing many files at once must not take the cores from the windows.
    LowerCurrentThreadPriority();
    m_scanner = std::make_unique<TStatusPortScanner>(this);
    m_scanner->SetTimeLimit(m_options.StatusTimeLimitMs);
    // Forced, so the owner sees the job's first state before any tick.
    Report(true);
    // A stop asked for before Begin ends the job here. The Stop still queued then finds shEnd in
    // End and does nothing.
    if (m_stopRequested) {
        Stop();
        return;
    }
    m_timer->start();
}

void TSch::Tick()
{
    if (m_status.State == shEnd)
        return;
    // Reports before stepping, so a state change made by a step goes out on the following tick.
    Report(false);
    switch (m_status.State) {
    case shStartStatusCheck:
        StepStartStatusCheck();
        break;
    case shWaitStatusResult:
        StepWaitStatus();
        break;
    case shCheckStatusResult:
        StepCheckStatus();
        break;
    case shStartDownload:
        StepStartDownload();
        break;
    default:
        break; // the walker works through its events
    }
}

void TSch::StepStartStatusCheck()
{
    // The scanner holds this one node only, which is why GetNode(0) reads the answer.
    m_scanner->ClearNodes();
    m_scanner->AddNode(m_job.ID, m_job.Host(), "Status", m_job.StatusPort);
    m_scanner->StartScan();
    m_status.State = shWaitStatusResult;
    m_status.ResultText = Tr("Request Status");
}

void TSch::StepWaitStatus()
{
    // While the scan runs, the state stays put and only the text follows the scanner.
    if (m_scanner->Busy()) {
        m_status.ResultText = Tr("Status Check: ") + Tr(ScannerStateText(m_scanner->State()));
        return;
    }
    m_status.State = shCheckStatusResult;
}

void TSch::StepCheckStatus()
{
    TTCPNode node;
    // Only a connected node's reply is parsed. Anything else parses an empty array and so counts
    // as invalid.
    const bool answered = m_scanner->GetNode(0, node) && node.Result == stConnected;
    // A reply shorter than the 13 bytes used here counts as none.
    const TStatusReply reply = TStatusReply::Parse(answered ? node.Reply : QByteArray());
    if (!reply.Valid) {
        End(soUnreachable, Tr("Device Unreachable"));
        return;
    }
    // Kept so that CurrentFtpPort can parse the FTP port again later.
    m_statusReply = node.Reply.left(TStatusReply::Size);
    // Compared without regard to case.
    if (reply.Serial.toUpper() != m_job.Serial.toUpper()) {
        End(soSerialMismatch, Tr("Serial Mismatch"));
        return;
    }
    m_status.State = shStartDownload;
    m_status.ResultText = Tr("Status OK");
}

int TSch::CurrentFtpPort() const
{
    // Parses the stored reply again on every call.
    return TStatusReply::Parse(m_statusReply).FTPPort;
}

void TSch::StepStartDownload()
{
    m_spider = std::make_unique<TFTPSpider>(m_job.Host(), m_job.FTPPassword, m_job.FTPUser, CurrentFtpPort(), this);
    m_spider->Client().SetTimeouts(m_options.FtpConnectMs, m_options.FtpReplyMs, m_options.FtpDataMs);
    // The walker deletes each downloaded file unless KeepFiles is set. MayDelete below limits
    // which names it may delete.
    m_spider->DeleteAfterDownload = !m_options.KeepFiles;
    m_spider->OnState = [this](TCustomFTP* c, uint8_t s) { OnFtpState(c, s); };
    m_spider->OnCommand = [this](TCustomFTP*, const TFTPCommand& c) { OnFtpCommand(c); };
    m_spider->OnReply = [this](TCustomFTP*, const QByteArray& r) { OnFtpReply(r); };
    m_spider->OnProgress = [this](TCustomFTP*, int64_t received, int64_t tag) { OnFtpProgress(received, tag); };
    m_spider->OnData = [this](TCustomFTP*, const QByteArray& d, int64_t tag, int kind, const QString& path, bool complete) {
        OnFtpData(d, tag, kind, path, complete);
    };
    m_spider->OnDecide = [this](TFTPSpider*, const QString& name, bool& download, int64_t size) { OnDecide(name, download, size); };
    m_spider->OnFile = [this](TFTPSpider*, const QString& name, const QByteArray& data) { return OnFile(name, data); };
    m_spider->OnSkip = [this](TFTPSpider*, const QByteArray& line, const QString& why) {
        // Each listing entry the walker passes over is counted. It goes to ftp.log and the program
        // log with its control characters shown as '?'.
        ++m_status.Counts.UnsafeNames;
        const QString text = Tr("Skipped listing entry") + QStringLiteral(": \"") + Printable(line) + QStringLiteral("\" (") + why + u')';
        FtpLog(DownloadLog::TimeStamp() + QStringLiteral("!:") + text);
        Q_EMIT ProgramLog(m_job.Caption() + u' ' + text);
    };
    m_spider->MayDelete = [this](const QString& name) {
        TLogKey key;
        // Deletion is allowed only for names that KeyFromPath accepts for this serial. The key
        // itself is discarded.
        return LogDownload::KeyFromPath(m_job.Serial, name, &key);
    };
    m_spider->Start();
    m_status.State = shWaitDownload;
    m_status.ResultText = Tr("Download");
}

void TSch::End(int outcome, const QString& resultText)
{
    // Later calls, such as a disconnect after an error, do nothing, so the first outcome is the
    // one kept.
    if (m_status.State == shEnd)
        return;
    m_status.State = shEnd;
    m_status.Outcome = outcome;
    // A null text keeps the current ResultText. Stop passes one, so a cancel shows the last text
    // that was set.
    if (!resultText.isNull())
        m_status.ResultText = resultText;
    m_timer->stop();
    // Often reached from inside the walker's own events: it is let go of once they have returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Read before the walker is dropped: once m_spider is null, Report no longer updates
            // Remaining.
            if (m_spider)
                m_status.Remaining = m_spider->Remaining();
            m_spider.reset();
            m_scanner.reset();
            m_db.reset();
            Report(true);
            Q_EMIT Finished(m_status);
            // Ends the job thread's event loop.
            thread()->quit();
        },
        Qt::QueuedConnection);
}

void TSch::Stop()
{
    m_stopRequested = true;
    End(soCanceled, QString());
}

void TSch::Report(bool force)
{
    if (m_spider)
        m_status.Remaining = m_spider->Remaining();
    if (!force && m_everReported && SameStatus(m_status, m_reported))
        return;
    m_everReported = true;
    m_reported = m_status;
    Q_EMIT Changed(m_status);
}

QString TSch::Remain() const
{
    return Tr("Remain") + u':' + QString::number(m_spider ? m_spider->Remaining() : 0);
}

void TSch::FtpLog(const QString& text)
{
    // The password is masked before the line is written anywhere or shown.
    const QString line = DownloadLog::Masked(text, m_job.FTPPassword);
    if (m_options.SaveDeviceFtpLog) {
        const QString dir = DownloadLog::DeviceFolder(m_options.ProgramDir, m_job.Alias, m_job.Serial);
        DownloadLog::AppendLine(QDir(dir).filePath(QStringLiteral("ftp.log")), line);
    }
    // The Progress column shows the last FTP log line.
    m_status.Progress = line;
}

void TSch::OnFtpState(TCustomFTP* client, uint8_t state)
{
    // Events that arrive after End are ignored.
    if (m_status.State == shEnd)
        return;
    if (state == fsError) {
        m_ftpFailed = true;
        const QString text = DownloadLog::TimeStamp() + QStringLiteral("!:") + DownloadLog::Masked(client->ErrorText(), m_job.FTPPassword);
        FtpLog(text);
        // A refused login wins. Otherwise, having logged in or having lost a file makes the error
        // soPartial, and anything else makes it soFtpError.
        const bool lost = m_status.Counts.Failed > 0 || m_loggedIn;
        End(m_loginRefused ? soLoginRefused : lost ? soPartial : soFtpError, text);
    } else if (state == fsConnected) {
        FtpLog(DownloadLog::TimeStamp() + QStringLiteral("@:") + Tr("Connected"));
    } else if (state == fsDisconnected) {
        int outcome;
        if (m_loginRefused)
            outcome = soLoginRefused;
        else if (!m_loggedIn)
            outcome = soFtpError;
        else if (m_spider && m_spider->Remaining() > 0)
            outcome = soPartial; // the walk broke off
        else
            outcome = m_status.Counts.Failed > 0 ? soPartial : soDone;
        // Logs the error of a connection that never logged in, so ftp.log says why.
        if (!m_loggedIn && !client->ErrorText().isEmpty() && !m_loginRefused)
            FtpLog(DownloadLog::TimeStamp() + QStringLiteral("!:") + DownloadLog::Masked(client->ErrorText(), m_job.FTPPassword));
        End(outcome, Tr("Disconnected"));
    }
}

void TSch::OnFtpCommand(const TFTPCommand& command)
{
    if (command.Kind == fkList || command.Kind == fkRetrieve)
        m_transferPath = command.Path;
    const QByteArray text = command.Data.trimmed();
    // Counts each DELE command sent, whatever the reply.
    if (text.startsWith("DELE "))
        ++m_status.Counts.Deleted;
    // Any command containing PASS is logged as PASS ***, so the password never reaches the log.
    if (text.contains("PASS"))
        FtpLog(DownloadLog::TimeStamp() + QStringLiteral(">: PASS ***"));
    else
        FtpLog(DownloadLog::TimeStamp() + QStringLiteral(">: ") + QString::fromLatin1(text));
}

void TSch::OnFtpReply(const QByteArray& reply)
{
    // 230 marks the login. A 530 sets the refusal only before the login, so a later 530 leaves the
    // outcome alone.
    if (reply.startsWith("230"))
        m_loggedIn = true;
    else if (reply.startsWith("530") && !m_loggedIn)
        m_loginRefused = true;
    FtpLog(DownloadLog::TimeStamp() + QStringLiteral("<: ") + Printable(reply.trimmed()));
}

void TSch::OnFtpProgress(int64_t received, int64_t tag)
{
    if (m_status.State == shEnd)
        return;
    // A negative tag means no known size. Example with a size: "Remain:3, /logs/a.log [512/2048]".
    if (tag < 0)
        m_status.ResultText = Remain() + QStringLiteral(", ") + m_transferPath;
    else
        m_status.ResultText = Remain() + QStringLiteral(", ") + m_transferPath + QStringLiteral(" [%1/%2]").arg(received).arg(tag);
}

void TSch::OnFtpData(const QByteArray& data, int64_t tag, int kind, const QString& path, bool complete)
{
    // Only a retrieval that was cut or differs in length counts. For example, a complete transfer
    // of 2000 bytes against a listed 2048 counts as failed.
    if (kind != fkRetrieve || (complete && data.size() == tag))
        return;
    // Cut, refused or of another length than listed: not stored, fetched again by the next job.
    ++m_status.Counts.Failed;
    Q_EMIT FileDone(m_job.Serial, TSchFile {path, sfFailed, tag});
    FtpLog(DownloadLog::TimeStamp() + QStringLiteral("!:") + Tr("Incomplete") + u' ' + path
           + QStringLiteral(" [%1/%2]").arg(data.size()).arg(tag));
}

TDMLogMgr* TSch::Database()
{
    // The connection is tried only once. After a failure m_db stays null and every later call
    // returns null without trying again.
    if (!m_dbTried) {
        m_dbTried = true;
        try {
            m_db = std::make_unique<TDMLogMgr>(m_options.Database, &Tr);
            // An unusable database is only reported: it is kept and still returned.
            if (!m_db->Usable())
                Q_EMIT ProgramLog(m_job.Caption() + u' ' + Tr(TDMLogMgr::IncompatibleText));
        } catch (const FbError& e) {
            m_db.reset();
            Q_EMIT ProgramLog(m_job.Caption() + u' ' + Tr("Log database not available") + QStringLiteral(": ") + e.Message());
        }
    }
    return m_db.get();
}

void TSch::OnDecide(const QString& fullName, bool& download, int64_t size)
{
    download = LogDownload::Decide(Database(), m_job.Serial, fullName, size);
    if (download)
        return;
    ++m_status.Counts.Skipped;
    m_status.ResultText = Remain() + QStringLiteral(", ") + Tr("Skip") + u':' + fullName;
    Q_EMIT FileDone(m_job.Serial, TSchFile {fullName, sfSkipped, size});
}

bool TSch::OnFile(const QString& fullName, const QByteArray& data)
{
    if (m_options.SaveFilesLocally) {
        QString why;
        // A failed local copy is only logged; the file is still stored in the database.
        if (DownloadLog::SaveRawCopy(m_options.ProgramDir, m_job.Alias, m_job.Serial, fullName, data, &why).isEmpty())
            Q_EMIT ProgramLog(m_job.Caption() + u' ' + Tr("Local copy not written") + QStringLiteral(": ") + why);
    }
    // The result picks the counters and the FileDone state, and it is returned to the walker.
    const bool stored = LogDownload::Store(Database(), m_job.Serial, m_job.Alias, fullName, data);
    if (stored) {
        ++m_status.Counts.Fetched;
        m_status.Counts.Bytes += data.size();
    } else {
        ++m_status.Counts.Failed;
        Q_EMIT ProgramLog(m_job.Caption() + u' ' + Tr("Not stored") + QStringLiteral(": ") + fullName);
    }
    Q_EMIT FileDone(m_job.Serial, TSchFile {fullName, stored ? sfFetched : sfFailed, data.size()});
    return stored;
}
