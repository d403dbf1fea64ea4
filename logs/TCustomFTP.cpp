/*
 * An FTP client run as a state machine on its own worker thread. Other threads set the host, port
 * and credentials under m_lock, queue command lines and wake the worker through m_wake. Execute
 * turns connect and disconnect requests into states and runs one step per round. m_reader turns
 * control bytes into replies in m_replies, and HandleReply answers some of them itself: 220 gets
 * USER, 331 PASS, 230 SYST, and 215 gets TYPE A, CWD, PWD and PASV. A listing or a download uses
 * the port from the last 227 reply, and the data connection is opened before the command is
 * written. Commands share a group number so that a failed reply drops the rest of their group. The
 * owner hears of states, commands, replies, progress and data through Synchronize.
 */
#include "logs/TCustomFTP.h"
#include "link/CodePage.h"
#include "link/Translate.h"
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <cstring>

namespace {

// The buffer size given to the control socket.
constexpr int kBufferSize = 16384;
// The poll timeout of each round, and the least gap between two progress reports.
constexpr int kRoundMs = 100;
constexpr int kHeartbeatMs = 500;
// The most that one read takes from a socket; PumpData reuses one buffer of this size.
constexpr int kReadChunk = 256 * 1024;

QString SocketError(int err)
{
    return err ? QString::fromLocal8Bit(std::strerror(err)) : QStringLiteral("unknown error");
}

int64_t MsSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
}

} // namespace

const char* FTPStateText(int state)
{
    // The texts are indexed by state value, so their order must follow the states from fsIdle to
    // fsWaitFile; any other value gives an empty string.
    static const char* const kTexts[] = {N_("Idle"), N_("Error"), N_("Connect"), N_("Connecting"), N_("Connected"), N_("Disconnect"),
                                         N_("Disconnected"), N_("Send Command"), N_("Wait Command"), N_("Wait List"), N_("Wait File")};
    return state >= 0 && state <= fsWaitFile ? kTexts[state] : "";
}

TCustomFTP::TCustomFTP(QObject* syncTarget) : TWorkerThread(syncTarget)
{
    // The heartbeat is timed from construction, and the worker starts at once.
    m_lastStateEvent = Clock::now();
    Start();
}

TCustomFTP::~TCustomFTP()
{
    // The callbacks are cleared before the thread is stopped, so any Synchronize still to run
    // finds them empty and does not reach the owner while it is being destroyed.
    OnState = nullptr;
    OnCommand = nullptr;
    OnReply = nullptr;
    OnProgress = nullptr;
    OnData = nullptr;
    Terminate();
    WaitFor();
}

void TCustomFTP::SetHost(const QString& host)
{
    std::lock_guard lk(m_lock);
    m_host = host;
}

void TCustomFTP::SetPort(int port)
{
    std::lock_guard lk(m_lock);
    m_port = port;
}

void TCustomFTP::SetUserName(const QString& user)
{
    std::lock_guard lk(m_lock);
    m_user = user;
}

void TCustomFTP::SetPassword(const QString& password)
{
    std::lock_guard lk(m_lock);
    m_password = password;
}

QString TCustomFTP::Host() const
{
    std::lock_guard lk(m_lock);
    return m_host;
}

int TCustomFTP::Port() const
{
    std::lock_guard lk(m_lock);
    return m_port;
}

QString TCustomFTP::Separator() const
{
    std::lock_guard lk(m_lock);
    return m_separator;
}

QString TCustomFTP::ErrorText() const
{
    std::lock_guard lk(m_lock);
    return m_errorText;
}

void TCustomFTP::SetTimeouts(int connectMs, int replyMs, int dataMs)
{
    // These are atomics read by the worker; a new value takes effect at the next deadline it arms.
    m_connectMs = connectMs;
    m_replyMs = replyMs;
    m_dataMs = dataMs;
}

void TCustomFTP::Connect()
{
    // While connected the request is ignored; otherwise the worker handles it at the top of its
    // next round.
    if (m_connected)
        return;
    m_connectRequest = true;
    m_wake.Signal();
}

void TCustomFTP::Disconnect()
{
    m_disconnectRequest = true;
    m_wake.Signal();
}

void TCustomFTP::QueueCommand(const QByteArray& text, int kind, const QString& path, int64_t tag, int group)
{
    TFTPCommand c;
    // Every command line gets the CRLF ending of the control connection.
    c.Data = text + "\r\n";
    c.Queued = NowDateTime();
    c.Kind = kind;
    c.Tag = tag;
    c.Path = path;
    c.Group = group;
    {
        std::lock_guard lk(m_lock);
        m_commands.append(std::move(c));
    }
    m_wake.Signal();
}

int TCustomFTP::NextGroup()
{
    std::lock_guard lk(m_lock);
    return ++m_group;
}

QString TCustomFTP::ToServerPath(const QString& path) const
{
    QString p = path;
    const QString sep = Separator();
    // Both kinds of slash become the separator chosen on the 215 reply.
    p.replace(QLatin1Char('/'), sep).replace(QLatin1Char('\\'), sep);
    return p;
}

void TCustomFTP::List(const QString& path)
{
    const int g = NextGroup();
    // The three commands share one group: if CWD or PASV fails, LIST is dropped and reported as
    // incomplete. The path is kept unconverted for OnData.
    QueueCommand("CWD " + ToCodePage(ToServerPath(path)), fkCommand, {}, -1, g);
    QueueCommand("PASV", fkCommand, {}, -1, g);
    QueueCommand("LIST", fkList, path, -1, g);
}

void TCustomFTP::Pwd()
{
    QueueCommand("PWD");
}

void TCustomFTP::Retrieve(const QString& path, int64_t expectedLength)
{
    const int g = NextGroup();
    QueueCommand("PASV", fkCommand, {}, -1, g);
    // expectedLength travels as the command's Tag; OpenData sizes the buffer from it, PumpData
    // caps the data at it plus one, and EndTransfer checks it.
    QueueCommand("RETR " + ToCodePage(ToServerPath(path)), fkRetrieve, path, expectedLength, g);
}

void TCustomFTP::DeleteFile(const QString& path)
{
    const QString p = ToServerPath(path);
    const int cut = int(p.lastIndexOf(Separator()));
    const int g = NextGroup();
    // With the separator "/", "logs/a.txt" gives "CWD logs/" and "DELE a.txt"; a path without a
    // separator changes to the root first.
    QueueCommand("CWD " + ToCodePage(cut < 0 ? Separator() : p.left(cut + 1)), fkCommand, {}, -1, g);
    QueueCommand("DELE " + ToCodePage(p.mid(cut + 1)), fkCommand, {}, -1, g);
}

void TCustomFTP::RemoveDir(const QString& path)
{
    QString p = ToServerPath(path);
    // Trailing separators are removed so the last segment is the directory's own name; a root of
    // one character is kept. "/data/old/" gives "CWD /data/" and "RMD old".
    while (p.size() > 1 && p.endsWith(Separator()))
        p.chop(1);
    const int cut = int(p.lastIndexOf(Separator()));
    const int g = NextGroup();
    QueueCommand("CWD " + ToCodePage(cut < 0 ? Separator() : p.left(cut + 1)), fkCommand, {}, -1, g);
    QueueCommand("RMD " + ToCodePage(p.mid(cut + 1)), fkCommand, {}, -1, g);
}

int TCustomFTP::PendingCount() const
{
    std::lock_guard lk(m_lock);
    return int(m_commands.size());
}

bool TCustomFTP::Busy() const
{
    std::lock_guard lk(m_lock);
    // Unhandled replies and every state other than fsIdle count as busy, fsDisconnected included.
    return !m_commands.isEmpty() || !m_replies.isEmpty() || m_state != fsIdle;
}

void TCustomFTP::Fail(const QString& text)
{
    {
        std::lock_guard lk(m_lock);
        // The reason is stored before the state changes, so whoever sees fsError can read it.
        m_errorText = text;
    }
    SetState(fsError);
}

void TCustomFTP::DropGroup(int group)
{
    // Group 0 is never dropped.
    if (group == 0)
        return;
    QList<TFTPCommand> dropped;
    {
        std::lock_guard lk(m_lock);
        // Matching commands are taken out under the lock, and the callbacks below run outside it.
        for (int i = 0; i < m_commands.size();) {
            if (m_commands[i].Group == group)
                dropped.append(m_commands.takeAt(i));
            else
                ++i;
        }
    }
    // A listing or a file whose preparation failed is reported as an incomplete transfer, so
    // the owner is not left waiting for it.
    for (const TFTPCommand& c : dropped) {
        if (c.Kind == fkList || c.Kind == fkRetrieve) {
            Synchronize([this, &c] {
                if (OnData)
                    OnData(this, QByteArray(), c.Tag, c.Kind, c.Path, false);
            });
        }
    }
}

void TCustomFTP::Execute()
{
    while (!Terminated()) {
        if (m_connectRequest.exchange(false)) {
            {
                std::lock_guard lk(m_lock);
                // A new connection starts without the last one's error text.
                m_errorText.clear();
            }
            SetState(fsConnect);
        }
        if (m_disconnectRequest.exchange(false))
            SetState(fsDisconnect);
        ReportState();
        // ReportState runs before this switch, so a state set in one round is reported in the
        // next, fsError before it becomes fsDisconnect.
        switch (m_state.load()) {
        case fsIdle:
            StepIdle();
            break;
        case fsError:
            SetState(fsDisconnect);
            break;
        case fsConnect:
            StepConnect();
            break;
        case fsConnecting:
            StepConnecting();
            break;
        case fsConnected:
            m_connected = true;
            m_awaitGreeting = true;
            // The greeting deadline is armed here, and StepIdle waits for the greeting.
            m_deadline = Clock::now() + std::chrono::milliseconds(m_replyMs.load());
            SetState(fsIdle);
            break;
        case fsDisconnect:
            EnterDisconnected();
            break;
        case fsDisconnected:
            Wait(kRoundMs);
            break;
        case fsSendCommand:
            StepSendCommand();
            break;
        case fsWaitCommand:
            StepWaitCommand();
            break;
        case fsWaitList:
        case fsWaitFile:
            StepWaitList();
            break;
        default:
            SetState(fsIdle);
            break;
        }
    }
    // Sockets are closed on the worker itself, once the loop has ended.
    CloseSockets();
}

void TCustomFTP::ReportState()
{
    const uint8_t s = m_state;
    bool raise = false;
    // A state is reported once when it changes; Idle is reported again after 500 ms without an
    // Idle report.
    if (s != m_reported) {
        raise = true;
        m_reported = s;
    } else if (s == fsIdle && MsSince(m_lastStateEvent) > kHeartbeatMs) {
        // The repeated Idle is the heartbeat that lets the owner queue its next step.
        raise = true;
    }
    if (!raise)
        return;
    if (s == fsIdle)
        m_lastStateEvent = Clock::now();
    Synchronize([this, s] {
        if (OnState)
            OnState(this, s);
    });
}

void TCustomFTP::Wait(int ms)
{
    // The wake handle is always polled so a queued command or a request cuts a wait short. The
    // control socket is watched for writability while its connect is pending and for input once it
    // is established; the data socket only while it is open and established.
    pollfd fds[3] = {{m_wake.Handle(), POLLIN, 0}, {-1, 0, 0}, {-1, 0, 0}};
    if (m_control.IsOpen()) {
        if (m_control.ConnectState() == TTcpSocket::TConnectState::csPending)
            fds[1] = {m_control.Handle(), POLLOUT, 0};
        else if (m_control.ConnectState() == TTcpSocket::TConnectState::csEstablished)
            fds[1] = {m_control.Handle(), POLLIN | POLLRDHUP, 0};
    }
    if (m_dataSocket.IsOpen() && !m_dataClosed && m_dataSocket.ConnectState() == TTcpSocket::TConnectState::csEstablished)
        fds[2] = {m_dataSocket.Handle(), POLLIN | POLLRDHUP, 0};
    // The events are cleared first, so a timeout or an error leaves nothing for the pumps to read.
    m_controlEvents = 0;
    m_dataEvents = 0;
    if (::poll(fds, 3, ms) <= 0)
        return;
    if (fds[0].revents & POLLIN)
        m_wake.Drain();
    m_controlEvents = fds[1].revents;
    m_dataEvents = fds[2].revents;
}

bool TCustomFTP::PumpControl()
{
    // No input to read is not an error: true means the step may go on.
    if (!m_control.IsOpen() || m_control.ConnectState() != TTcpSocket::TConnectState::csEstablished || !m_controlEvents)
        return true;
    m_controlEvents = 0;
    const int avail = m_control.Available();
    if (avail < 0) {
        Fail(Tr("Read failed: %1").arg(SocketError(m_control.LastError())));
        return false;
    }
    if (avail == 0) {
        if (!m_control.PeerClosed())
            return true;
        // After QUIT the server's close is the normal end; otherwise it is an error that names the
        // last reply.
        if (m_quitSent) {
            EnterDisconnected();
        } else {
            const QString last = QString::fromLatin1(m_lastReplyLine);
            Fail(last.isEmpty() ? Tr("Connection closed by the server")
                                : Tr("Connection closed by the server after \"%1\"").arg(last));
        }
        return false;
    }
    // At most kReadChunk bytes are read; the rest keeps the socket readable for the next poll.
    QByteArray chunk(std::min(avail, kReadChunk), Qt::Uninitialized);
    const int n = m_control.Read(chunk.data(), int(chunk.size()));
    if (n < 0) {
        Fail(Tr("Read failed: %1").arg(SocketError(m_control.LastError())));
        return false;
    }
    chunk.truncate(n);
    if (!m_reader.Feed(chunk)) {
        Fail(m_reader.Error());
        return false;
    }
    std::lock_guard lk(m_lock);
    // Only complete replies are taken from the reader; a partial line waits for the next chunk.
    while (auto r = m_reader.Take())
        m_replies.append(*r);
    return true;
}

void TCustomFTP::StepIdle()
{
    bool work;
    {
        std::lock_guard lk(m_lock);
        work = !m_commands.isEmpty() || !m_replies.isEmpty();
    }
    // Queued work is taken up at once; the wait is only for when there is none.
    if (!work)
        Wait(kRoundMs);
    if (!PumpControl())
        return;
    std::lock_guard lk(m_lock);
    // Replies come before queued commands, so the greeting, and any reply with no command waiting
    // for it, is handled first.
    if (!m_replies.isEmpty()) {
        m_awaitGreeting = false;
        SetState(fsWaitCommand);
    } else if (m_awaitGreeting && Clock::now() >= m_deadline) {
        m_errorText = Tr("No greeting from the server within %1 s").arg(m_replyMs / 1000.0);
        SetState(fsError);
    } else if (!m_commands.isEmpty()) {
        m_current = m_commands.takeFirst();
        m_hasCurrent = true;
        SetState(fsSendCommand);
    }
}

void TCustomFTP::StepConnect()
{
    QString host;
    int port;
    {
        std::lock_guard lk(m_lock);
        host = m_host;
        port = m_port;
    }
    // Each connect starts from nothing: old sockets, reader state, QUIT flag, passive port and
    // last reply line are all reset.
    CloseSockets();
    m_reader.Clear();
    m_quitSent = false;
    m_passiveFresh = false;
    m_lastReplyLine.clear();
    {
        std::lock_guard lk(m_lock);
        m_replies.clear();
    }
    uint32_t addr = 0;
    if (host.trimmed().isEmpty() || port <= 0 || port > 65535) {
        Fail(Tr("Invalid connection parameters"));
        return;
    }
    if (!TTcpSocket::Resolve(host, addr)) {
        Fail(Tr("Cannot resolve host %1").arg(host));
        return;
    }
    if (!m_control.Open(kBufferSize) || !m_control.StartConnect(host, uint16_t(port))) {
        Fail(Tr("Cannot connect to %1:%2: %3").arg(host).arg(port).arg(SocketError(m_control.LastError())));
        return;
    }
    // Commands are short lines: each goes out at once rather than waiting for the last one's ACK.
    const int one = 1;
    ::setsockopt(m_control.Handle(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_deadline = Clock::now() + std::chrono::milliseconds(m_connectMs.load());
    SetState(fsConnecting);
}

void TCustomFTP::StepConnecting()
{
    using CS = TTcpSocket::TConnectState;
    // A timeout of 0 only checks the pending connect; the round's wait is at the end.
    const CS cs = m_control.CheckConnect(0);
    if (cs == CS::csEstablished) {
        SetState(fsConnected);
        return;
    }
    if (cs == CS::csFailed || cs == CS::csNone) {
        // A refused connection ends as a disconnect; the reason stays readable.
        {
            std::lock_guard lk(m_lock);
            m_errorText = Tr("Cannot connect to %1:%2: %3").arg(m_host).arg(m_port).arg(SocketError(m_control.LastError()));
        }
        m_disconnectRequest = true;
        return;
    }
    // The deadline was armed by StepConnect.
    if (Clock::now() >= m_deadline) {
        Fail(Tr("Connection to %1:%2 timed out").arg(Host()).arg(Port()));
        return;
    }
    Wait(kRoundMs);
}

bool TCustomFTP::OpenData()
{
    using CS = TTcpSocket::TConnectState;
    // m_passiveFresh is set only by a 227 reply and cleared here, so each passive port is used for
    // one transfer.
    if (!m_passiveReady || !m_passiveFresh) {
        Fail(Tr("No passive port for the transfer"));
        return false;
    }
    // The transfer's data connection is made before its command is sent, so nothing the
    // server sends can be missed, and it goes to the control connection's host whatever
    // address the 227 reply names.
    m_passiveFresh = false;
    m_dataSocket.Close();
    const QString host = Host();
    const int port = m_passivePort;
    // The data connection keeps the system's own buffer sizes: a fixed 16 KB window would hold
    // a whole file back to a fraction of what the link carries.
    if (!m_dataSocket.Open() || !m_dataSocket.StartConnect(host, uint16_t(port))) {
        Fail(Tr("Cannot open the data connection to %1:%2: %3").arg(host).arg(port).arg(SocketError(m_dataSocket.LastError())));
        return false;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_dataMs.load());
    for (;;) {
        // The worker waits here in steps of kRoundMs, still leaving on termination or a disconnect
        // request.
        const CS cs = m_dataSocket.CheckConnect(kRoundMs);
        if (cs == CS::csEstablished)
            break;
        if (cs != CS::csPending) {
            Fail(Tr("Data connection to %1:%2 failed: %3").arg(host).arg(port).arg(SocketError(m_dataSocket.LastError())));
            return false;
        }
        // This leaves without an error; the state stays as it was until the request is handled
        // next round.
        if (Terminated() || m_disconnectRequest)
            return false;
        if (Clock::now() >= deadline) {
            Fail(Tr("Data connection to %1:%2 did not open").arg(host).arg(port));
            return false;
        }
    }
    std::lock_guard lk(m_lock);
    m_data.clear();
    if (m_current.Kind == fkRetrieve && m_current.Tag > 0)
        m_data.reserve(qsizetype(std::min<int64_t>(m_current.Tag + 1, 512LL << 20)));
    m_received = 0;
    return true;
}

void TCustomFTP::StepSendCommand()
{
    if (!m_hasCurrent) {
        SetState(fsIdle);
        return;
    }
    if (!m_control.IsOpen() || m_control.ConnectState() != TTcpSocket::TConnectState::csEstablished) {
        Fail(Tr("Not connected"));
        return;
    }
    // A copy goes to OnCommand; m_current is reset when the reply or the transfer ends.
    const TFTPCommand command = m_current;
    Synchronize([this, &command] {
        if (OnCommand)
            OnCommand(this, command);
    });
    const bool transfer = command.Kind == fkList || command.Kind == fkRetrieve;
    if (transfer) {
        m_tag = command.Tag;
        m_kind = command.Kind;
        m_path = command.Path;
        // All per-transfer flags are reset before OpenData, which may fail and leave them as they
        // are.
        m_dataClosed = false;
        m_overflow = false;
        m_transferReplied = false;
        m_transferFailed = false;
        if (!OpenData())
            return;
    }
    // Marked before sending, so the server's close after QUIT counts as a normal disconnect.
    if (command.Data.startsWith("QUIT"))
        m_quitSent = true;
    if (!m_control.WriteAll(command.Data.constData(), int(command.Data.size()), m_replyMs)) {
        Fail(Tr("Send failed: %1").arg(SocketError(m_control.LastError())));
        return;
    }
    // The reply deadline and the stall and progress timers start when the command has been
    // written.
    m_deadline = Clock::now() + std::chrono::milliseconds(m_replyMs.load());
    m_lastData = Clock::now();
    m_lastProgress = Clock::now();
    SetState(transfer ? fsWaitList : fsWaitCommand);
}

void TCustomFTP::HandleReply(const TFTPReply& reply)
{
    m_lastReplyLine = reply.LastLine;
    // Answers go to the end of the queue, behind any commands already waiting.
    auto queue = [this](const QByteArray& text) { QueueCommand(text); };
    QString user, password;
    {
        std::lock_guard lk(m_lock);
        user = m_user;
        password = m_password;
    }
    switch (reply.Code) {
    case 220:
        queue("USER " + ToCodePage(user));
        break;
    case 331:
        queue("PASS " + ToCodePage(password));
        break;
    // A refused log-in keeps its reason and quits; the server's 221 then leads to a disconnect.
    case 530: {
        std::lock_guard lk(m_lock);
        m_errorText = Tr("Log-in refused: %1").arg(QString::fromLatin1(reply.LastLine));
    }
        queue("QUIT");
        break;
    case 451:
        queue("QUIT");
        m_disconnectRequest = true;
        break;
    case 230:
        queue("SYST");
        break;
    case 215: {
        // Only a reply line reading exactly "215 WINDOWS_NT", in any case, selects the backslash.
        const bool windows = reply.LastLine.toUpper() == "215 WINDOWS_NT";
        {
            std::lock_guard lk(m_lock);
            m_separator = windows ? QStringLiteral("\\") : QStringLiteral("/");
        }
        queue("TYPE A");
        queue("CWD " + ToCodePage(Separator()));
        queue("PWD");
        queue("PASV");
        break;
    }
    case 227: {
        const auto p = TFTPReplyReader::ParsePassive(reply.LastLine);
        if (!p) {
            Fail(Tr("Unreadable passive reply: \"%1\"").arg(QString::fromLatin1(reply.LastLine.left(80))));
            return;
        }
        // Only the port is kept; OpenData connects to the control connection's host.
        m_passivePort = p->Port;
        m_passiveReady = true;
        m_passiveFresh = true;
        break;
    }
    case 221:
        m_disconnectRequest = true;
        break;
    default:
        break;
    }
}

void TCustomFTP::StepWaitCommand()
{
    std::optional<TFTPReply> reply;
    {
        std::lock_guard lk(m_lock);
        if (!m_replies.isEmpty())
            reply = m_replies.takeFirst();
    }
    if (!reply) {
        // A reply needs no command when it is the greeting; with nothing to wait for the worker
        // goes idle.
        if (!m_hasCurrent) {
            SetState(fsIdle);
            return;
        }
        if (Clock::now() >= m_deadline) {
            Fail(Tr("No reply to %1 within %2 s").arg(QString::fromLatin1(m_current.Data.trimmed().left(4))).arg(m_replyMs / 1000.0));
            return;
        }
        Wait(kRoundMs);
        PumpControl();
        return;
    }
    HandleReply(*reply);
    if (m_state == fsError)
        return;
    Synchronize([this, &reply] {
        if (OnReply)
            OnReply(this, reply->Text);
    });
    // A 1xx reply keeps the command current and gives the final reply a fresh deadline.
    if (reply->Preliminary() && m_hasCurrent) {
        m_deadline = Clock::now() + std::chrono::milliseconds(m_replyMs.load());
        return;
    }
    // A failed command drops the rest of its group, such as the LIST after a failed CWD.
    if (m_hasCurrent && reply->Failed())
        DropGroup(m_current.Group);
    m_hasCurrent = false;
    if (m_state == fsWaitCommand)
        SetState(fsIdle);
}

char* TCustomFTP::ReadBuffer()
{
    // The buffer is allocated on first use and kept for later transfers.
    if (m_readBuffer.empty())
        m_readBuffer.resize(kReadChunk);
    return m_readBuffer.data();
}

bool TCustomFTP::PumpData()
{
    // The return value says whether the data connection has ended.
    if (!m_dataSocket.IsOpen() || m_dataClosed || !m_dataEvents)
        return m_dataClosed;
    m_dataEvents = 0;
    bool got = false;
    // A download accepts one byte more than expected, and 1 TiB when the length is unknown; a
    // listing is capped at m_listingLimit. With Tag 1000, 1005 bytes keep 1001 and set m_overflow.
    const int64_t limit = m_kind == fkRetrieve ? (m_tag >= 0 ? m_tag + 1 : int64_t(1) << 40) : m_listingLimit.load();
    for (;;) {
        const int avail = m_dataSocket.Available();
        // An error counts as the end of the data.
        if (avail < 0) {
            m_dataSocket.Close();
            m_dataClosed = true;
            return true;
        }
        if (avail == 0)
            break;
        char* chunk = ReadBuffer();
        const int n = m_dataSocket.Read(chunk, std::min(avail, kReadChunk));
        if (n <= 0)
            break;
        got = true;
        m_lastData = Clock::now();
        std::lock_guard lk(m_lock);
        const int64_t room = limit - int64_t(m_data.size());
        m_data.append(chunk, qsizetype(std::min<int64_t>(n, room)));
        m_received += n;
        if (n > room) {
            // More than was listed: the file is incomplete whatever follows, so stop here
            // rather than hold an unbounded stream in memory.
            m_overflow = true;
            m_dataSocket.Close();
            m_dataClosed = true;
            return true;
        }
    }
    // The close shows once everything before it has been read.
    if (!got && m_dataSocket.PeerClosed()) {
        m_dataSocket.Close();
        m_dataClosed = true;
    }
    return m_dataClosed;
}

void TCustomFTP::EndTransfer(bool complete)
{
    m_dataSocket.Close();
    QByteArray data;
    int64_t received;
    {
        std::lock_guard lk(m_lock);
        data = m_data;
        received = m_received;
        m_data = QByteArray();
    }
    // A download is complete only when it did not overflow and holds exactly the expected length.
    if (m_kind == fkRetrieve && (m_overflow || int64_t(data.size()) != m_tag))
        complete = false;
    const int64_t tag = m_tag;
    const int kind = m_kind;
    const QString path = m_path;
    Synchronize([&] {
        if (OnProgress)
            OnProgress(this, received, tag);
        if (OnData)
            OnData(this, data, tag, kind, path, complete);
    });
    // The transfer's command ends here; a waiting reply is taken up in the next Idle round.
    m_hasCurrent = false;
    if (m_state == fsWaitList)
        SetState(fsIdle);
}

void TCustomFTP::StepWaitList()
{
    Wait(kRoundMs);
    // Data is read before the control replies, so the bytes sent before the 226 reply are held
    // before the transfer can end.
    PumpData();
    // An overlong listing is an error; an overlong file ends as an incomplete transfer instead.
    if (m_kind == fkList && m_overflow) {
        Fail(Tr("Listing longer than %1 bytes").arg(m_listingLimit.load()));
        return;
    }
    if (!PumpControl())
        return;
    // Replies to the transfer command: 150 opens it, 226 ends it, 4xx or 5xx gives it up.
    for (;;) {
        std::optional<TFTPReply> reply;
        {
            std::lock_guard lk(m_lock);
            if (!m_replies.isEmpty())
                reply = m_replies.takeFirst();
        }
        if (!reply)
            break;
        HandleReply(*reply);
        if (m_state != fsWaitList)
            return;
        Synchronize([this, &reply] {
            if (OnReply)
                OnReply(this, reply->Text);
        });
        // Any final reply ends the command; a 4xx or 5xx reply marks the transfer as failed.
        if (!reply->Preliminary()) {
            m_transferReplied = true;
            m_transferFailed = reply->Failed();
        }
        m_deadline = Clock::now() + std::chrono::milliseconds(m_replyMs.load());
    }
    if (m_transferFailed) {
        EndTransfer(false);
        return;
    }
    // A successful end needs both the closed data connection and the final reply, in either order.
    if (m_dataClosed && m_transferReplied) {
        EndTransfer(!m_overflow);
        return;
    }
    // An open data connection fails when no data has come for the data timeout.
    if (!m_dataClosed && MsSince(m_lastData) > m_dataMs) {
        Fail(Tr("Transfer of %1 stalled").arg(m_path));
        return;
    }
    // Once the data has ended, the final reply must come within the reply timeout.
    if (m_dataClosed && Clock::now() >= m_deadline && MsSince(m_lastData) > m_replyMs) {
        Fail(Tr("No reply at the end of the transfer of %1").arg(m_path));
        return;
    }
    // Progress is reported at most once per round interval.
    if (MsSince(m_lastProgress) >= kRoundMs) {
        m_lastProgress = Clock::now();
        int64_t received;
        {
            std::lock_guard lk(m_lock);
            received = m_received;
        }
        const int64_t tag = m_tag;
        Synchronize([this, received, tag] {
            if (OnProgress)
                OnProgress(this, received, tag);
        });
    }
}

void TCustomFTP::EnterDisconnected()
{
    // Commands still queued for the lost connection are dropped with it.
    CloseSockets();
    m_connected = false;
    m_passiveReady = false;
    m_hasCurrent = false;
    std::lock_guard lk(m_lock);
    m_commands.clear();
    m_replies.clear();
    // Disconnected only waits, round by round, for a new connect request.
    SetState(fsDisconnected);
}

void TCustomFTP::CloseSockets()
{
    m_dataSocket.Close();
    m_control.Close();
    // Marked as closed so Wait stops polling the data socket.
    m_dataClosed = true;
}
