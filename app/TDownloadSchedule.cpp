/*
 * Decides which Logger devices are due for an automatic log download and starts them. Due only
 * reads the registry, comparing now with each config's last download time under its AutoDownload
 * mode. Tick calls Due, then stamps, disconnects and hands over each due device that is still
 * registered. TDateTime is handled as a day count with the time of day in the fraction.
 */
#include "app/TDownloadSchedule.h"
#include "registry/TDev.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceFormBase.h"
#include <cmath>

namespace {
constexpr long long kMsPerDay = 86400000;

// Hour and minute of a date-time's time of day.
std::pair<int, int> HourMinute(TDateTime t)
{
    // For example a fraction of 0.75 gives 64,800,000 ms, which is 18:00. The modulo turns a
    // fraction that rounds up to a whole day back into 00:00.
    const double frac = t - std::floor(t);
    const long long ms = std::llround(frac * double(kMsPerDay)) % kMsPerDay;
    return {int(ms / 3600000), int((ms % 3600000) / 60000)};
}
} // namespace

long long TDownloadSchedule::MinutesBetween(TDateTime a, TDateTime b)
{
    // fabs makes the order of the arguments irrelevant, and the division truncates: 119,999 ms
    // count as 1 minute.
    return std::llround(std::fabs(a - b) * double(kMsPerDay)) / 60000;
}

std::vector<TDownloadSchedule::TDue> TDownloadSchedule::Due(const TDevManager& registry, TDateTime now)
{
    std::vector<TDue> due;
    const auto nowHM = HourMinute(now);
    for (int i = 0; i < registry.Count(); ++i) {
        TDev* d = registry.Devices(i);
        const TDeviceConfig* c = d->Config();
        if (!c || c->Mode() != dmLogger)
            continue;
        const long long since = MinutesBetween(now, c->LastDownload());
        switch (c->AutoDownload()) {
        case 1:
            // Mode 1 fires when the clock shows the DownloadAt hour and minute. The check since >
            // 1 stops later ticks within that minute from firing again once Tick has stamped
            // LastDownload with now.
            if (since > 1 && HourMinute(c->DownloadAt()) == nowHM)
                due.push_back({d, drTimedSchedule});
            break;
        case 2:
            // Mode 2 fires once DownloadEvery minutes have passed since the last download. Any
            // other mode value means no schedule.
            if (since >= c->DownloadEvery())
                due.push_back({d, drScheduleRecurrence});
            break;
        default:
            break;
        }
    }
    return due;
}

std::vector<TDownloadSchedule::TDue> TDownloadSchedule::Tick(TDevManager& registry, TDownloadTarget& target, TDateTime now)
{
    // Nothing is stamped on a busy tick, so a device still due on a later tick is picked up then.
    if (target.MaintenanceBusy())
        return {};
    const std::vector<TDue> due = Due(registry, now);
    for (const TDue& item : due) {
        // The target may change the registry; start only devices that are still there.
        if (registry.IndexOf(item.Dev) < 0)
            continue;
        // The stamp comes before the handover, so the next tick does not pick the same device
        // again.
        item.Dev->Config()->SetLastDownload(now);
        item.Dev->Disconnect();
        if (TDeviceFormBase* form = item.Dev->GetForm())
            form->CloseForm();
        target.DownloadDevice(item.Dev, item.Reason);
    }
    return due;
}
