#pragma once
// One control connection to the receiver's FTP server, with its passive data connection.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;
class TSimFtpServer;

class TSimFtpSession : public QObject {
public:
    TSimFtpSession(TSimFtpServer& server, QTcpSocket* control);
    ~TSimFtpSession() override;

private:
    void Read();
    void Command(const QByteArray& verb, const QByteArray& argument);
    void Reply(const QByteArray& text);
    void Passive();
    // Sends bytes on the data connection once it is there, then closes it and answers 226.
    void Transfer(const QByteArray& bytes, bool file);
    void StartSending();
    void Finish();
    void CloseData();
    // An absolute path with "/" separators, from the current folder and an argument.
    QString Resolve(const QByteArray& argument) const;
    QByteArray Listing(const QString& dir) const;

    TSimFtpServer& m_server;
    QTcpSocket* m_control;       // child of this session
    QByteArray m_pending;
    QByteArray m_user;
    bool m_loggedIn = false;
    QString m_cwd = QStringLiteral("/");
    QTcpServer m_passive;
    QPointer<QTcpSocket> m_data;
    QByteArray m_outgoing;       // a transfer waiting for its data connection
    bool m_transferPending = false;
    bool m_fileTransfer = false;
    QTimer m_dataWait;           // gives up on a data connection that does not come
};
