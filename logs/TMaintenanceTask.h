#pragma once
// What the log database's long maintenance operations (clean-up, backup and delete) share:
// progress reports, a cancel request that may come from another thread, and the outcome with
// the lines for the messages list.
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

struct TMaintenanceProgress {
    // label, position and maximum (maximum 0: no measure, only a sign of life). Called on the
    // thread that runs the operation.
    std::function<void(const QString& label, int position, int maximum)> OnProgress;
    const std::atomic<bool>* CancelFlag = nullptr;

    void Report(const QString& label, int position = 0, int maximum = 0) const
    {
        if (OnProgress)
            OnProgress(label, position, maximum);
    }
    bool Cancelled() const { return CancelFlag && CancelFlag->load(); }
};

struct TMaintenanceResult {
    enum Outcome { mrDone, mrCancelled, mrFailed };
    Outcome Result = mrDone;
    QString Error;      // why it failed, naming the file where one is involved
    QStringList Messages; // lines for the messages list, in order
    bool Ok() const { return Result == mrDone; }
};
