#include "logs/TDMLogMgr.h"
#include "logs/TSchList.h"
#include "logs/ui/TDownloaderPage.h"
#include "logs/ui/TLogMaintenancePage.h"
#include "logs/ui/TLogManagerForm.h"
#include "logs/ui/TLogViewerPage.h"
#include "SimLoggers.h"
#include "registry/TempDatabases.h"
#include "support/Ui.h"
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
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

// Logs stored by a download show up on the Viewer and Maintenance pages when it ends, without a
// filter change; the operator's list selections, grid row and place in the text stay.
TEST_F(DownloaderJobs, StoredLogsReachTheOtherPagesKeepingTheSelection)
{
    Open({Logger("LOG00007")});
    QByteArray text;
    for (int i = 0; i < 400; ++i)
        text += "line " + QByteArray::number(i) + "\r\n";
    // Two older days of the same receiver are stored already.
    for (int day : {1, 2})
        form->Db()->StoreLog(TLogKey {QStringLiteral("LOG00007"), 2012, 12, day, QString::asprintf("%.2d.log", day)}, QStringLiteral("Valley"), text);
    auto* viewer = static_cast<TLogViewerPage*>(form->ViewerPage());
    auto* maintenance = static_cast<TLogMaintenancePage*>(form->MaintenancePage());
    viewer->ResetAndActivateFilter();
    maintenance->ResetAndActivateFilter();
    form->show();
    form->pcMain->setCurrentWidget(viewer);
    ASSERT_TRUE(qmtest::WaitExposed(form.get()));

    // Viewer: every device, the second row read part-way. Maintenance: the receiver, its second row.
    ASSERT_EQ(viewer->DBGridEh1->model()->rowCount(), 2);
    viewer->SetCurrentRow(1);
    const QString shown = viewer->Label6->text();
    viewer->Memo3->verticalScrollBar()->setValue(200);
    ASSERT_EQ(viewer->Memo3->verticalScrollBar()->value(), 200);
    const QString valley = QStringLiteral("[LOG00007] Valley");
    const auto found = maintenance->lbFilterDevice1->findItems(valley, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    maintenance->lbFilterDevice1->setCurrentItem(found.first());
    ASSERT_EQ(maintenance->DBGridEh2->model()->rowCount(), 2);
    const auto rowText = [&] {
        const QModelIndex i = maintenance->DBGridEh2->currentIndex();
        return i.siblingAtColumn(1).data().toString() + u' ' + i.siblingAtColumn(2).data().toString();
    };
    maintenance->DBGridEh2->setCurrentIndex(maintenance->DBGridEh2->model()->index(1, 0));
    const QString maintenanceRow = rowText();

    auto dev = Device(QStringLiteral("Valley"), "LOG00007", holder->fleet->StatusPort(0));
    ASSERT_EQ(form->DownloadDevice(dev.get(), 1), TSchList::srStarted);
    ASSERT_TRUE(WaitUntil([&] { return viewer->DBGridEh1->model()->rowCount() == 5; }, 60000))
        << viewer->DBGridEh1->model()->rowCount();
    EXPECT_EQ(viewer->lbFilterDevice->currentRow(), 0);
    EXPECT_FALSE(viewer->lbFilterYear->isEnabled()) << "off under Any Device";
    EXPECT_EQ(viewer->lbRecords->text(), QStringLiteral("Records Found:5"));
    EXPECT_EQ(viewer->Label6->text(), shown);
    EXPECT_EQ(viewer->Memo3->verticalScrollBar()->value(), 200);

    // A page out of sight reads its rows again when it is shown.
    EXPECT_EQ(maintenance->DBGridEh2->model()->rowCount(), 2);
    form->pcMain->setCurrentWidget(maintenance);
    ASSERT_TRUE(WaitUntil([&] { return maintenance->DBGridEh2->model()->rowCount() == 5; }, 10000));
    ASSERT_NE(maintenance->lbFilterDevice1->currentItem(), nullptr);
    EXPECT_EQ(maintenance->lbFilterDevice1->currentItem()->text(), valley);
    EXPECT_EQ(maintenance->lbRecordsM->text(), QStringLiteral("Records Found:5"));
    EXPECT_EQ(rowText(), maintenanceRow);
    EXPECT_TRUE(maintenance->btnRename->isEnabled());
    EXPECT_TRUE(maintenance->lbFilterYear1->isEnabled());
    EXPECT_EQ(maintenance->lbFilterYear1->count(), 3) << "2012 and 2013 under the receiver";
}
