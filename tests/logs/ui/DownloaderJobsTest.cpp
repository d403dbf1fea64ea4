#include "logs/TDMLogMgr.h"
#include "logs/TSchList.h"
#include "logs/ui/TDownloaderPage.h"
#include "logs/ui/TLogManagerForm.h"
#include "SimLoggers.h"
#include "registry/TempDatabases.h"
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using qmtest::WaitUntil;

namespace {

TSimConfig Logger(const QByteArray& serial, TSimFtpFault fault = TSimFtpFault::None)
{
    return qmtest::SimLogger(serial, fault);
}

std::unique_ptr<TDev> Device(const QString& alias, const QByteArray& serial, uint16_t statusPort, uint8_t mode = 1)
{
    return qmtest::SimLoggerDevice(alias, serial, statusPort, mode);
}

QStringList Messages(const TDownloaderPage& page)
{
    QStringList lines;
    for (int i = 0; i < page.lbMessages->count(); ++i)
        lines << page.lbMessages->item(i)->text();
    return lines;
}

// A log manager window over an empty log database, beside simulated Logger receivers.
class DownloaderJobs : public ::testing::Test {
protected:
    void Open(QList<TSimConfig> receivers)
    {
        holder = std::make_unique<simtest::SimFleetHolder>(std::move(receivers));
        ASSERT_TRUE(holder->Start());
        tmp.CreateLogDb();
        form = std::make_unique<TLogManagerForm>(tmp.Dir());
        form->Prepare();
        ASSERT_TRUE(form->DbUsable());
        TSchOptions o = form->Jobs().Options();
        o.StatusTimeLimitMs = 3000;
        form->Jobs().SetOptions(o);
        page = form->Downloader();
    }
    void TearDown() override
    {
        form.reset();
        holder.reset();
    }
    bool Has(const QString& part) const { return !Messages(*page).filter(part).isEmpty(); }

    TempDatabases tmp;
    std::unique_ptr<simtest::SimFleetHolder> holder;
    std::unique_ptr<TLogManagerForm> form;
    TDownloaderPage* page = nullptr;
};

} // namespace

// A whole download as the page shows it: a row that walks through the job's actions, the
// start and finish lines in the messages, and the row gone at the end with the files stored.
TEST_F(DownloaderJobs, RowFollowsTheJobToItsEnd)
{
    Open({Logger("LOG00007")});
    auto dev = Device(QStringLiteral("Valley"), "LOG00007", holder->fleet->StatusPort(0));
    QStringList actions;
    QObject::connect(page->lvDownloads->model(), &QAbstractItemModel::dataChanged, [&] {
        if (QTreeWidgetItem* row = page->lvDownloads->topLevelItem(0))
            if (actions.isEmpty() || actions.last() != row->text(TDownloaderPage::colAction))
                actions << row->text(TDownloaderPage::colAction);
    });
    ASSERT_EQ(form->DownloadDevice(dev.get(), 1), TSchList::srStarted);
    ASSERT_EQ(page->RowCount(), 1);
    EXPECT_EQ(page->lvDownloads->topLevelItem(0)->text(TDownloaderPage::colDevice), QStringLiteral("Valley [LOG00007]"));
    EXPECT_TRUE(Has(QStringLiteral(": Valley [LOG00007] Manual Start")));
    // The same serial again while listed: nothing new.
    EXPECT_EQ(form->DownloadDevice(dev.get(), 1), TSchList::srListed);
    EXPECT_EQ(page->RowCount(), 1);

    ASSERT_TRUE(WaitUntil([&] { return page->RowCount() == 0; }, 60000));
    EXPECT_TRUE(actions.contains(QStringLiteral("Wait Download"))) << actions.join('|').toStdString();
    EXPECT_TRUE(Has(QStringLiteral("Valley [LOG00007] Finished : Disconnected"))) << Messages(*page).join('\n').toStdString();
    EXPECT_EQ(form->Db()->SelectLogs(TWhereClause {}).size(), 3u);
}

// Cancel Selected needs a selected row and takes only it; Cancel All takes the rest. Each
// cancelled job is logged, its row goes at once, and its job ends and is freed.
TEST_F(DownloaderJobs, CancelSelectedThenAll)
{
    Open({Logger("STALL001", TSimFtpFault::Stall), Logger("STALL002", TSimFtpFault::Stall), Logger("STALL003", TSimFtpFault::Stall)});
    std::vector<std::unique_ptr<TDev>> devs;
    for (int i = 0; i < 3; ++i) {
        devs.push_back(Device(QStringLiteral("Site %1").arg(i + 1), "STALL00" + QByteArray::number(i + 1), holder->fleet->StatusPort(i)));
        ASSERT_EQ(form->DownloadDevice(devs.back().get(), 1), TSchList::srStarted);
    }
    // Every job reaches its stalled transfer.
    ASSERT_TRUE(WaitUntil([&] {
        for (int i = 0; i < page->RowCount(); ++i)
            if (!page->lvDownloads->topLevelItem(i)->text(TDownloaderPage::colResult).contains(QStringLiteral("[")))
                return false;
        return true;
    }, 60000));
    EXPECT_FALSE(page->btnCancelSelected->isEnabled());
    page->lvDownloads->topLevelItem(1)->setSelected(true);
    ASSERT_TRUE(page->btnCancelSelected->isEnabled());
    page->btnCancelSelected->click();
    EXPECT_EQ(page->Jobs(), (QStringList {"STALL001", "STALL003"}));
    EXPECT_TRUE(Has(QStringLiteral("Site 2 [STALL002] Canceled")));
    // Its late reports bring no row back.
    qmtest::Spin(300);
    EXPECT_EQ(page->RowCount(), 2);

    page->btnCancelAll->click();
    EXPECT_EQ(page->RowCount(), 0);
    EXPECT_FALSE(page->btnCancelAll->isEnabled());
    EXPECT_TRUE(Has(QStringLiteral("Site 1 [STALL001] Canceled")));
    EXPECT_TRUE(Has(QStringLiteral("Site 3 [STALL003] Canceled")));
    ASSERT_TRUE(WaitUntil([&] { return form->Jobs().Jobs().isEmpty(); }, 30000)) << "cancelled jobs are freed";
    EXPECT_EQ(page->RowCount(), 0);
}

// What starts no job: a Monitor device (said in the messages), and anything while Busy.
TEST_F(DownloaderJobs, MonitorDevicesAndBusyStartNothing)
{
    Open({Logger("LOG00007")});
    auto monitor = Device(QStringLiteral("Hill"), "MON00001", holder->fleet->StatusPort(0), 0);
    EXPECT_EQ(form->DownloadDevice(monitor.get(), 1), TSchList::srNotLogger);
    EXPECT_EQ(page->RowCount(), 0);
    EXPECT_TRUE(Has(QStringLiteral("Hill [MON00001] Ignored : Not a Logger")));

    auto logger = Device(QStringLiteral("Valley"), "LOG00007", holder->fleet->StatusPort(0));
    form->SetBusy(true);
    EXPECT_EQ(form->DownloadDevice(logger.get(), 1), TSchList::srBusy);
    EXPECT_EQ(page->RowCount(), 0);
    form->SetBusy(false);
    EXPECT_EQ(form->DownloadDevice(logger.get(), 1), TSchList::srStarted);
}

// The maintenance commands' start returns only once every job is gone from the list.
TEST_F(DownloaderJobs, CancelAllAndWaitLeavesNoJob)
{
    Open({Logger("STALL001", TSimFtpFault::Stall), Logger("STALL002", TSimFtpFault::Stall)});
    auto a = Device(QStringLiteral("A"), "STALL001", holder->fleet->StatusPort(0));
    auto b = Device(QStringLiteral("B"), "STALL002", holder->fleet->StatusPort(1));
    ASSERT_EQ(form->DownloadDevice(a.get(), 1), TSchList::srStarted);
    ASSERT_EQ(form->DownloadDevice(b.get(), 1), TSchList::srStarted);
    ASSERT_TRUE(WaitUntil([&] { return form->Jobs().Jobs().value(0).State == shWaitDownload; }, 60000));
    EXPECT_TRUE(form->JobsListed());
    form->CancelAllAndWait();
    EXPECT_FALSE(form->JobsListed());
    EXPECT_EQ(page->RowCount(), 0);
}
