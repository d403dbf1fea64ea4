/*
 * Drives the main window over the fixture's seeded database through its tree, its actions and its
 * registry: how the tree loads and follows registry events, which commands each selection enables,
 * and how groups and devices are reordered and removed. Several tests open a window inside an
 * inner scope and let it be destroyed, so it saves, then open another on the same folder to check
 * what was kept. ModalScript answers each expected dialog in order, and Remaining() of 0 proves
 * that every one of them appeared.
 */
#include "MainFormFixture.h"
#include "logs/ui/TLogManagerForm.h"
#include "app/ui/TDeviceTree.h"
#include "app/ui/TDeviceTreeDelegate.h"
#include "app/ui/TMainActions.h"
#include "app/ui/TProgressForm.h"
#include "registry/TDev.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceGroup.h"
#include <QAction>
#include "link/TDateTime.h"
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QSplitter>

using qmtest::ModalScript;

TEST_F(MainFormFixture, LoadsGroupsAndDevicesIntoTheTree)
{
    auto f = Open();
    TDeviceTree* tree = f->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* north = tree->topLevelItem(0);
    EXPECT_EQ(north->text(TDeviceTree::colGroup), QStringLiteral("North"));
    // StaticTextRole holds the device count drawn beside the group name: North holds Alpha and
    // Bravo, hence "[2]".
    EXPECT_EQ(north->data(TDeviceTree::colGroup, TDeviceTreeDelegate::StaticTextRole).toString(), QStringLiteral("[2]"));
    EXPECT_EQ(Children(north), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo")}));
    QTreeWidgetItem* bravo = north->child(1);
    EXPECT_EQ(bravo->text(TDeviceTree::colSerial), QStringLiteral("BRAVO001"));
    EXPECT_EQ(bravo->text(TDeviceTree::colIP), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(bravo->text(TDeviceTree::colDataPort), QStringLiteral("1050"));
    EXPECT_EQ(bravo->text(TDeviceTree::colStatusPort), QStringLiteral("1100"));
    EXPECT_EQ(bravo->text(TDeviceTree::colStatus), QStringLiteral("Idle"));
    EXPECT_EQ(bravo->text(TDeviceTree::colMode), QStringLiteral("Logger"));
    EXPECT_EQ(north->child(0)->text(TDeviceTree::colMode), QStringLiteral("Monitor"));
    EXPECT_EQ(tree->headerItem()->text(TDeviceTree::colStatusPort), QStringLiteral("Status Port"));
}

TEST_F(MainFormFixture, CommandsFollowTheSelection)
{
    auto f = Open();
    TMainActions* a = f->Actions();
    auto on = [&](TCommand c) { return a->Action(c)->isEnabled(); };

    f->Tree()->SelectNode(GroupNode(*f, QStringLiteral("North")));
    EXPECT_TRUE(on(acRemoveGroup));
    // North is the first of two groups, so it can move down but not up.
    EXPECT_FALSE(on(acMoveUpGroup));
    EXPECT_TRUE(on(acMoveDownGroup));
    EXPECT_FALSE(on(acEditDevice));
    EXPECT_FALSE(on(acZoomInMap)); // no map picture

    f->Tree()->SelectNode(Node(*f, QStringLiteral("Alpha")));
    EXPECT_FALSE(on(acRemoveGroup));
    EXPECT_TRUE(on(acEditGroup));
    // Alpha is first in North, so only Move Down is enabled for it.
    EXPECT_FALSE(on(acMoveUpDevice));
    EXPECT_TRUE(on(acMoveDownDevice));
    EXPECT_EQ(a->Action(acLockDevice)->text(), QStringLiteral("Lock Device Position"));
    EXPECT_EQ(a->Action(acConnectDevice)->text(), QStringLiteral("Connect Device"));

    // Locking changes the command's caption at once and is saved too. The stored record with
    // Alpha's ID is decoded from its bytes to prove the lock reached the database.
    a->Action(acLockDevice)->trigger();
    EXPECT_EQ(a->Action(acLockDevice)->text(), QStringLiteral("Unlock Device Position"));
    TDev* alpha = TDeviceTree::DeviceOf(Node(*f, QStringLiteral("Alpha")));
    EXPECT_TRUE(alpha->Config()->Locked());
    for (const TDeviceDescr& d : f->DataModule()->ReadAllDevices())
        if (d.ID == alpha->ID) {
            TDeviceConfig stored;
            stored.FromBytes(d.Config);
            EXPECT_TRUE(stored.Locked());
        }

    // With nothing selected, group commands turn off while New Device remains available.
    f->Tree()->clearSelection();
    EXPECT_FALSE(on(acEditGroup));
    EXPECT_TRUE(on(acNewDevice));
}

TEST_F(MainFormFixture, TreeFollowsRegistryEvents)
{
    auto f = Open();
    TDevManager* reg = f->Registry();
    // Groups(1) is South, following the seeded order North, South.
    TDeviceGroup* south = reg->Groups(1);

    // A device added to the registry lands at the end of its group, selected.
    auto dev = std::make_unique<TDev>();
    auto cfg = std::make_unique<TDeviceConfig>();
    cfg->SetAlias(QStringLiteral("Delta"));
    cfg->SetGroupID(south->ID);
    dev->SetConfig(std::move(cfg));
    TDev* delta = reg->Add(std::move(dev));
    QTreeWidgetItem* southNode = GroupNode(*f, QStringLiteral("South"));
    EXPECT_EQ(Children(southNode), (QStringList{QStringLiteral("Charlie"), QStringLiteral("Delta")}));
    EXPECT_EQ(f->Tree()->Selection().Dev, delta);
    EXPECT_EQ(southNode->data(TDeviceTree::colGroup, TDeviceTreeDelegate::StaticTextRole).toString(), QStringLiteral("[2]"));

    // A changed group moves the node to the end of the new group.
    TDev* alpha = TDeviceTree::DeviceOf(Node(*f, QStringLiteral("Alpha")));
    alpha->Config()->SetGroupID(south->ID);
    // Changing the group ID alone is not enough here: Update announces the change, and the tree
    // then moves the row.
    reg->Update(alpha);
    EXPECT_EQ(Children(southNode), (QStringList{QStringLiteral("Charlie"), QStringLiteral("Delta"), QStringLiteral("Alpha")}));
    EXPECT_EQ(Children(GroupNode(*f, QStringLiteral("North"))), QStringList{QStringLiteral("Bravo")});

    // South still shows "[2]" after Delta goes, because Alpha moved in above.
    reg->Remove(delta);
    EXPECT_EQ(Node(*f, QStringLiteral("Delta")), nullptr);
    EXPECT_EQ(southNode->data(TDeviceTree::colGroup, TDeviceTreeDelegate::StaticTextRole).toString(), QStringLiteral("[2]"));

    auto group = std::make_unique<TDeviceGroup>();
    group->ID = 99;
    group->Name = QStringLiteral("West");
    TDeviceGroup* west = reg->AddGroup(std::move(group));
    EXPECT_EQ(f->Tree()->topLevelItemCount(), 3);
    reg->RemoveGroup(west);
    EXPECT_EQ(f->Tree()->topLevelItemCount(), 2);
}

TEST_F(MainFormFixture, GroupsAreCreatedMovedAndRemovedAndKeepTheirOrder)
{
    {
        auto f = Open();
        // The input dialog offers "New Group" and is renamed East. The new group lands third, so
        // two moves up bring it to the top; one move down and one up bring it back.
        ModalScript script({[](QWidget* w) {
            auto* input = qobject_cast<QInputDialog*>(w);
            ASSERT_NE(input, nullptr);
            EXPECT_EQ(input->textValue(), QStringLiteral("New Group"));
            input->setTextValue(QStringLiteral("East"));
            input->accept();
        }});
        f->Actions()->Action(acNewGroup)->trigger();
        EXPECT_EQ(script.Remaining(), 0);
        ASSERT_EQ(f->Tree()->topLevelItemCount(), 3);
        f->Tree()->SelectNode(GroupNode(*f, QStringLiteral("East")));
        f->Actions()->Action(acMoveUpGroup)->trigger();
        f->Actions()->Action(acMoveUpGroup)->trigger();
        EXPECT_EQ(f->Tree()->topLevelItem(0)->text(0), QStringLiteral("East"));
        EXPECT_FALSE(f->Actions()->Action(acMoveUpGroup)->isEnabled());
        f->Actions()->Action(acMoveDownGroup)->trigger();
        f->Actions()->Action(acMoveUpGroup)->trigger();
        // Moved rows keep their count beside the name and span the whole row.
        for (int i = 0; i < f->Tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* g = f->Tree()->topLevelItem(i);
            EXPECT_TRUE(g->isFirstColumnSpanned()) << g->text(0).toStdString();
            EXPECT_TRUE(g->data(TDeviceTree::colGroup, TDeviceTreeDelegate::StaticTextRole).toString().startsWith(u'['))
                << g->text(0).toStdString();
        }

        // A group that still holds devices stays.
        f->Tree()->SelectNode(GroupNode(*f, QStringLiteral("South")));
        // Removing a group that still holds Charlie is refused with this box, and the group stays.
        ModalScript refuse({[](QWidget* w) {
            EXPECT_EQ(ModalScript::Text(w), QStringLiteral("Group is not Empty!"));
            ModalScript::Press(w, QMessageBox::Ok);
        }});
        f->Actions()->Action(acRemoveGroup)->trigger();
        EXPECT_EQ(refuse.Remaining(), 0);
        EXPECT_NE(GroupNode(*f, QStringLiteral("South")), nullptr);

        // After its device is removed it goes.
        f->Tree()->SelectNode(Node(*f, QStringLiteral("Charlie")));
        // Removing a device first asks for confirmation, which is given with OK.
        ModalScript sure({[](QWidget* w) {
            EXPECT_EQ(ModalScript::Text(w), QStringLiteral("Remove Device?\nAre You Sure?"));
            ModalScript::Press(w, QMessageBox::Ok);
        }});
        f->Actions()->Action(acRemoveDevice)->trigger();
        f->Tree()->SelectNode(GroupNode(*f, QStringLiteral("South")));
        f->Actions()->Action(acRemoveGroup)->trigger();
        EXPECT_EQ(GroupNode(*f, QStringLiteral("South")), nullptr);
    }
    // After a restart the order and the removals are as they were left.
    auto f = Open();
    ASSERT_EQ(f->Tree()->topLevelItemCount(), 2);
    EXPECT_EQ(f->Tree()->topLevelItem(0)->text(0), QStringLiteral("East"));
    EXPECT_EQ(f->Tree()->topLevelItem(1)->text(0), QStringLiteral("North"));
    EXPECT_EQ(f->Registry()->Count(), 2);
}

TEST_F(MainFormFixture, DevicesMoveWithinTheirGroupAndStayMoved)
{
    {
        auto f = Open();
        // After moving up, Bravo is first and still selected, so Move Up turns off.
        f->Tree()->SelectNode(Node(*f, QStringLiteral("Bravo")));
        f->Actions()->Action(acMoveUpDevice)->trigger();
        EXPECT_EQ(Children(GroupNode(*f, QStringLiteral("North"))), (QStringList{QStringLiteral("Bravo"), QStringLiteral("Alpha")}));
        EXPECT_EQ(f->Tree()->Selection().Dev->Config()->Alias(), QStringLiteral("Bravo"));
        EXPECT_FALSE(f->Actions()->Action(acMoveUpDevice)->isEnabled());
    }
    auto f = Open();
    EXPECT_EQ(Children(GroupNode(*f, QStringLiteral("North"))), (QStringList{QStringLiteral("Bravo"), QStringLiteral("Alpha")}));
}

TEST_F(MainFormFixture, DatabaseErrorIsShownAndChangesNothing)
{
    auto f = Open();
    // A trigger that raises a custom exception before any update to GROUPS makes every write of a
    // group row fail with the test's message.
    f->DataModule()->Database().ExecuteImmediate(QStringLiteral("create exception E_QM_TEST 'refused by the test'"));
    f->DataModule()->Database().ExecuteImmediate(QStringLiteral("create trigger T_QM_TEST for GROUPS before update as begin exception E_QM_TEST; end"));
    f->Tree()->SelectNode(GroupNode(*f, QStringLiteral("South")));
    QString shown;
    // The first handler cancels the edit dialog and the second reads the error box that follows.
    ModalScript script({[&](QWidget* w) { ModalScript::Reject(w); },
                        [&](QWidget* w) {
                            shown = ModalScript::Text(w);
                            ModalScript::Press(w, QMessageBox::Ok);
                        }});
    // Edit Group on Cancel still writes the row; the write fails.
    f->Actions()->Action(acEditGroup)->trigger();
    EXPECT_EQ(script.Remaining(), 0);
    EXPECT_TRUE(shown.contains(QStringLiteral("refused by the test"))) << shown.toStdString();

    // The failed move reports its error and leaves everything as it was: the tree still has North
    // first, the stored rows have North first, and South's SubPos in the registry still matches
    // its stored value.
    ModalScript move({[&](QWidget* w) { ModalScript::Press(w, QMessageBox::Ok); }});
    f->Actions()->Action(acMoveUpGroup)->trigger();
    EXPECT_EQ(move.Remaining(), 0);
    EXPECT_EQ(f->Tree()->topLevelItem(0)->text(0), QStringLiteral("North"));
    const auto groups = f->DataModule()->ReadAllGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].Name, QStringLiteral("North"));
    EXPECT_EQ(f->Registry()->Groups(1)->SubPos, groups[1].SubPos);
}

TEST_F(MainFormFixture, WindowPlacementAndTreeSizeSurviveARestart)
{
    {
        auto f = Open();
        // Spinning lets the new geometry and splitter sizes take effect before the window is
        // destroyed and saves them.
        f->setGeometry(40, 50, 900, 640);
        f->Splitter()->setSizes({220, 380});
        qmtest::Spin(50);
    }
    // The settings are read straight from the database, after the window that saved them is gone.
    TDM dm(tmp.ConfigDb());
    TCommonSettings s;
    dm.LoadCommon(s);
    EXPECT_EQ(s.Width(), 900);
    EXPECT_EQ(s.Height(), 640);
    EXPECT_EQ(s.Left(), 40);
    EXPECT_EQ(s.Top(), 50);
    EXPECT_FALSE(s.Maximized());
    EXPECT_EQ(s.MapPlacement(), 1);
    const int treeHeight = s.TreeHeight();
    // The splitter may round its sizes, so a margin of 2 pixels is allowed. The reopened tree must
    // come back at the saved height within the same margin.
    EXPECT_NEAR(treeHeight, 220, 2);
    {
        auto f = Open();
        EXPECT_EQ(f->geometry(), QRect(40, 50, 900, 640));
        EXPECT_NEAR(f->Tree()->height(), treeHeight, 2);
    }
}

TEST_F(MainFormFixture, HelpWithoutItsFileSaysSo)
{
    auto f = Open();
    ModalScript script({[](QWidget* w) {
        EXPECT_EQ(ModalScript::Text(w), QStringLiteral("Unable to Locate Help File!"));
        ModalScript::Press(w, QMessageBox::Ok);
    }});
    f->Actions()->Action(acHelp)->trigger();
    EXPECT_EQ(script.Remaining(), 0);
}

// The language lives in the ini file between runs; a file that cannot be written is told once, by name.
TEST_F(MainFormFixture, UnwritableIniIsReportedOnceNamingTheFile)
{
    auto f = Open();
    const QString ini = f->DataModule()->IniFile();
    // The ini file is replaced by a folder of the same name, so writing it on close must fail.
    QFile::remove(ini);
    ASSERT_TRUE(QDir().mkpath(ini)) << "a folder where the file should be";
    QString shown;
    ModalScript script({[&](QWidget* w) {
        shown = ModalScript::Text(w);
        ModalScript::Press(w, QMessageBox::Ok);
    }});
    // Destroying the window writes the ini file. Shown() of 1 proves the failure is reported once,
    // and the message must name the path with native separators.
    f.reset();
    EXPECT_EQ(script.Remaining(), 0);
    EXPECT_EQ(script.Shown(), 1);
    EXPECT_TRUE(script.Unexpected.isEmpty());
    EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(ini))) << shown.toStdString();
}

// The program's own start-up load: each device gets its stored record, its window factory and
// automaton, and a recurring download counts its interval from the start, not from the stored time.
TEST_F(MainFormFixture, StartUpLoadStartsTheDownloadIntervalsAtTheStart)
{
    {
        auto f = Open();
        TDev* bravo = f->Registry()->Devices(1);
        ASSERT_EQ(bravo->Config()->Alias(), QStringLiteral("Bravo"));
        bravo->Config()->SetAutoDownload(2);
        bravo->Config()->SetDownloadEvery(5);
        // Dates here count in days (kMinute is 1/1440), so 1.0 lies far in the past and would make
        // the download overdue if it were kept.
        bravo->Config()->SetLastDownload(1.0); // long ago
        f->DataModule()->UpdateDevice(bravo);
    }
    const TDateTime before = NowDateTime();
    auto f = Open();
    const TDateTime after = NowDateTime();
    ASSERT_EQ(f->Registry()->Count(), 3);
    // Every device's LastDownload must lie between the two clock readings taken around Open,
    // meaning the stored value was replaced by the start-up time.
    for (int i = 0; i < f->Registry()->Count(); ++i) {
        TDev* d = f->Registry()->Devices(i);
        EXPECT_TRUE(d->FormFactory != nullptr);
        EXPECT_NE(d->Automaton(), nullptr);
        EXPECT_GE(d->Config()->LastDownload(), before);
        EXPECT_LE(d->Config()->LastDownload(), after);
    }
    TDev* bravo = f->Registry()->Devices(1);
    EXPECT_EQ(bravo->Config()->DownloadEvery(), 5);
    constexpr TDateTime kMinute = 1.0 / 1440;
    // With a 5-minute interval counted from start-up, nothing is due 4 minutes after Open. One
    // second past before plus 5 minutes, Bravo alone is due; that second covers the time Open took
    // between reading before and recording the start.
    EXPECT_TRUE(TDownloadSchedule::Due(*f->Registry(), after + 4 * kMinute).empty());
    const auto due = TDownloadSchedule::Due(*f->Registry(), before + 5 * kMinute + 1.0 / 86400);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].Dev, bravo);
}

// The log manager is made while loading and waits hidden; View LOG Manager brings it up.
TEST_F(MainFormFixture, ViewLogManagerShowsTheWindow)
{
    auto f = Open();
    TLogManagerForm* lm = f->LogManager();
    ASSERT_NE(lm, nullptr);
    EXPECT_TRUE(lm->DbUsable());
    EXPECT_FALSE(lm->isVisible());
    f->Actions()->Action(acLogManagerView)->trigger();
    EXPECT_TRUE(lm->isVisible());
    EXPECT_TRUE(lm->isWindow());
    // MaintenanceBusy follows the log manager's busy flag. The flag is cleared again so the window
    // closes in its normal state.
    EXPECT_FALSE(f->MaintenanceBusy());
    lm->SetBusy(true);
    EXPECT_TRUE(f->MaintenanceBusy());
    lm->SetBusy(false);
}
