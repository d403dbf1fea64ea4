#include "MainFormFixture.h"
#include "app/TDownloadSchedule.h"
#include "app/ui/TMainActions.h"
#include "logs/TDMLogMgr.h"
#include "logs/TSchList.h"
#include "logs/ui/TDownloaderPage.h"
#include "logs/ui/TLogManagerForm.h"
#include "registry/TDev.h"
#include "registry/TDeviceConfig.h"
#include "registry/RegistryLoader.h"
#include "registry/TDeviceGroup.h"
#include "sim/TSimFleet.h"
#include <QAction>
#include <QListWidget>
#include <QTcpServer>
#include <QTreeWidget>

using qmtest::WaitUntil;

namespace {

// The main window's Download commands and its schedule, on two simulated Logger receivers of
// a group "Loggers" beside the fixture's devices (which nobody answers: one is a Logger).
class DownloadCommandsTest : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        QList<TSimConfig> configs;
        for (const char* serial : {"SIMLOGA1", "SIMLOGB1"}) {
            TSimConfig c;
            c.Serial = serial;
            c.Mode = 1;
            c.FtpUser = "qm";
            c.FtpPassword = "ftp1";
            c.LogClock = QDateTime(QDate(2013, 2, 2), QTime(9, 30));
            c.LogDays = 2;
            c.LogIntervalSeconds = 900;
            configs << c;
        }
        fleet = std::make_unique<TSimFleet>(configs, [](const QString&) {});
        QString why;
        ASSERT_TRUE(fleet->Start(&why)) << why.toStdString();
        {
            TDM dm(tmp.ConfigDb());
            TDevManager registry;
            RegistryLoader::LoadGroups(dm, registry);
            TRegistryCommands store(dm, registry);
            TDeviceGroup* loggers = store.NewGroup(QStringLiteral("Loggers"));
            store.AddDevice(Entry("Log A", "SIMLOGA1", 0x7F000001, fleet->DataPort(0), fleet->StatusPort(0), 1), loggers, QString(), 0, 0);
            store.AddDevice(Entry("Log B", "SIMLOGB1", 0x7F000001, fleet->DataPort(1), fleet->StatusPort(1), 1), loggers, QString(), 0, 0);
        }
        form = Open();
        // The fixture's Logger answers nowhere: on loopback, at a port nobody listens on.
        TDeviceConfig* bravo = Dev(QStringLiteral("Bravo"))->Config();
        bravo->SetIP(0x7F000001);
        bravo->SetStatusPort(ClosedPort());
        lm = form->LogManager();
        ASSERT_NE(lm, nullptr);
        page = lm->Downloader();
    }
    void TearDown() override
    {
        form.reset();
        fleet.reset();
    }

    QStringList Messages() const
    {
        QStringList lines;
        for (int i = 0; i < page->lbMessages->count(); ++i)
            lines << page->lbMessages->item(i)->text();
        return lines;
    }
    bool Said(const QString& part) const { return !Messages().filter(part).isEmpty(); }
    bool AllEnded() { return WaitUntil([&] { return lm->Jobs().Running() == 0 && page->RowCount() == 0; }, 60000); }
    size_t Stored() { return lm->Db()->SelectLogs(TWhereClause {}).size(); }
    TDev* Dev(const QString& alias)
    {
        for (int i = 0; i < form->Registry()->Count(); ++i)
            if (form->Registry()->Devices(i)->Config()->Alias() == alias)
                return form->Registry()->Devices(i);
        return nullptr;
    }

    std::unique_ptr<TSimFleet> fleet;
    std::unique_ptr<TMainForm> form;
    TLogManagerForm* lm = nullptr;
    TDownloaderPage* page = nullptr;
};

} // namespace

// Download Device brings up the log manager with the job's row; the files arrive.
TEST_F(DownloadCommandsTest, DownloadDeviceShowsTheJob)
{
    form->Tree()->SelectNode(Node(*form, QStringLiteral("Log A")));
    form->Actions()->Action(acDownloadDevice)->trigger();
    EXPECT_TRUE(lm->isVisible());
    ASSERT_EQ(page->RowCount(), 1);
    EXPECT_EQ(page->lvDownloads->topLevelItem(0)->text(TDownloaderPage::colDevice), QStringLiteral("Log A [SIMLOGA1]"));
    ASSERT_TRUE(AllEnded());
    EXPECT_TRUE(Said(QStringLiteral("Log A [SIMLOGA1] Finished : Disconnected"))) << Messages().join('\n').toStdString();
    EXPECT_EQ(Stored(), 2u);
}

// Download Group takes every device of the group; Download All every device, the Monitor
// devices being logged as ignored and the silent Logger ending unreachable.
TEST_F(DownloadCommandsTest, GroupAndAll)
{
    form->Tree()->SelectNode(GroupNode(*form, QStringLiteral("Loggers")));
    form->Actions()->Action(acDownloadGroup)->trigger();
    EXPECT_EQ(page->Jobs(), (QStringList {"SIMLOGA1", "SIMLOGB1"}));
    ASSERT_TRUE(AllEnded());
    EXPECT_EQ(Stored(), 4u);

    qmtest::Spin(1200); // the finished jobs are freed
    page->lbMessages->clear();
    form->Actions()->Action(acDownloadAll)->trigger();
    EXPECT_EQ(page->Jobs(), (QStringList {"BRAVO001", "SIMLOGA1", "SIMLOGB1"}));
    EXPECT_TRUE(Said(QStringLiteral("Alpha [ALPHA001] Ignored : Not a Logger")));
    EXPECT_TRUE(Said(QStringLiteral("Charlie [CHARL001] Ignored : Not a Logger")));
    ASSERT_TRUE(AllEnded());
    EXPECT_TRUE(Said(QStringLiteral("Bravo [BRAVO001] Finished : Device Unreachable"))) << Messages().join('\n').toStdString();
    EXPECT_EQ(Stored(), 4u) << "nothing new the second time";
}

// The schedule's tick starts a real job for a due Logger, and none while the log manager is busy.
TEST_F(DownloadCommandsTest, ScheduleStartsRealJobs)
{
    TDev* a = Dev(QStringLiteral("Log A"));
    ASSERT_NE(a, nullptr);
    a->Config()->SetAutoDownload(2);
    a->Config()->SetDownloadEvery(5);
    const TDateTime due = a->Config()->LastDownload() + 5 * 60.0 / 86400 + 1.0 / 86400;
    lm->SetBusy(true);
    EXPECT_TRUE(TDownloadSchedule::Tick(*form->Registry(), *form, due).empty());
    EXPECT_EQ(page->RowCount(), 0);
    lm->SetBusy(false);
    ASSERT_EQ(TDownloadSchedule::Tick(*form->Registry(), *form, due).size(), 1u);
    EXPECT_TRUE(lm->isVisible());
    EXPECT_EQ(page->Jobs(), QStringList {"SIMLOGA1"});
    EXPECT_TRUE(Said(QStringLiteral("Log A [SIMLOGA1] By Schedule Recurrence")));
    ASSERT_TRUE(AllEnded());
    EXPECT_EQ(Stored(), 2u);
}
