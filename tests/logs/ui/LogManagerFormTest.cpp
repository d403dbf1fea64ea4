#include "logs/TDMLogMgr.h"
#include "logs/ui/TDownloaderPage.h"
#include "logs/ui/TLogManagerForm.h"
#include "registry/TempDatabases.h"
#include "support/ModalScript.h"
#include "support/Ui.h"
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

using qmtest::ModalScript;

namespace {

QStringList Tabs(QTabWidget* tabs)
{
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i)
        names << tabs->tabText(i);
    return names;
}

TLogMgrSettings StoredSettings(const TempDatabases& tmp)
{
    TDMLogMgr db(TLogDbLocation::Embedded(tmp.Dir()));
    TLogMgrSettings s;
    EXPECT_TRUE(db.ReadSettings(s));
    return s;
}

} // namespace

// The frame: three pages with the Downloader in front, the smallest client area, and the
// window's place kept in the settings record across hiding, showing and tear-down.
TEST(LogManagerForm, PagesSizeAndPlace)
{
    TempDatabases tmp;
    tmp.CreateLogDb();
    {
        TLogManagerForm f(tmp.Dir());
        f.Prepare();
        ASSERT_TRUE(f.DbUsable());
        EXPECT_EQ(Tabs(f.pcMain), (QStringList {"Downloader", "Viewer", "Maintenance"}));
        EXPECT_EQ(f.pcMain->currentWidget(), f.Downloader());
        EXPECT_EQ(f.minimumSize(), QSize(800, 540));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("LOG Manager"));

        f.ShowAndFront();
        ASSERT_TRUE(qmtest::WaitExposed(&f));
        f.setGeometry(60, 70, 900, 600);
        qmtest::Spin(50);
        const QRect placed = f.geometry();
        f.hide(); // hiding writes the place
        const TLogMgrSettings s = StoredSettings(tmp);
        EXPECT_EQ(QRect(s.Left(), s.Top(), s.Width(), s.Height()), placed);
        EXPECT_FALSE(s.Maximized());

        f.setGeometry(10, 10, 800, 540);
        f.ShowAndFront(); // back where it was hidden
        ASSERT_TRUE(qmtest::WaitExposed(&f));
        EXPECT_EQ(f.size(), placed.size());

        f.showMaximized();
        qmtest::WaitUntil([&] { return f.isMaximized(); });
    }
    // Tear-down of a maximised window writes only the flag; the last normal place stays.
    const TLogMgrSettings s = StoredSettings(tmp);
    EXPECT_TRUE(s.Maximized());
    EXPECT_EQ(s.Width(), 900);
}

// Another database version: the operator is told once and the window opens without it.
TEST(LogManagerForm, IncompatibleDatabaseStillOpens)
{
    TempDatabases tmp;
    QString script = DatabaseSetup::ReadScript(DatabaseSetup::SchemaFile(QStringLiteral("logmgr.sql")));
    script.replace(QStringLiteral("DBVER = 1"), QStringLiteral("DBVER = 2"));
    DatabaseSetup::CreateLogDb(tmp.LogDb(), tmp.Login(), script);

    TLogManagerForm f(tmp.Dir());
    ModalScript script2({[](QWidget* w) {
        EXPECT_EQ(ModalScript::Text(w), QStringLiteral("Incompatible DataBase!"));
        ModalScript::Press(w, QMessageBox::Ok);
    }});
    f.Prepare();
    EXPECT_EQ(script2.Remaining(), 0);
    EXPECT_FALSE(f.DbUsable());
    EXPECT_EQ(f.pcMain->count(), 3);
    f.Settings().SetWidth(1234);
    f.WriteSettings(); // nothing to write into
    f.ShowAndFront();
    EXPECT_TRUE(f.isVisible());
}

// Show-and-front does nothing while a modal window is open; Busy is reported as it changes.
TEST(LogManagerForm, ShowWaitsForModalWindowsAndBusyIsSignalled)
{
    TempDatabases tmp;
    tmp.CreateLogDb();
    TLogManagerForm f(tmp.Dir());
    f.Prepare();
    QDialog modal;
    bool shownMeanwhile = true;
    QTimer::singleShot(50, &modal, [&] {
        f.ShowAndFront();
        shownMeanwhile = f.isVisible();
        modal.reject();
    });
    modal.exec();
    EXPECT_FALSE(shownMeanwhile);

    QList<bool> changes;
    QObject::connect(&f, &TLogManagerForm::BusyChanged, [&](bool on) { changes << on; });
    f.SetBusy(true);
    f.SetBusy(true);
    EXPECT_TRUE(f.Busy());
    f.SetBusy(false);
    EXPECT_EQ(changes, (QList<bool> {true, false}));
}

// Rows are keyed by job; Cancel Selected needs a selection, Cancel All a row; the message
// list follows the newest line.
TEST(DownloaderPage, RowsMessagesAndButtons)
{
    TDownloaderPage page;
    const QString a = QStringLiteral("ABC12345"), b = QStringLiteral("HIL00001");
    EXPECT_FALSE(page.btnCancelAll->isEnabled());
    EXPECT_FALSE(page.btnCancelSelected->isEnabled());
    page.AddRow(a, QStringLiteral("Tower [ABC12345]"));
    page.AddRow(b, QStringLiteral("Hill [HIL00001]"));
    EXPECT_TRUE(page.btnCancelAll->isEnabled());
    EXPECT_FALSE(page.btnCancelSelected->isEnabled());

    // A progress line before the first tick brings the action and result along.
    page.SetProgress(b, QStringLiteral("10:00:00.000>: USER qm"), QStringLiteral("Wait Download"), QStringLiteral("Download"));
    QTreeWidgetItem* row = page.lvDownloads->topLevelItem(1);
    EXPECT_EQ(row->text(TDownloaderPage::colAction), QStringLiteral("Wait Download"));
    EXPECT_EQ(row->text(TDownloaderPage::colProgress), QStringLiteral("10:00:00.000>: USER qm"));
    page.SetRow(b, QStringLiteral("End"), QStringLiteral("Disconnected"));
    EXPECT_EQ(row->text(TDownloaderPage::colResult), QStringLiteral("Disconnected"));
    EXPECT_EQ(row->text(TDownloaderPage::colProgress), QStringLiteral("10:00:00.000>: USER qm"));

    row->setSelected(true);
    EXPECT_TRUE(page.btnCancelSelected->isEnabled());
    EXPECT_EQ(page.SelectedJob(), b);
    page.RemoveRow(b);
    EXPECT_FALSE(page.btnCancelSelected->isEnabled());
    EXPECT_EQ(page.Jobs(), QStringList {a});
    page.SetRow(b, QStringLiteral("x"), QStringLiteral("y")); // a gone row is left alone
    EXPECT_EQ(page.RowCount(), 1);

    for (int i = 0; i < 3; ++i)
        page.AddMessage(QStringLiteral("line %1").arg(i));
    EXPECT_EQ(page.lbMessages->count(), 3);
    EXPECT_EQ(page.lbMessages->currentRow(), 2);
}
