/*
 * Runs one FTP control connection. Read splits incoming bytes into CR LF lines and Command answers
 * each verb. Listings and files travel over a passive data connection opened by PASV: Transfer
 * stores the bytes and waits for that connection, StartSending writes them (or plays the
 * configured fault) and closes it, and Finish answers 226 once the data socket disconnects. USER,
 * PASS, QUIT, SYST and NOOP work before log-in; every other verb needs a PASS that matched the
 * host's current account. The session deletes itself when the control connection drops.
 */
#include "sim/TSimFtpSession.h"
#include "sim/TSimFtpServer.h"
#include "sim/TSimHostileListing.h"
#include "sim/TSimLogFiles.h"
#include <QHostAddress>
#include <QTcpSocket>

namespace {

// A remainder without CR LF that grows past this many bytes closes the connection.
constexpr int kMaxCommand = 1024;
// How long LIST, NLST or RETR waits for the client to connect to the passive port before answering
// 425.
constexpr int kDataWaitMs = 10000;

} // namespace

TSimFtpSession::TSimFtpSession(TSimFtpServer& server, QTcpSocket* control) : m_server(server), m_control(control)
{
    // Parenting the control socket ties its lifetime to the session.
    m_control->setParent(this);
    // Replies are short and come in pairs (150 then 226): sent at once, not held back for an ACK.
    m_control->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_dataWait.setSingleShot(true);
    // Answers 425 only if a transfer is still waiting. A data connection that arrives later is
    // still kept, and the next transfer uses it.
    connect(&m_dataWait, &QTimer::timeout, this, [this] {
        if (m_transferPending) {
            m_transferPending = false;
            Reply("425 Can't open data connection.");
        }
    });
    connect(&m_passive, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_passive.nextPendingConnection()) {
            // A second connection on the same passive port is turned away; only the first becomes
            // the data socket.
            if (m_data) {
                s->abort();
                s->deleteLater();
                continue;
            }
            s->setParent(this);
            m_data = s;
            m_passive.close(); // one connection per PASV
            // If LIST or RETR came before the client connected, the waiting transfer begins now.
            if (m_transferPending)
                StartSending();
        }
    });
    connect(m_control, &QTcpSocket::readyRead, this, &TSimFtpSession::Read);
    // Losing the control connection tears down any data connection. deleteLater keeps the session
    // alive until its own signal handler has returned.
    connect(m_control, &QTcpSocket::disconnected, this, [this] {
        CloseData();
        deleteLater();
    });
    Reply("220 " + m_server.Config().Serial + " FTP server ready.");
}

TSimFtpSession::~TSimFtpSession()
{
    m_passive.close();
}

void TSimFtpSession::Reply(const QByteArray& text)
{
    // Nothing is written once the control socket has been aborted or is closing, for example after
    // QUIT.
    if (m_control->state() == QAbstractSocket::ConnectedState)
        m_control->write(text + "\r\n");
}

void TSimFtpSession::Read()
{
    m_pending += m_control->readAll();
    int at;
    // Handles each complete line in order. The verb is upper-cased, so "list" matches LIST, and
    // the argument is everything after the first space: "RETR a b" gives verb RETR and argument "a
    // b".
    while ((at = int(m_pending.indexOf("\r\n"))) >= 0) {
        const QByteArray line = m_pending.left(at);
        m_pending.remove(0, at + 2);
        const int blank = int(line.indexOf(' '));
        const QByteArray verb = (blank < 0 ? line : line.left(blank)).toUpper();
        Command(verb, blank < 0 ? QByteArray() : line.mid(blank + 1));
        // QUIT or a fault may have closed the connection; any lines still buffered are then left
        // unhandled.
        if (m_control->state() != QAbstractSocket::ConnectedState)
            return;
    }
    // Checked only after the complete lines have been taken, so it limits the unterminated
    // remainder.
    if (m_pending.size() > kMaxCommand) {
        m_server.Host().Log(QStringLiteral("FTP: command line too long, connection closed"));
        m_control->abort();
    }
}

QString TSimFtpSession::Resolve(const QByteArray& argument) const
{
    QString arg = QString::fromLatin1(argument);
    arg.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An argument starting with "/" starts from the root, anything else from m_cwd, and ".." at
    // the root stays at the root. With m_cwd "/A/B", "..\C/./D" becomes "../C/./D", then [A,B]
    // turns into [A] and then [A,C,D], giving "/A/C/D". An empty argument gives the current
    // folder.
    QStringList parts = arg.startsWith(QLatin1Char('/')) ? QStringList() : m_cwd.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& p : arg.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (p != QLatin1String(".")) {
            parts.append(p);
        }
    }
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

QByteArray TSimFtpSession::Listing(const QString& dir) const
{
    QList<TSimLogEntry> entries;
    const QDateTime now = m_server.Host().Now();
    m_server.Files().List(dir, now, &entries);
    QByteArray out;
    // BadLine puts a line that is not a listing row first. WrongLength lists each file 17 bytes
    // larger than RETR and SIZE deliver. Hostile appends extra rows after the real ones.
    const TSimFtpFault fault = m_server.Config().FtpFault;
    if (fault == TSimFtpFault::BadLine)
        out += " Volume in drive C is LOGS\r\n";
    for (const TSimLogEntry& e : entries) {
        const qint64 size = e.Size + (!e.Directory && fault == TSimFtpFault::WrongLength ? 17 : 0);
        out += TSimFtpServer::ListingLine(e.Modified, e.Directory, size, e.Name) + "\r\n";
    }
    if (fault == TSimFtpFault::Hostile)
        out += TSimHostileListing::Lines(now);
    return out;
}

void TSimFtpSession::Command(const QByteArray& verb, const QByteArray& argument)
{
    const TSimFtpServer::THost& host = m_server.Host();
    if (verb == "USER") {
        // A new USER always ends any earlier log-in, so it needs a new PASS.
        m_user = argument;
        m_loggedIn = false;
        Reply("331 Password required for " + argument + ".");
        return;
    }
    if (verb == "PASS") {
        // The host supplies the account at each PASS, so the check uses whatever account the
        // receiver holds now. RefuseLogin refuses every log-in, and an empty user name never
        // passes.
        const bool ok = m_server.Config().FtpFault != TSimFtpFault::RefuseLogin && !m_user.isEmpty()
                        && m_user == host.User() && argument == host.Password();
        m_loggedIn = ok;
        host.Log(ok ? QStringLiteral("FTP: %1 logged in").arg(QString::fromLatin1(m_user))
                    : QStringLiteral("FTP: log-in of \"%1\" refused").arg(QString::fromLatin1(m_user)));
        Reply(ok ? "230 User logged in." : "530 Login incorrect.");
        return;
    }
    if (verb == "QUIT") {
        Reply("221 Goodbye.");
        m_control->disconnectFromHost();
        return;
    }
    if (verb == "SYST") {
        Reply("215 WINDOWS_NT");
        return;
    }
    if (verb == "NOOP") {
        Reply("200 NOOP command successful.");
        return;
    }
    // Every verb below needs a successful PASS.
    if (!m_loggedIn) {
        Reply("530 Please login with USER and PASS.");
        return;
    }
    const QDateTime now = host.Now();
    if (verb == "TYPE") {
        const QByteArray t = argument.trimmed().toUpper();
        // Only A, I, A N and L 8 are accepted, and the type is echoed back upper-cased.
        Reply(t == "A" || t == "I" || t == "A N" || t == "L 8" ? "200 Type set to " + t + "." : QByteArray("504 Command not implemented for that parameter."));
    } else if (verb == "PWD" || verb == "XPWD") {
        Reply("257 \"" + m_cwd.toLatin1() + "\" is current directory.");
    } else if (verb == "CWD" || verb == "CDUP") {
        const QString dir = Resolve(verb == "CDUP" ? QByteArray("..") : argument);
        QList<TSimLogEntry> entries;
        // A folder counts as existing when List can list it; the current folder changes only then.
        if (m_server.Files().List(dir, now, &entries)) {
            m_cwd = dir;
            Reply("250 CWD command successful.");
        } else {
            Reply("550 The system cannot find the path specified.");
        }
    } else if (verb == "PASV") {
        Passive();
    } else if (verb == "LIST" || verb == "NLST") {
        // An argument other than options names the folder; a file lists as itself.
        const QByteArray arg = argument.startsWith('-') ? QByteArray() : argument;
        const QString dir = Resolve(arg);
        QList<TSimLogEntry> entries;
        if (!m_server.Files().List(dir, now, &entries)) {
            Reply("550 The system cannot find the path specified.");
            return;
        }
        QByteArray out;
        // NLST sends bare names, folders included, and no fault rows. LIST sends full rows with
        // any listing fault applied.
        if (verb == "NLST") {
            for (const TSimLogEntry& e : entries)
                out += e.Name.toLatin1() + "\r\n";
        } else {
            out = Listing(dir);
        }
        // Listings are never file transfers, so the data faults in StartSending never touch them.
        Transfer(out, false);
    } else if (verb == "RETR" || verb == "SIZE") {
        const QString path = Resolve(argument);
        // Only paths in the day-file layout resolve. Any other path, a day outside the kept
        // window, or a day deleted with nothing written since gives empty bytes and 550. SIZE
        // reports exactly the byte count RETR would send.
        const QByteArray bytes = m_server.Files().DayFile(TSimLogFiles::DayOfPath(path), now);
        if (bytes.isEmpty()) {
            Reply("550 The system cannot find the file specified.");
            return;
        }
        if (verb == "SIZE") {
            Reply("213 " + QByteArray::number(bytes.size()));
            return;
        }
        host.Log(QStringLiteral("FTP: RETR %1 (%2 bytes)").arg(path).arg(bytes.size()));
        Transfer(bytes, true);
    } else if (verb == "DELE") {
        const QString path = Resolve(argument);
        // Logged only when something was deleted; a failure just answers 550.
        const bool ok = m_server.Files().Delete(path, now);
        if (ok)
            host.Log(QStringLiteral("FTP: DELE %1").arg(path));
        Reply(ok ? "250 DELE command successful." : "550 The system cannot find the file specified.");
    } else if (verb == "RMD" || verb == "XRMD") {
        const QString path = Resolve(argument);
        // RemoveDir refuses a folder that still lists any entry, and also the root.
        const bool ok = m_server.Files().RemoveDir(path, now);
        if (ok)
            host.Log(QStringLiteral("FTP: RMD %1").arg(path));
        Reply(ok ? "250 RMD command successful." : "550 The directory is not empty or does not exist.");
    } else {
        Reply("502 Command not implemented.");
    }
}

void TSimFtpSession::Passive()
{
    // A new PASV drops any earlier data connection and any waiting transfer before a fresh port is
    // opened.
    CloseData();
    // Listens on the configured host address; port 0 lets the system pick a free port.
    const QHostAddress address(m_server.Config().Host);
    if (!m_passive.listen(address, 0)) {
        Reply("425 Can't open passive connection.");
        return;
    }
    // The reply encodes the address and port as six decimal bytes, high byte first: port 50000
    // gives 195,80, since 195*256+80 = 50000.
    const quint32 ip = address.toIPv4Address();
    const uint16_t port = m_passive.serverPort();
    Reply(QStringLiteral("227 Entering Passive Mode (%1,%2,%3,%4,%5,%6).")
              .arg(ip >> 24).arg((ip >> 16) & 255).arg((ip >> 8) & 255).arg(ip & 255).arg(port >> 8).arg(port & 255)
              .toLatin1());
}

void TSimFtpSession::Transfer(const QByteArray& bytes, bool file)
{
    // A transfer needs either a connected data socket or a passive port still listening for one.
    if (!m_data && !m_passive.isListening()) {
        Reply("425 Use PASV first.");
        return;
    }
    // 150 goes out at once in either case; 226, 425 or 426 follows once the data side is settled.
    Reply(file ? "150 Opening ASCII mode data connection for file transfer." : "150 Opening ASCII mode data connection for /bin/ls.");
    m_outgoing = bytes;
    m_fileTransfer = file;
    m_transferPending = true;
    if (m_data)
        StartSending();
    else
        m_dataWait.start(kDataWaitMs);
}

void TSimFtpSession::StartSending()
{
    m_dataWait.stop();
    m_transferPending = false;
    // Kept as a guarded pointer so the handlers below hold null rather than a dangling socket if
    // it is deleted.
    QPointer<QTcpSocket> data = m_data;
    const QByteArray bytes = std::exchange(m_outgoing, QByteArray());
    // Faults apply only to file transfers; listings always go out whole.
    const TSimFtpFault fault = m_fileTransfer ? m_server.Config().FtpFault : TSimFtpFault::None;
    // Rounds down: a 1001-byte file sends 500 bytes before the drop or the stall.
    const qsizetype half = bytes.size() / 2;
    // DropData aborts only the data socket and answers 426. DropControl aborts the control
    // connection as well, so no reply follows.
    if (fault == TSimFtpFault::DropData || fault == TSimFtpFault::DropControl) {
        m_server.Host().Log(QStringLiteral("FTP: %1 connection dropped halfway through a file (fault)")
                                .arg(fault == TSimFtpFault::DropData ? QStringLiteral("data") : QStringLiteral("control")));
        data->write(bytes.left(half));
        // The flush pushes the first half out before the abort discards anything still buffered.
        data->flush();
        data->abort();
        if (fault == TSimFtpFault::DropData) {
            Reply("426 Connection closed; transfer aborted.");
        } else {
            m_control->flush();
            m_control->abort();
        }
        return;
    }
    // 226 comes only when this socket disconnects while it is still the session's data socket.
    // CloseData nulls m_data before aborting, so a socket dropped that way finishes nothing.
    connect(data, &QTcpSocket::disconnected, this, [this, data] {
        if (data == m_data)
            Finish();
    });
    if (fault == TSimFtpFault::Stall) {
        m_server.Host().Log(QStringLiteral("FTP: transfer stalls for %1 s halfway (fault)").arg(m_server.Config().FaultSeconds));
        data->write(bytes.left(half));
        // The second half goes out FaultSeconds later. The timer has the socket as its context, so
        // it never fires if the socket is deleted first.
        QTimer::singleShot(m_server.Config().FaultSeconds * 1000, data, [data, rest = bytes.mid(half)] {
            data->write(rest);
            data->disconnectFromHost();
        });
        return;
    }
    data->write(bytes);
    data->disconnectFromHost(); // after the written bytes have gone
}

void TSimFtpSession::Finish()
{
    // deleteLater, because Finish runs inside the socket's own disconnected signal.
    if (m_data)
        m_data->deleteLater();
    m_data = nullptr;
    Reply("226 Transfer complete.");
}

void TSimFtpSession::CloseData()
{
    // Cancels any waiting transfer as well as the data connection itself.
    m_dataWait.stop();
    m_transferPending = false;
    m_passive.close();
    // m_data is cleared before the abort so the disconnected handler set up in StartSending sees a
    // different socket and does not answer 226.
    if (m_data) {
        QTcpSocket* d = m_data;
        m_data = nullptr;
        d->abort();
        d->deleteLater();
    }
}
