#pragma once
// A real FTP server for client tests and benchmarks: Debian's pyftpdlib, started on a free
// loopback port with one user whose home is the given folder (write access included).
#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace qmtest {

class PyFtpd {
public:
    PyFtpd(QString dir, QString user = QStringLiteral("logs"), QString password = QStringLiteral("secret7"))
        : m_dir(std::move(dir)), m_user(std::move(user)), m_password(std::move(password))
    {
    }
    ~PyFtpd() { Stop(); }

    static bool Installed() { return QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")}) == 0; }

    // Starts the server and waits until it accepts connections; a few ports are tried in case
    // another process takes the free one first.
    bool Start(QString* error = nullptr, int timeoutMs = 20000)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                continue;
            m_port = probe.serverPort();
            probe.close();
            m_process.setProcessChannelMode(QProcess::MergedChannels);
            m_process.start(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-u"), m_user, QStringLiteral("-P"),
                             m_password, QStringLiteral("-d"), m_dir, QStringLiteral("-w")});
            if (!m_process.waitForStarted(timeoutMs))
                break;
            QDeadlineTimer deadline(timeoutMs);
            while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, m_port);
                if (s.waitForConnected(500) && s.waitForReadyRead(2000) && s.readAll().startsWith("220"))
                    return true;
                QThread::msleep(100);
            }
            Stop();
        }
        if (error)
            *error = QStringLiteral("pyftpdlib did not start: %1").arg(QString::fromLocal8Bit(m_process.readAll()));
        return false;
    }

    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    uint16_t Port() const { return m_port; }
    QString User() const { return m_user; }
    QString Password() const { return m_password; }

private:
    QString m_dir, m_user, m_password;
    uint16_t m_port = 0;
    QProcess m_process;
};

} // namespace qmtest
