#pragma once
// Turns SIGTERM and SIGINT into a Qt signal on the main thread, so that ending the session or
// `kill` closes the program the normal way (settings saved, database closed). Installed after
// the database is open, since the database client sets handlers of its own when it starts.
#include <QObject>
#include <QSocketNotifier>
#include <memory>

class TTermSignal : public QObject {
    Q_OBJECT
public:
    explicit TTermSignal(QObject* parent = nullptr);
    ~TTermSignal() override;

Q_SIGNALS:
    void Requested();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};
