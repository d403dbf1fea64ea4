/*
 * Runs one simulated receiver on three listening servers: a data port that admits one session at a
 * time, a status port that answers each "Status" request with a 13-byte reply, and an FTP server
 * over the log files. Configured faults change how the data or status port behaves: refused,
 * closed at once, silent, short or stalled replies. ResetDevice closes every server once the
 * current event is done, and Reopen brings them back after ResetSeconds and marks a restart in the
 * log files. Now, uptime and the set clock all count in ms from the timer started at construction.
 */
#include "sim/TSimReceiver.h"
#include "link/PacketBytes.h"
#include "sim/TSimSession.h"
#include <QDateTime>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A request is recognised by the text "Status" alone, so this is its length in bytes.
constexpr int kStatusRequestSize = 6;
// One mode byte, two big-endian ports and an 8-byte serial: 1 + 2 + 2 + 8.
constexpr int kStatusReplySize = 13;

// The signal, the health model and the band seed all come from this value, so a receiver's
// simulated behaviour follows its serial.
uint32_t Seed(const QByteArray& serial) { return uint32_t(qHash(serial)); }

} // namespace

// The FTP callbacks read the credentials from the sections on every call, so a section 1 upload
// changes the FTP login at once; m_logFiles is declared before m_ftpServer, so the reference
// handed over is already built.
TSimReceiver::TSimReceiver(const TSimConfig& config, TLog log, QObject* parent)
    : QObject(parent), m_config(config), m_log(std::move(log)), m_signal(Seed(config.Serial)), m_health(m_config, Seed(config.Serial)),
      m_sections(config), m_dataServer(this), m_statusServer(this), m_logFiles(config),
      m_ftpServer(config, m_logFiles,
                  TSimFtpServer::THost{[this] { return m_sections.FtpUser(); }, [this] { return m_sections.FtpPassword(); },
                                       [this] { return LogNow(); }, [this](const QString& text) { Log(text); }},
                  this),
      m_frequencyKHz(config.FrequencyKHz), m_rbds(config.Rbds), m_password(config.Password), m_wan(config.Wan)
{
    // Now() measures from here; the uptime, the set clock and the format timing all rely on this
    // start.
    m_clock.start();
    connect(&m_dataServer, &QTcpServer::newConnection, this, &TSimReceiver::AcceptData);
    connect(&m_statusServer, &QTcpServer::newConnection, this, &TSimReceiver::AcceptStatus);
}

TSimReceiver::~TSimReceiver()
{
    // Sessions and status sockets are children; close the servers before they go.
    m_dataServer.close();
    m_statusServer.close();
    m_ftpServer.Close();
}

// A configured LogClock pins the log files to one fixed moment; otherwise they follow the
// receiver's own clock, including a clock set by a client.
QDateTime TSimReceiver::LogNow() const
{
    return m_config.LogClock.isValid() ? m_config.LogClock : QDateTime::fromSecsSinceEpoch(DeviceUtc());
}

void TSimReceiver::Log(const QString& text) const
{
    if (m_log)
        m_log(m_config.Serial, text);
}

// Port is in and out: 0 lets the system pick, and serverPort() writes the real number back. A
// refusing port listens only long enough to learn its number, then closes, so clients are given a
// port that turns them away.
bool TSimReceiver::Listen(QTcpServer& server, uint16_t& port, bool refuse, QString* error)
{
    const QHostAddress host(m_config.Host);
    if (!server.listen(host, port)) {
        if (error)
            *error = QStringLiteral("%1: cannot listen on %2:%3: %4")
                         .arg(QString::fromLatin1(m_config.Serial), m_config.Host).arg(port).arg(server.errorString());
        return false;
    }
    port = server.serverPort();
    // A refusing port still needs a number clients can be pointed at.
    if (refuse)
        server.close();
    return true;
}

// Ports open in order (data, status, FTP); the first failure returns its reason and leaves any
// earlier servers listening.
bool TSimReceiver::Start(QString* error)
{
    m_dataPort = m_config.DataPort;
    m_statusPort = m_config.StatusPort;
    const bool refuse = m_config.Fault == TSimFault::Refuse;
    if (!Listen(m_dataServer, m_dataPort, refuse && m_config.FaultOnData, error)
        || !Listen(m_statusServer, m_statusPort, refuse && m_config.FaultOnStatus, error)
        || !m_ftpServer.Listen(m_config.Host, m_config.FtpPort, error))
        return false;
    // Written after listening, so section 1 holds the ports actually bound rather than the
    // configured zeros.
    m_sections.SetPorts(m_dataPort, m_statusPort, m_ftpServer.Port());
    m_bootAt = Now();
    Log(QStringLiteral("listening: data %1:%2, status %1:%3, FTP %1:%4%5")
            .arg(m_config.Host)
            .arg(m_dataPort)
            .arg(m_statusPort)
            .arg(m_ftpServer.Port())
            .arg(m_config.Fault == TSimFault::None ? QString() : QStringLiteral(", fault %1").arg(QString::fromLatin1(SimFaultName(m_config.Fault)))));
    return true;
}

// Cleared first so AcceptData admits sessions again. Each port reopens on the number found by
// Start; a failure is only logged, leaving that port closed.
void TSimReceiver::Reopen()
{
    m_resetting = false;
    QString error;
    const bool refuse = m_config.Fault == TSimFault::Refuse;
    if ((!refuse || !m_config.FaultOnData) && !m_dataServer.listen(QHostAddress(m_config.Host), m_dataPort))
        Log(QStringLiteral("cannot reopen data port: %1").arg(m_dataServer.errorString()));
    if ((!refuse || !m_config.FaultOnStatus) && !m_statusServer.listen(QHostAddress(m_config.Host), m_statusPort))
        Log(QStringLiteral("cannot reopen status port: %1").arg(m_statusServer.errorString()));
    QString ftpError;
    if (!m_ftpServer.Listen(m_config.Host, m_ftpServer.Port(), &ftpError))
        Log(ftpError);
    m_logFiles.AddRestart(LogNow());
    m_bootAt = Now();
    Log(QStringLiteral("back after reset"));
}

// The flag stops a second reset while one is pending and makes AcceptData refuse sessions in the
// gap before the servers close.
void TSimReceiver::ResetDevice()
{
    if (m_resetting)
        return;
    m_resetting = true;
    ++m_resets;
    Log(QStringLiteral("reset: link dropped, back in %1 s").arg(m_config.ResetSeconds));
    // Deferred by one event so that a session calling ResetDevice finishes its handler before it
    // is closed.
    QTimer::singleShot(0, this, [this] {
        if (m_session)
            m_session->Close();
        m_dataServer.close();
        m_statusServer.close();
        m_ftpServer.Close();
        QTimer::singleShot(m_config.ResetSeconds * 1000, this, &TSimReceiver::Reopen);
    });
}

void TSimReceiver::AcceptData()
{
    // Drains every pending connection, since one newConnection signal can cover several.
    while (QTcpSocket* socket = m_dataServer.nextPendingConnection()) {
        const QString peer = QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
        const bool faulty = m_config.FaultOnData;
        if (faulty && m_config.Fault == TSimFault::Close) {
            Log(QStringLiteral("data connection from %1 closed at once (fault)").arg(peer));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A close by the last client may still wait in its socket's next read event.
        if (m_session && m_session->Ended())
            m_session = nullptr;
        // At most one session: a second client, or any client during a reset, is aborted instead
        // of queued.
        if (m_session || m_resetting) {
            Log(QStringLiteral("data connection from %1 refused: a session is open").arg(peer));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        const bool silent = faulty && m_config.Fault == TSimFault::Silent;
        Log(QStringLiteral("data connection from %1%2").arg(peer, silent ? QStringLiteral(" (silent)") : QString()));
        // The session is parented to the receiver, and m_session is a QPointer, so it reads null
        // once the session is deleted.
        m_session = new TSimSession(*this, socket, silent);
        m_session->setParent(this);
        TSimSession* session = m_session;
        // Using the session as the context drops this handler if the session dies first. The count
        // is copied out so Snapshot can still report it after the session is gone.
        connect(socket, &QTcpSocket::disconnected, session, [this, peer, session] {
            Log(QStringLiteral("data connection from %1 closed").arg(peer));
            m_lastSent = session->PacketsSent();
            if (m_session == session)
                m_session = nullptr;
            session->deleteLater();
        });
    }
}

void TSimReceiver::AcceptStatus()
{
    while (QTcpSocket* socket = m_statusServer.nextPendingConnection()) {
        // Parented so the receiver's destruction also removes open status sockets.
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        const TSimFault fault = m_config.FaultOnStatus ? m_config.Fault : TSimFault::None;
        if (fault == TSimFault::Close) {
            Log(QStringLiteral("status connection closed at once (fault)"));
            socket->disconnectFromHost();
            continue;
        }
        // A silent socket stays open with no readyRead handler, so requests are never answered.
        if (fault == TSimFault::Silent)
            continue; // reads pile up in the socket; nothing is answered
        // Each connection gets its own buffer, kept alive by the lambda's copy for as long as the
        // connection is.
        auto pending = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] { AnswerStatus(socket, pending.get()); });
    }
}

void TSimReceiver::AnswerStatus(QTcpSocket* socket, QByteArray* pending)
{
    pending->append(socket->readAll());
    int at;
    // Every complete "Status" in the buffer is answered, so two requests in one read give two
    // replies; bytes before and including each match are dropped.
    while ((at = pending->indexOf("Status")) >= 0) {
        pending->remove(0, at + kStatusRequestSize);
        QByteArray reply = StatusReply();
        const TSimFault fault = m_config.FaultOnStatus ? m_config.Fault : TSimFault::None;
        // Seven bytes keep the mode and both ports and cut the serial after two characters.
        if (fault == TSimFault::Short)
            reply.truncate(7);
        if (fault == TSimFault::Stall) {
            Log(QStringLiteral("status request: reply held for %1 s (fault)").arg(m_config.FaultSeconds));
            // The socket is the timer's context, so a held reply is dropped if the socket is
            // deleted first.
            QTimer::singleShot(m_config.FaultSeconds * 1000, socket, [socket, reply] { socket->write(reply); });
        } else {
            socket->write(reply);
        }
    }
    // Anything else is noise; keep only a tail that might start a request.
    if (pending->size() > 64)
        pending->remove(0, pending->size() - (kStatusRequestSize - 1));
}

QByteArray TSimReceiver::StatusReply() const
{
    using namespace PacketBytes;
    QByteArray r(kStatusReplySize, '\0');
    const bool busy = m_session && m_session->LoggedIn();
    // Mode 2 means busy while a logged-in session holds the link; the configured mode is reported
    // otherwise.
    PutU8(r, 0, busy ? 2 : m_config.Mode);
    PutU16BE(r, 1, m_dataPort);
    PutU16BE(r, 3, m_ftpServer.Port());
    PutText(r, 5, 8, m_config.Serial);
    return r;
}

void TSimReceiver::Tick(int64_t now)
{
    // Health advances even with no client connected.
    m_health.Advance(now);
    if (m_session)
        m_session->Tick(now);
}

void TSimReceiver::SendRaw(const QByteArray& bytes, bool framed)
{
    if (m_session)
        m_session->SendRaw(bytes, framed);
}

uint32_t TSimReceiver::BandSeed() const
{
    return Seed(m_config.Serial);
}

QList<TSimStation> TSimReceiver::Stations() const
{
    QList<TSimStation> all = m_config.Stations;
    // The home station is always first in the list, at the configured frequency and home level.
    all.prepend(TSimStation{m_config.FrequencyKHz, m_config.HomeLevelDbuv});
    return all;
}

void TSimReceiver::SectionStored(TPacketId id)
{
    // Only the general section changes live device state; other uploads are just stored.
    if (id != SectionUpload1)
        return;
    // The receiver lives by its general section: a new password or RDS/RBDS choice takes effect.
    m_password = m_sections.Password();
    // Bit 0x10 of byte 0 is the same RBDS bit the sections constructor sets. Store replaces only a
    // block of equal size, so byte 0 is there to read.
    m_rbds = (uint8_t(m_sections.ByName().value(QStringLiteral("1")).at(0)) & 0x10) != 0;
}

void TSimReceiver::SetClock(uint32_t utc)
{
    // DeviceUtc then runs on from this value in whole seconds: set to 1000 at Now 5000 ms, at Now
    // 12500 ms it reads 1000 + 7 = 1007.
    m_clockUtcAtSet = utc;
    m_clockSetAt = Now();
}

int64_t TSimReceiver::DeviceUtc() const
{
    // Until a client sets the clock, the receiver shows the host's time.
    if (m_clockUtcAtSet < 0)
        return QDateTime::currentSecsSinceEpoch();
    return m_clockUtcAtSet + (Now() - m_clockSetAt) / 1000;
}

void TSimReceiver::Format()
{
    ++m_formats;
    // The count and format start happen even when the drop fault follows.
    m_health.StartFormat(Now());
    if (m_config.FormatDrop) {
        Log(QStringLiteral("link dropped in the middle of the format (fault)"));
        // Deferred: the session that asked is still handling the request.
        QTimer::singleShot(300, this, [this] {
            if (m_session)
                m_session->Close();
        });
    }
}

TSimSnapshot TSimReceiver::Snapshot() const
{
    TSimSnapshot s;
    s.DataListening = m_dataServer.isListening();
    s.StatusListening = m_statusServer.isListening();
    s.Connected = !m_session.isNull();
    s.LoggedIn = m_session && m_session->LoggedIn();
    s.Scanning = m_session && m_session->Scanning();
    // With no session open, the count from the last closed session is reported.
    s.PacketsSent = m_session ? m_session->PacketsSent() : m_lastSent;
    s.Rbds = m_rbds;
    s.FrequencyKHz = m_frequencyKHz;
    s.Wan = m_wan;
    s.ClockSetUtc = m_clockUtcAtSet;
    s.Connections = m_connections;
    s.Logins = m_logins;
    s.Resets = m_resets;
    s.Formats = m_formats;
    s.Password = m_password;
    s.Received = m_received;
    s.Sections = m_sections.ByName();
    return s;
}
