/*
 * Runs a Firebird server process for one test, built inside a private temporary root. Start links
 * the installed library folder into that root and copies the security database and character sets.
 * It then writes its own firebird.conf and databases.conf for a free loopback port, sets the
 * SYSDBA password with isql-fb, starts the server and waits until the port accepts connections.
 * Port and Name give clients their way in once Start has returned an empty string. The destructor
 * stops the process before the members are destroyed, so the server is gone before m_root deletes
 * its folder.
 */
#pragma once
// A Firebird server of our own for one test: its root folder, security database, lock folder
// and loopback port are private, so nothing is shared with a system server.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

class PrivateFirebirdServer {
public:
    // The SYSDBA password that Start writes into the copied security database; clients log in with
    // it.
    static constexpr const char* Password = "srv-pw-7100";

    PrivateFirebirdServer() = default;
    ~PrivateFirebirdServer()
    {
        // Asks a running server to end, and kills it only if it is still there after 3 s.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(3000)) { // a temporary server; nothing of it is kept
                m_server.kill();
                m_server.waitForFinished(10000);
            }
        }
    }
    PrivateFirebirdServer(const PrivateFirebirdServer&) = delete;
    PrivateFirebirdServer& operator=(const PrivateFirebirdServer&) = delete;

    // Empty when the server runs; otherwise why it could not start.
    QString Start()
    {
        const QString libDir = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
        const QString security = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");
        if (!QFileInfo::exists(QStringLiteral("/usr/sbin/firebird")) || !QFileInfo::exists(security))
            return QStringLiteral("the Firebird server package (firebird3.0-server) is not installed");
        if (!m_root.isValid())
            return QStringLiteral("no temporary folder");
        const QDir root(m_root.path());
        for (const QFileInfo& e : QDir(libDir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            const QString n = e.fileName();
            // These two files are written for this instance further down, so the system copies are
            // not linked.
            if (n == QLatin1String("firebird.conf") || n == QLatin1String("databases.conf"))
                continue;
            if (n == QLatin1String("intl")) {
                // The server loads no character sets from a linked intl folder: copy it.
                root.mkpath(n);
                for (const QFileInfo& f : QDir(e.absoluteFilePath()).entryInfoList(QDir::Files))
                    QFile::copy(f.absoluteFilePath(), root.filePath(n + u'/' + f.fileName()));
                continue;
            }
            // Everything else becomes a symbolic link into the installed folder, so nothing of the
            // package is changed.
            QFile::link(e.absoluteFilePath(), root.filePath(n));
        }
        for (const char* d : {"data", "lock", "tmp"})
            root.mkpath(QString::fromLatin1(d));
        const QString secCopy = root.filePath(QStringLiteral("data/security3.fdb"));
        // The password change below writes to this copy and never to the system security database.
        if (!QFile::copy(security, secCopy))
            return QStringLiteral("cannot copy the security database (%1)").arg(security);
        QFile::setPermissions(secCopy, QFile::ReadOwner | QFile::WriteOwner);
        {
            // Listening on port 0 lets the system pick a free loopback port. The probe closes at
            // the end of the block, so the server can bind that port.
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return QStringLiteral("no free loopback port");
            m_port = probe.serverPort();
        }
        WriteText(root.filePath(QStringLiteral("firebird.conf")),
                  QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\nServerMode = Super\n")
                      .arg(m_port)
                      .arg(secCopy));
        WriteText(root.filePath(QStringLiteral("databases.conf")), QStringLiteral("security.db = %1\n").arg(secCopy));

        // FIREBIRD points both isql-fb and the server at the private root, and the lock and temp
        // files are kept inside it too.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), root.path());
        env.insert(QStringLiteral("FIREBIRD_LOCK"), root.filePath(QStringLiteral("lock")));
        env.insert(QStringLiteral("FIREBIRD_TMP"), root.filePath(QStringLiteral("tmp")));

        QProcess isql;
        isql.setProcessEnvironment(env);
        // isql-fb opens the copied security database file directly as SYSDBA, before any server
        // runs.
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), secCopy});
        if (!isql.waitForStarted(30000))
            return QStringLiteral("isql-fb (firebird3.0-utils) cannot run");
        isql.write(QStringLiteral("create or alter user SYSDBA password '%1' using plugin Srp; commit; quit;\n").arg(QLatin1String(Password)).toUtf8());
        isql.closeWriteChannel();
        // A timeout and a non-zero exit code both count as failure, and stderr is returned as the
        // reason.
        if (!isql.waitForFinished(60000) || isql.exitCode() != 0)
            return QStringLiteral("cannot set the server's password: %1").arg(QString::fromLocal8Bit(isql.readAllStandardError()));

        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(QStringLiteral("/usr/sbin/firebird"), {});
        if (!m_server.waitForStarted(30000))
            return QStringLiteral("/usr/sbin/firebird does not start");
        // Makes up to 300 attempts, each with a connect wait of up to 200 ms and a 100 ms pause. A
        // server that has already exited ends the wait at once, and its merged output becomes the
        // reason.
        for (int i = 0; i < 300; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, m_port);
            if (s.waitForConnected(200))
                return QString();
            if (m_server.state() == QProcess::NotRunning)
                return QStringLiteral("the server ended at once: %1").arg(QString::fromLocal8Bit(m_server.readAll()));
            QThread::msleep(100);
        }
        return QStringLiteral("the server does not listen on port %1").arg(m_port);
    }

    quint16 Port() const { return m_port; }
    // How a client names a database file on this server.
    QString Name(const QString& file) const { return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(file); }

private:
    static void WriteText(const QString& file, const QString& text)
    {
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
    }

    // The folder is removed with its contents when the object is destroyed, after the destructor
    // has stopped the server.
    QTemporaryDir m_root;
    QProcess m_server;
    // Stays zero until Start has found a free port.
    quint16 m_port = 0;
};
