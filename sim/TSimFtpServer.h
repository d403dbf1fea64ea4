#pragma once
// The receiver's FTP server: the passive-mode subset the program uses, MS-DOS style listings
// of the daily log tree, the account of settings section 1, and faults on demand.
#include "sim/TSimConfig.h"
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <functional>

class TSimLogFiles;
class TSimFtpSession;

class TSimFtpServer : public QObject {
public:
    struct THost {
        std::function<QByteArray()> User, Password;  // the account the receiver checks now
        std::function<QDateTime()> Now;               // the receiver's local time
        std::function<void(const QString&)> Log;
    };

    TSimFtpServer(const TSimConfig& config, TSimLogFiles& files, THost host, QObject* parent = nullptr);
    ~TSimFtpServer() override;

    bool Listen(const QString& address, uint16_t port, QString* error);
    void Close();
    uint16_t Port() const { return m_port; }
    int Sessions() const { return m_sessions; }

    // Used by the sessions.
    const TSimConfig& Config() const { return m_config; }
    TSimLogFiles& Files() { return m_files; }
    const THost& Host() const { return m_host; }

    // One line of an MS-DOS style listing: date, time, "<DIR>" or the size, the name.
    static QByteArray ListingLine(const QDateTime& modified, bool directory, qint64 size, const QString& name);

private:
    void Accept();

    TSimConfig m_config;
    TSimLogFiles& m_files;
    THost m_host;
    QTcpServer m_server;
    uint16_t m_port = 0;
    int m_sessions = 0;
    QList<QPointer<TSimFtpSession>> m_open;
};
