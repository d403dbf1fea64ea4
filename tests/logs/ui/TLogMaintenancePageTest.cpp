/*
 * Tests the log maintenance page's commands, Merge, Rename, Delete Selected, Delete All and
 * Clean-up, against a temporary log database. Two kinds of setup are used: the page alone with
 * TestHost standing in for its window, and the page hosted in the real log manager window.
 * TestHost answers the page's questions and records its calls. It refuses a second start while
 * Busy and counts the filter off and on calls so Run can check they balance. Each command ends by
 * emitting OperationFinished, which the tests collect and wait for. The window tests also check
 * the layout at the smallest window size, that the Viewer page is off during clean-up, and that
 * listed downloads are cancelled through a Yes/No question before a rename.
 */
#include "logs/TDMLogMgr.h"
#include "logs/ui/TLogMaintenanceHost.h"
#include "SimLoggers.h"
#include "logs/TSchList.h"
#include "logs/ui/TLogMaintenancePage.h"
#include "logs/ui/TLogManagerForm.h"
#include "logs/ui/TCursorInfoForm.h"
#include "logs/ui/TLogViewerPage.h"
#include "registry/FbStatement.h"
#include "registry/TempDatabases.h"
#include "logs/ui/TDownloaderPage.h"
#include "support/ModalScript.h"
#include "support/Ui.h"
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// The window around the page, as the page sees it: answers and a record of what was asked.
class TestHost : public TLogMaintenanceHost {
public:
    // The host opens the embedded log database in dir; the page reaches it only through LogDb.
    explicit TestHost(const QString& dir)
        : Dir(dir)
        , Db(std::make_unique<TDMLogMgr>(TLogDbLocation::Embedded(dir)))
    {
    }

    TDMLogMgr* LogDb() const override { return Db.get(); }
    QString ProgramDir() const override { return Dir; }
    // AllowStart false stands for the user declining the common start; the EXPECT fails any
    // command started while another still holds Busy.
    bool BeginMaintenance() override
    {
        if (!AllowStart)
            return false;
        EXPECT_FALSE(Busy) << "one command at a time";
        Busy = true;
        ++Starts;
        return true;
    }
    void EndMaintenance() override { Busy = false; }
    // Run checks after each command that FiltersOff and FiltersOn came out equal, so every off
    // call was matched by an on call.
    void OtherFiltersOff() override { ++FiltersOff; }
    void OtherFiltersOn() override { ++FiltersOn; }
    int MessageBox(const QString& text, TFormMsgKind, int) override
    {
        Boxes << text;
        return fbOK;
    }
    // Records title, prompt and the offered value joined by '|'; an empty NewName acts as Cancel
    // and leaves value untouched.
    bool InputQuery(const QString& title, const QString& prompt, QString& value) override
    {
        Asked << title + u'|' + prompt + u'|' + value;
        if (NewName.isEmpty())
            return false;
        value = NewName;
        return true;
    }
    bool CanOpenSettings() const override { return false; }
    void OpenSettings() override {}

    QString Dir;
    std::unique_ptr<TDMLogMgr> Db;
    bool AllowStart = true;
    bool Busy = false;
    int Starts = 0;
    int FiltersOff = 0;
    int FiltersOn = 0;
    QStringList Boxes;
    QStringList Asked;
    QString NewName;
};

QStringList Items(QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// Opens its own connection to the log database and pastes where into the SQL as given; the default
// 1=1 counts every row.
int Count(const TempDatabases& tmp, const QString& where = QStringLiteral("1=1"))
{
    auto db = tmp.Open(tmp.LogDb());
    FbStatement q(*db, QStringLiteral("select count(*) as N from LOGS where ") + where);
    q.Execute();
    return q.GetInt(QStringLiteral("N"));
}

class MaintenancePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tmp.CreateLogDb();
        // Deletes write a backup into this folder; the clean-up test removes it to make Delete All
        // fail.
        QDir(tmp.Dir()).mkpath(QStringLiteral("backup"));
        {
            // The block ends this manager before the page's host opens the same database.
            TDMLogMgr dm(TLogDbLocation::Embedded(tmp.Dir()));
            const QDateTime t0(QDate(2013, 1, 1), QTime(0, 0));
            // Four rows: S1 under the names Old and New, with New stored a day later, and S2 with
            // one row each in two different years. After the merge both S1 rows carry New.
            dm.StoreLog(TLogKey {QStringLiteral("S1"), 2013, 1, 5, QStringLiteral("05.log")}, QStringLiteral("Old"), "a\n", t0);
            dm.StoreLog(TLogKey {QStringLiteral("S1"), 2013, 1, 6, QStringLiteral("06.log")}, QStringLiteral("New"), "b\n", t0.addDays(1));
            dm.StoreLog(TLogKey {QStringLiteral("S2"), 2013, 2, 1, QStringLiteral("01.log")}, QStringLiteral("Hill"), "c\n", t0);
            dm.StoreLog(TLogKey {QStringLiteral("S2"), 2014, 3, 2, QStringLiteral("02.log")}, QStringLiteral("Hill"), "d\n", t0);
        }
        auto h = std::make_unique<TestHost>(tmp.Dir());
        host = h.get();
        // The page owns the host; host is kept as a raw pointer and lives as long as page.
        page = std::make_unique<TLogMaintenancePage>(std::move(h));
        page->resize(800, 500);
        // Fills the device list and the grid; the first test's assertions read them straight after
        // this.
        page->SetupFilter();
        QObject::connect(page.get(), &TLogMaintenancePage::OperationFinished, [this](const TMaintenanceResult& r) {
            results.push_back(r);
        });
    }

    // Clicks the button and waits until its command has ended.
    TMaintenanceResult Run(QPushButton* button)
    {
        const size_t before = results.size();
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
        button->click();
        // Either Busy is held while the command runs or the command has already finished.
        EXPECT_TRUE(host->Busy || results.size() > before) << "Busy is set while the command runs";
        EXPECT_TRUE(qmtest::WaitUntil([&] { return results.size() > before; }, 60000));
        EXPECT_FALSE(host->Busy);
        EXPECT_EQ(host->FiltersOff, host->FiltersOn);
        // If no result arrived within 60 s, the default result is returned so the callers' Ok
        // checks fail instead of reading past the end.
        return results.size() > before ? results.back() : TMaintenanceResult {};
    }

    QString Memo() const { return page->Memo2->toPlainText(); }

    TempDatabases tmp;
    TestHost* host = nullptr;
    std::unique_ptr<TLogMaintenancePage> page;
    std::vector<TMaintenanceResult> results;
};

} // namespace

// Filter, rows, merge, rename and deletes as the operator uses them, each through Busy.
TEST_F(MaintenancePageTest, CommandsChangeTheRowsAndReport)
{
    // Two names of one serial are two items until they are merged.
    EXPECT_EQ(Items(page->lbFilterDevice1), (QStringList {"Any Device", "[S1] Old", "[S1] New", "[S2] Hill"}));
    // All four rows, because the filter starts at Any Device.
    EXPECT_EQ(page->lbRecordsM->text(), QStringLiteral("Records Found:4"));
    EXPECT_FALSE(page->btnRename->isEnabled()) << "only with a device selected";
    EXPECT_FALSE(page->pbProgress->isVisibleTo(page.get()));

    const TMaintenanceResult merged = Run(page->btnMerge);
    ASSERT_TRUE(merged.Ok()) << merged.Error.toStdString();
    EXPECT_EQ(Memo(), QStringLiteral("Serials S1 merged to \"S1 [New]\"\nMerge Done."));
    EXPECT_EQ(Items(page->lbFilterDevice1), (QStringList {"Any Device", "[S1] New", "[S2] Hill"}));

    // After the merge, row 1 is "[S1] New", which matches the two S1 rows.
    page->lbFilterDevice1->setCurrentRow(1); // the user picks S1
    EXPECT_EQ(page->lbRecordsM->text(), QStringLiteral("Records Found:2"));
    ASSERT_TRUE(page->btnRename->isEnabled());
    host->NewName = QStringLiteral("Tower");
    Run(page->btnRename);
    // The prompt names the serial and offers the current name as the value.
    EXPECT_EQ(host->Asked.last(), QStringLiteral("Edit Device|New Name [S1] :|New"));
    EXPECT_TRUE(Memo().endsWith(QStringLiteral("Serials S1 merged to \"S1 [Tower]\"")));
    // Both S1 rows took the new name.
    EXPECT_EQ(Count(tmp, QStringLiteral("DNAME = 'Tower'")), 2);

    // Answering No to the common start, or cancelling the name, changes nothing.
    host->AllowStart = false;
    page->btnRename->click();
    host->AllowStart = true;
    host->NewName.clear();
    page->btnRename->click();
    EXPECT_FALSE(host->Busy);
    EXPECT_EQ(Count(tmp, QStringLiteral("DNAME = 'Tower'")), 2);

    // Delete Selected: the current row, after a backup of its own.
    page->lbFilterDevice1->setCurrentRow(0);
    // Row 0, Any Device, shows all four rows again.
    ASSERT_EQ(page->DBGridEh2->model()->rowCount(), 4);
    page->DBGridEh2->setCurrentIndex(page->DBGridEh2->model()->index(2, 0)); // S2, 2013-02-01
    const TMaintenanceResult one = Run(page->btnDeleteSelected);
    ASSERT_TRUE(one.Ok()) << one.Error.toStdString();
    EXPECT_TRUE(Memo().endsWith(QStringLiteral("Deleted: 1 record(s)")));
    // Only the 2013 row of S2 is gone; its other row remains.
    EXPECT_EQ(Count(tmp, QStringLiteral("SERIAL = 'S2' and DY = 2013")), 0);
    EXPECT_EQ(page->lbRecordsM->text(), QStringLiteral("Records Found:3"));

    // Delete All takes what the filter shows.
    page->lbFilterDevice1->setCurrentRow(1);
    const TMaintenanceResult all = Run(page->btnDeleteAll);
    ASSERT_TRUE(all.Ok()) << all.Error.toStdString();
    EXPECT_EQ(Count(tmp), 1);
    EXPECT_EQ(Count(tmp, QStringLiteral("SERIAL = 'S2'")), 1);
    EXPECT_EQ(QDir(tmp.Dir() + QStringLiteral("/backup")).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(Items(page->lbFilterDevice1), (QStringList {"Any Device", "[S2] Hill"}));
    // Successful commands report in the memo only, never through a message box.
    EXPECT_TRUE(host->Boxes.isEmpty());
}

// Clean-up closes and reopens the page's database; a cancel or a failure leaves the rows and
// says why, and the page is usable again afterwards.
TEST_F(MaintenancePageTest, CleanUpCancelAndFailure)
{
    const TMaintenanceResult done = Run(page->btnCleanup);
    ASSERT_TRUE(done.Ok()) << done.Error.toStdString();
    EXPECT_TRUE(Memo().startsWith(QStringLiteral("Current DB size: ")));
    EXPECT_TRUE(Memo().contains(QStringLiteral("Optimized DB size: ")));
    EXPECT_TRUE(Memo().contains(QStringLiteral("Saved: ")));
    // After clean-up the host's database manager is usable again and the page shows the same rows
    // and devices.
    ASSERT_TRUE(host->Db->Usable());
    EXPECT_EQ(page->lbRecordsM->text(), QStringLiteral("Records Found:4"));
    EXPECT_EQ(Items(page->lbFilterDevice1).size(), 4);

    page->Memo2->clear();
    // The second clean-up is cancelled while it runs, so it is the second result collected.
    page->btnCleanup->click();
    ASSERT_TRUE(page->btnCancel->isVisibleTo(page.get()));
    page->btnCancel->click();
    ASSERT_TRUE(qmtest::WaitUntil([&] { return results.size() == 2; }, 60000));
    EXPECT_EQ(results.back().Result, TMaintenanceResult::mrCancelled);
    EXPECT_TRUE(host->Boxes.isEmpty()) << "a cancel is no error";
    EXPECT_EQ(page->lbRecordsM->text(), QStringLiteral("Records Found:4"));
    EXPECT_TRUE(page->btnCleanup->isEnabled());
    EXPECT_FALSE(page->btnCancel->isVisibleTo(page.get()));

    // Without the backup folder Delete All fails before deleting: the error names the folder, the
    // memo ends with that same text, and all four rows remain.
    QDir(tmp.Dir() + QStringLiteral("/backup")).removeRecursively();
    const TMaintenanceResult failed = Run(page->btnDeleteAll);
    EXPECT_EQ(failed.Result, TMaintenanceResult::mrFailed);
    ASSERT_EQ(host->Boxes.size(), 1);
    EXPECT_TRUE(host->Boxes[0].contains(tmp.Dir() + QStringLiteral("/backup"))) << host->Boxes[0].toStdString();
    EXPECT_TRUE(Memo().endsWith(host->Boxes[0]));
    EXPECT_EQ(Count(tmp), 4);
    EXPECT_EQ(page->lbRecordsM->text(), QStringLiteral("Records Found:4"));
}

// In the window at its smallest client area (800 x 540), idle and while a command runs: every
// text fits its widget and no two widgets overlap. With QM_SHOT_DIR set, the pictures are saved
// there for looking at.
TEST(MaintenancePageInWindow, FitsTheSmallestWindow)
{
    TempDatabases tmp;
    tmp.CreateLogDb();
    QDir(tmp.Dir()).mkpath(QStringLiteral("backup"));
    {
        TDMLogMgr dm(TLogDbLocation::Embedded(tmp.Dir()));
        FbBurst burst(dm.Database());
        // 28 days for each of 2 serials make 56 rows; the month is 1 + d % 3, the file name is
        // zero-padded (d = 5 gives "05.log"), and the data grows to 20000 + 100 d bytes, 22800 for
        // d = 28.
        for (int d = 1; d <= 28; ++d)
            for (const char* serial : {"ABC12345", "QM710042"})
                dm.StoreLog(TLogKey {QString::fromLatin1(serial), 2013, 1 + d % 3, d, QStringLiteral("%1.log").arg(d, 2, 10, QLatin1Char('0'))},
                            serial[0] == 'A' ? QStringLiteral("Transmitter Hill North") : QStringLiteral("City Centre"), QByteArray(20000 + d * 100, 'x'));
    }
    TLogManagerForm f(tmp.Dir());
    f.Prepare();
    auto* page = qobject_cast<TLogMaintenancePage*>(f.MaintenancePage());
    ASSERT_NE(page, nullptr) << "the window hosts the page";
    f.pcMain->setCurrentWidget(page);
    f.resize(f.minimumSize());
    f.show();
    ASSERT_TRUE(qmtest::WaitExposed(&f));
    // The window's minimum size is the 800 x 540 that the layout checks are about.
    ASSERT_EQ(f.size(), QSize(800, 540));
    page->lbFilterDevice1->setCurrentRow(1);
    // A long merge line in the memo, so the layout is checked with real text in it.
    page->Memo2->appendPlainText(QStringLiteral("Serials ABC12345 merged to \"ABC12345 [Transmitter Hill North]\"\nMerge Done."));

    // Looks at visible direct children only: each must lie inside the page, buttons and labels
    // other than lbProgress must be at least as wide as their size hint, and no two of them may
    // overlap unless one contains the other.
    const auto check = [&](const char* state) {
        qmtest::Spin(50);
        QList<QWidget*> shown;
        for (QWidget* w : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                shown << w;
        for (QWidget* w : shown) {
            EXPECT_TRUE(page->rect().contains(w->geometry())) << state << ": " << w->objectName().toStdString() << " leaves the page";
            if (qobject_cast<QPushButton*>(w) || (qobject_cast<QLabel*>(w) && w != page->lbProgress))
                EXPECT_GE(w->width(), w->minimumSizeHint().width()) << state << ": " << w->objectName().toStdString() << " is cut";
            for (QWidget* o : shown)
                if (o != w && !o->isAncestorOf(w) && !w->isAncestorOf(o))
                    EXPECT_FALSE(w->geometry().intersects(o->geometry()))
                        << state << ": " << w->objectName().toStdString() << " overlaps " << o->objectName().toStdString();
        }
        const QString dir = qEnvironmentVariable("QM_SHOT_DIR");
        if (!dir.isEmpty())
            f.grab().save(dir + QStringLiteral("/maintenance-%1.png").arg(QString::fromLatin1(state)));
    };
    check("idle");
    page->btnDeleteAll->click();
    // Checked right after the click, while Delete All is running.
    check("running");
    ASSERT_TRUE(qmtest::WaitUntil([&] { return !page->Running(); }, 60000));
    check("done");

    // A clean-up lets go of the file and takes it up again: the Viewer's filter and rows are
    // back afterwards, and the page was off meanwhile.
    auto* viewer = qobject_cast<TLogViewerPage*>(f.ViewerPage());
    ASSERT_NE(viewer, nullptr);
    // 56 rows less the 28 of the device removed by Delete All above.
    ASSERT_EQ(viewer->DBGridEh1->model()->rowCount(), 28);
    page->btnCleanup->click();
    // The Viewer page is disabled while clean-up holds the database and enabled again with its
    // rows once clean-up ends.
    EXPECT_FALSE(viewer->isEnabled());
    ASSERT_TRUE(qmtest::WaitUntil([&] { return !page->Running(); }, 60000));
    EXPECT_TRUE(viewer->isEnabled());
    EXPECT_EQ(viewer->DBGridEh1->model()->rowCount(), 28);
    EXPECT_EQ(viewer->lbFilterDevice->count(), 2);
    EXPECT_TRUE(page->Memo2->toPlainText().contains(QStringLiteral("Optimized DB size: ")));
}

// In the window, the common start: with downloads listed the page asks first; No changes
// nothing, Yes cancels the jobs, waits until they are gone and then renames, Busy held meanwhile.
TEST(MaintenancePageInWindow, DownloadsAreCancelledFirst)
{
    using qmtest::ModalScript;
    TempDatabases tmp;
    tmp.CreateLogDb();
    {
        TDMLogMgr dm(TLogDbLocation::Embedded(tmp.Dir()));
        dm.StoreLog(TLogKey {QStringLiteral("S1"), 2013, 1, 5, QStringLiteral("05.log")}, QStringLiteral("Tower"), "a");
    }
    TLogManagerForm f(tmp.Dir());
    f.Prepare();
    auto* page = qobject_cast<TLogMaintenancePage*>(f.MaintenancePage());
    ASSERT_NE(page, nullptr);
    std::vector<TMaintenanceResult> results;
    QObject::connect(page, &TLogMaintenancePage::OperationFinished, [&](const TMaintenanceResult& r) { results.push_back(r); });
    std::vector<bool> busy;
    QObject::connect(&f, &TLogManagerForm::BusyChanged, [&](bool on) { busy.push_back(on); });
    // A download that stalls until it is cancelled.
    simtest::SimFleetHolder receiver({qmtest::SimLogger("S1", TSimFtpFault::Stall)});
    ASSERT_TRUE(receiver.Start());
    auto dev = qmtest::SimLoggerDevice(QStringLiteral("Tower"), "S1", receiver.fleet->StatusPort(0));
    ASSERT_EQ(f.DownloadDevice(dev.get(), 1), TSchList::srStarted);
    page->lbFilterDevice1->setCurrentRow(1);

    {
        // ModalScript answers the modal dialogs in order; this one expects only the question and
        // answers No.
        ModalScript no({[](QWidget* w) {
            EXPECT_EQ(ModalScript::Text(w), QStringLiteral("Cancel All Downloads?"));
            ModalScript::Press(w, QMessageBox::No);
        }});
        page->btnRename->click();
        EXPECT_EQ(no.Remaining(), 0);
        EXPECT_TRUE(no.Unexpected.isEmpty()) << no.Unexpected.join(u'|').toStdString();
    }
    // Declining raises no BusyChanged, and the job and its row stay.
    EXPECT_TRUE(busy.empty());
    EXPECT_TRUE(f.JobsListed());
    EXPECT_EQ(f.Downloader()->RowCount(), 1);

    // Yes cancels the downloads; the second step then fills in the rename dialog, whose offered
    // value is the current name.
    ModalScript yes({[](QWidget* w) { ModalScript::Press(w, QMessageBox::Yes); },
                     [](QWidget* w) {
                         auto* input = qobject_cast<QInputDialog*>(w);
                         ASSERT_NE(input, nullptr);
                         EXPECT_EQ(input->windowTitle(), QStringLiteral("Edit Device"));
                         EXPECT_EQ(input->labelText(), QStringLiteral("New Name [S1] :"));
                         EXPECT_EQ(input->textValue(), QStringLiteral("Tower"));
                         input->setTextValue(QStringLiteral("Hill top"));
                         input->accept();
                     }});
    page->btnRename->click();
    ASSERT_TRUE(qmtest::WaitUntil([&] { return !results.empty(); }, 60000));
    EXPECT_TRUE(yes.Unexpected.isEmpty()) << yes.Unexpected.join(u'|').toStdString();
    EXPECT_FALSE(f.JobsListed());
    EXPECT_EQ(f.Downloader()->RowCount(), 0);
    // Busy went on once and off once around the whole rename.
    EXPECT_EQ(busy, (std::vector<bool> {true, false}));
    EXPECT_FALSE(f.Busy());
    EXPECT_EQ(Count(tmp, QStringLiteral("DNAME = 'Hill top'")), 1);
}
