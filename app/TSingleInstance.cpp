#include "app/TSingleInstance.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <unistd.h>

namespace {
const QByteArray kActivate = QByteArrayLiteral("activate\n");

QString RuntimeDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    return dir;
}
} // namespace

TSingleInstance::TSingleInstance(const QString& name, QObject* parent)
    : QObject(parent)
    , m_name(name)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &TSingleInstance::OnNewConnection);
}

TSingleInstance::~TSingleInstance()
{
    m_server.close();
    if (m_lock)
        m_lock->unlock();
}

QString TSingleInstance::ServerName() const
{
    // The user id in the name keeps users apart even where the runtime folder is shared.
    return QDir(RuntimeDir()).filePath(QStringLiteral("%1-%2").arg(m_name).arg(uint(getuid())));
}

TSingleInstance::TResult TSingleInstance::Check(int waitMs)
{
    const QString server = ServerName();
    auto lock = std::make_unique<QLockFile>(server + QStringLiteral(".lock"));
    // A lock older than this is still held while its process lives; only a dead owner frees it.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        QLocalServer::removeServer(server); // a socket file left behind by a crashed run
        if (!m_server.listen(server))
            return siFailed;
        m_lock = std::move(lock);
        return siFirst;
    }
    if (lock->error() != QLockFile::LockFailedError)
        return siFailed;
    // The first instance may still be starting; try until it listens or the time is up.
    QDeadlineTimer deadline(waitMs);
    do {
        QLocalSocket socket;
        socket.connectToServer(server);
        if (socket.waitForConnected(500)) {
            socket.write(kActivate);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return siOtherRunning;
        }
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return siOtherRunning;
}

void TSingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray line = socket->readAll();
            if (line.startsWith(kActivate.trimmed()))
                Q_EMIT ActivateRequested();
        });
    }
}
