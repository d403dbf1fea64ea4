#pragma once
// Runs one long maintenance operation of the log database on a thread of its own, so the
// window stays alive: progress and the outcome come back as queued signals on the thread that
// owns the worker. Cancel asks the operation to stop at its next safe point. Destroying the
// worker cancels and waits for the thread.
#include "logs/TMaintenanceTask.h"
#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class TMaintenanceWorker : public QObject {
    Q_OBJECT
public:
    using TOperation = std::function<TMaintenanceResult(const TMaintenanceProgress& progress)>;

    explicit TMaintenanceWorker(QObject* parent = nullptr);
    ~TMaintenanceWorker() override;

    // False while another operation runs.
    bool Start(TOperation operation);
    bool Running() const { return m_thread != nullptr; }
    void Cancel() { m_cancel = true; }
    bool CancelRequested() const { return m_cancel; }
    // Blocks until the running operation has ended (its Finished is still delivered later).
    void Wait();

Q_SIGNALS:
    void Progress(const QString& label, int position, int maximum);
    void Finished(const TMaintenanceResult& result);

private:
    void Done(const TMaintenanceResult& result);

    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancel {false};
};

Q_DECLARE_METATYPE(TMaintenanceResult)
