#pragma once
// One running program per user. The first instance holds a lock file and listens on a local
// socket; a later start finds the lock held, asks the running one (over the socket) to come to
// the front, and ends. The lock dies with its process, so a crashed run never blocks the next.
#include <QLockFile>
#include <QLocalServer>
#include <QObject>
#include <memory>

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` is per user already (it lives in the user's runtime folder); tests pass their own.
    explicit TSingleInstance(const QString& name = QStringLiteral("QM7100VELT_ONEINSTANCE"), QObject* parent = nullptr);
    ~TSingleInstance() override;

    enum TResult { siFirst, siOtherRunning, siFailed };
    // Becomes the running instance, or tells the running one to show itself. waitMs bounds
    // how long a second start waits for a first one that is still starting up.
    TResult Check(int waitMs = 5000);

    QString ServerName() const;

Q_SIGNALS:
    // Another start asked this instance to become the visible, active window.
    void ActivateRequested();

private:
    void OnNewConnection();

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};
