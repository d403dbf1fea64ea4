/*
 * Accepts FTP control connections for one receiver and gives each socket to a new TSimFtpSession
 * parented to the server. It counts every connection and keeps guarded pointers to the open
 * sessions, so Close can delete those still alive. Sessions reach the configuration, log files and
 * host callbacks through the accessors. ListingLine builds the listing row that both the sessions
 * and the hostile listing use.
 */
#include "sim/TSimFtpServer.h"
#include "sim/TSimFtpSession.h"
#include <QHostAddress>
#include <QTcpSocket>

TSimFtpServer::TSimFtpServer(const TSimConfig& config, TSimLogFiles& files, THost host, QObject* parent)
    : QObject(parent), m_config(config), m_files(files), m_host(std::move(host)), m_server(this)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TSimFtpServer::Accept);
}

TSimFtpServer::~TSimFtpServer()
{
    m_server.close();
}

bool TSimFtpServer::Listen(const QString& address, uint16_t port, QString* error)
{
    if (!m_server.listen(QHostAddress(address), port)) {
        if (error)
            *error = QStringLiteral("%1: cannot listen on %2:%3 for FTP: %4")
                         .arg(QString::fromLatin1(m_config.Serial), address).arg(port).arg(m_server.errorString());
        return false;
    }
    // With port 0 the system picks a free port; serverPort reports the one actually bound.
    m_port = m_server.serverPort();
    return true;
}

void TSimFtpServer::Close()
{
    m_server.close();
    // A receiver that goes away takes its FTP sessions with it.
    for (const QPointer<TSimFtpSession>& s : std::exchange(m_open, {}))
        delete s.data();
}

void TSimFtpServer::Accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++m_sessions;
        m_host.Log(QStringLiteral("FTP connection from %1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort()));
        auto* session = new TSimFtpSession(*this, socket);
        session->setParent(this);
        // Sessions that deleted themselves leave null guarded pointers; dropping them here keeps
        // the list from growing with every connection.
        m_open.removeAll(nullptr);
        m_open.append(session);
    }
}

QByteArray TSimFtpServer::ListingLine(const QDateTime& modified, bool directory, qint64 size, const QString& name)
{
    // The walker reads these by column: "<" at 25 marks a folder, the size ends at 38, the
    // name starts at 40.
    const QByteArray stamp = modified.toString(QStringLiteral("MM-dd-yy  hh:mmAP")).toLatin1();
    // The stamp is 17 characters and the middle 21, so "<" falls at column 25 and a size ends at
    // column 38.
    const QByteArray middle = directory ? QByteArray("       <DIR>         ") : QByteArray::number(size).rightJustified(21);
    return stamp + middle + ' ' + name.toLatin1();
}
