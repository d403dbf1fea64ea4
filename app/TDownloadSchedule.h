#pragma once
// The rule of the once-a-second schedule timer: which Logger devices are due for a log
// download, and what starting one does to the device. GUI-free; the main window supplies the
// target (the log manager, its busy state and the tray message).
#include "link/TDateTime.h"
#include "logs/TSchTypes.h"
#include <vector>

class TDev;
class TDevManager;

class TDownloadTarget {
public:
    virtual ~TDownloadTarget() = default;
    // A database maintenance, delete, merge or rename is running: skip the whole tick.
    virtual bool MaintenanceBusy() const = 0;
    // The log manager's download of one device, with the reason (2 timed, 3 recurring).
    virtual void DownloadDevice(TDev* dev, int reason) = 0;
};

class TDownloadSchedule {
public:
    struct TDue {
        TDev* Dev;
        int Reason;
    };

    // Devices due at `now`, in registry order; nothing is changed.
    static std::vector<TDue> Due(const TDevManager& registry, TDateTime now);
    // One timer tick: for each due device set LastDownload (in memory only), disconnect it,
    // close its window and hand it to the target. Returns what was started.
    static std::vector<TDue> Tick(TDevManager& registry, TDownloadTarget& target, TDateTime now);

    // Whole minutes between two times, truncated.
    static long long MinutesBetween(TDateTime a, TDateTime b);
};
