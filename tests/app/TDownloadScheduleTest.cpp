/*
 * Drives TDownloadSchedule::Tick with explicit clock values against devices registered in a
 * TDevManager, and checks which devices it hands to a TDownloadTarget and with which reason. Times
 * are fractions of a day, so kMinute is one minute and n/86400 is n seconds. Each device's last
 * download is set to the fixture's start, so a recurring interval and the quiet period after start
 * both count from there. FakeLogManager records every DownloadDevice call and can report
 * maintenance, which makes a tick start nothing.
 */
#include "app/TDownloadSchedule.h"
#include "registry/TDev.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceFormBase.h"
#include <gtest/gtest.h>
#include <memory>

namespace {
// One minute as a fraction of a day (1/1440), so 60 * kMinute is one hour in TDateTime units.
constexpr double kMinute = 1.0 / 1440.0;

// Stand-in for the log manager: records what it was asked to download.
class FakeLogManager : public TDownloadTarget {
public:
    // When true, MaintenanceBusy reports the log manager busy, and a due tick is expected to start
    // nothing.
    bool busy = false;
    // Every DownloadDevice call in order, as device and reason, so a test can check both what
    // started and why.
    std::vector<std::pair<TDev*, int>> calls;
    bool MaintenanceBusy() const override { return busy; }
    void DownloadDevice(TDev* dev, int reason) override { calls.emplace_back(dev, reason); }
};

// A form that only counts CloseForm calls through a pointer into the fixture, so a test can see
// that starting a download closed the device's window.
class CountingForm : public TDeviceFormBase {
public:
    explicit CountingForm(int* closed) : m_closed(closed) {}
    void CloseForm() override { ++*m_closed; }
private:
    int* m_closed;
};

class ScheduleTest : public ::testing::Test {
protected:
    // 2024-03-05 10:00:00 as a date-time, the program's start.
    const TDateTime start = ToDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));

    // Builds a logger or monitor device whose auto-download setting the tests use as 0 off, 1
    // timed at a time of day, 2 recurring every given minutes, registers it and returns the
    // registry's pointer.
    TDev* AddDevice(int mode, int autoDownload, TDateTime at = 0.0, int every = 60)
    {
        auto dev = std::make_unique<TDev>();
        auto cfg = std::make_unique<TDeviceConfig>();
        SetDeviceDefaults(*cfg);
        cfg->SetMode(uint8_t(mode));
        cfg->SetAutoDownload(autoDownload);
        cfg->SetDownloadAt(at);
        cfg->SetDownloadEvery(every);
        cfg->SetLastDownload(start); // as the load at start-up does
        dev->SetConfig(std::move(cfg));
        // Every form made for the device increments closedForms when closed, so the disconnect
        // test can count the window the tick creates and closes.
        dev->FormFactory = [this](TDev*) { return new CountingForm(&closedForms); };
        // Only disconnect actions are counted, through OnAction.
        dev->AddActionListener(this, &ScheduleTest::OnAction);
        return registry.Add(std::move(dev));
    }
    void OnAction(TDev*, TdAction a)
    {
        if (a == daDisconnect)
            ++disconnects;
    }
    // A time of day as a day fraction, e.g. TimeOfDay(10, 5) = 605 * kMinute; since start is at
    // 10:00, this matches start + 5 * kMinute.
    static TDateTime TimeOfDay(int h, int m) { return (h * 60 + m) * kMinute; }

    TDevManager registry;
    FakeLogManager logs;
    int closedForms = 0;
    int disconnects = 0;
};
} // namespace

TEST_F(ScheduleTest, RecurringDownloadStartsOnlyAfterItsIntervalFromStart)
{
    // Recurring every 60 minutes, with its last download at start.
    TDev* dev = AddDevice(dmLogger, 2, 0.0, 60);
    EXPECT_TRUE(TDownloadSchedule::Tick(registry, logs, start).empty());
    // One second short of the hour (59 min 59 s) is not yet due.
    EXPECT_TRUE(TDownloadSchedule::Tick(registry, logs, start + 59 * kMinute + 59.0 / 86400).empty());
    const TDateTime due = start + 60 * kMinute;
    ASSERT_EQ(TDownloadSchedule::Tick(registry, logs, due).size(), 1u);
    ASSERT_EQ(logs.calls.size(), 1u);
    EXPECT_EQ(logs.calls[0], std::make_pair(dev, int(drScheduleRecurrence)));
    // Tick stores the tick's own clock value as LastDownload, which is what the next interval
    // counts from.
    EXPECT_DOUBLE_EQ(dev->Config()->LastDownload(), due);
    // The next second is not due again: the interval restarts at the download.
    EXPECT_TRUE(TDownloadSchedule::Tick(registry, logs, due + 1.0 / 86400).empty());
    EXPECT_STREQ(DownloadReasonText(drScheduleRecurrence), "By Schedule Recurrence");
}

TEST_F(ScheduleTest, TimedDownloadNeverInTheFirstTwoMinutes)
{
    // Timed for 10:01 and 10:00, both inside the first two minutes after the 10:00 start; ticks
    // every 5 s up to 115 s must start neither.
    AddDevice(dmLogger, 1, TimeOfDay(10, 1));
    AddDevice(dmLogger, 1, TimeOfDay(10, 0));
    for (int s = 0; s < 120; s += 5)
        EXPECT_TRUE(TDownloadSchedule::Tick(registry, logs, start + s / 86400.0).empty()) << s;
    EXPECT_TRUE(logs.calls.empty());
}

TEST_F(ScheduleTest, TimedDownloadAtItsMinuteOnce)
{
    TDev* dev = AddDevice(dmLogger, 1, TimeOfDay(10, 5));
    // At 10:04 the 10:05 time is not yet reached.
    EXPECT_TRUE(TDownloadSchedule::Tick(registry, logs, start + 4 * kMinute).empty());
    // Three seconds into 10:05 the device is due; Tick returns each started download with its
    // device and reason.
    const auto started = TDownloadSchedule::Tick(registry, logs, start + 5 * kMinute + 3.0 / 86400);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].Reason, int(drTimedSchedule));
    EXPECT_EQ(started[0].Dev, dev);
    // Later ticks within the same minute find the download only just started.
    EXPECT_TRUE(TDownloadSchedule::Tick(registry, logs, start + 5 * kMinute + 30.0 / 86400).empty());
    EXPECT_STREQ(DownloadReasonText(drTimedSchedule), "By Timed Schedule");
}

TEST_F(ScheduleTest, MonitorDevicesAndOffSettingsAreNeverDownloaded)
{
    // Monitor-mode devices with a one-minute recurrence or a noon time, and a logger with auto
    // download 0: ticks every 7 minutes over a whole day start none of them.
    AddDevice(dmMonitor, 2, 0.0, 1);
    AddDevice(dmMonitor, 1, TimeOfDay(12, 0));
    AddDevice(dmLogger, 0);
    for (int m = 0; m < 24 * 60; m += 7)
        TDownloadSchedule::Tick(registry, logs, start + m * kMinute);
    EXPECT_TRUE(logs.calls.empty());
}

TEST_F(ScheduleTest, StartingDisconnectsAndClosesTheWindowFirst)
{
    // Recurring every minute, so the tick one minute after start is due.
    TDev* dev = AddDevice(dmLogger, 2, 0.0, 1);
    // No window is open yet, so the one closed form counted below must come from FormFactory
    // during the tick.
    ASSERT_EQ(dev->Form(), nullptr);
    TDownloadSchedule::Tick(registry, logs, start + kMinute);
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(closedForms, 1); // created to be closed, as the rule asks
    EXPECT_EQ(logs.calls.size(), 1u);
}

TEST_F(ScheduleTest, MaintenanceInTheLogManagerSkipsTheTick)
{
    TDev* dev = AddDevice(dmLogger, 1, TimeOfDay(10, 5));
    // With maintenance reported, the due tick leaves LastDownload at start, so the download is not
    // lost: ten seconds later, still within 10:05, it starts.
    logs.busy = true;
    EXPECT_TRUE(TDownloadSchedule::Tick(registry, logs, start + 5 * kMinute).empty());
    EXPECT_DOUBLE_EQ(dev->Config()->LastDownload(), start);
    logs.busy = false;
    EXPECT_EQ(TDownloadSchedule::Tick(registry, logs, start + 5 * kMinute + 10.0 / 86400).size(), 1u);
}

TEST(ScheduleMinutes, WholeMinutesAreTruncated)
{
    // Whole minutes are truncated, 119 s giving 1 and 120 s giving 2, and both argument orders
    // give a positive count.
    EXPECT_EQ(TDownloadSchedule::MinutesBetween(1.0 + 119.0 / 86400, 1.0), 1);
    EXPECT_EQ(TDownloadSchedule::MinutesBetween(1.0, 1.0 + 120.0 / 86400), 2);
}
