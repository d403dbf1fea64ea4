/*
 * Drives the main window's device commands end to end: an action is triggered, each modal window
 * is answered by a ModalScript step, and the tests check the tree, the stored device count and the
 * progress window. Probes go to simulated receivers that TSimFleet serves on local ports, and to
 * ports where nothing listens or a server never answers, so every probe outcome happens for real.
 * The fixture's database starts with three devices, among them Alpha and Charlie, and with groups
 * that include North and South.
 */
#include "MainFormFixture.h"
#include "app/ui/TMainActions.h"
#include "app/ui/TProgressForm.h"
#include "registry/TDev.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceGroup.h"
#include "registry/ui/TEditDeviceForm.h"
#include "map/ui/TBalloon.h"
#include "registry/ui/TIPEdit.h"
#include "sim/TSimFleet.h"
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>

using qmtest::ModalScript;

namespace {
// Probes run against real status ports: simulated receivers, and plain sockets for the
// addresses nobody answers.
class DeviceCommandsTest : public MainFormFixture {
protected:
    // Three simulated receivers: index 0 with serial SIMOK001 in the default mode, index 1 in mode
    // 3, which a probe finds busy, and index 2 in mode 1, which is free. The fleet is started
    // before the window opens.
    void SetUp() override
    {
        MainFormFixture::SetUp();
        TSimConfig ok, busy, logger;
        ok.Serial = "SIMOK001";
        busy.Serial = "SIMBUSY1";
        busy.Mode = 3; // GSM Mode: busy
        logger.Serial = "SIMLOG01";
        logger.Mode = 1;
        // The fleet's log messages are dropped.
        fleet = std::make_unique<TSimFleet>(QList<TSimConfig>{ok, busy, logger}, [](const QString&) {});
        QString why;
        ASSERT_TRUE(fleet->Start(&why)) << why.toStdString();
        form = Open();
        // Counts showings only, not hidings, so a test can tell whether a probe ran.
        QObject::connect(form->Progress(), &TProgressForm::VisibilityChanged, form.get(), [this](bool shown) { progressShows += shown ? 1 : 0; });
    }
    void TearDown() override
    {
        form.reset();
        fleet.reset();
    }

    // Fills the dialog as an operator would for a new receiver of the North group.
    static void Fill(TEditDeviceForm* d, const QString& alias, const QString& serial, int dataPort, int statusPort)
    {
        d->cbGroups->setCurrentIndex(d->cbGroups->findText(QStringLiteral("North")));
        d->edName->setText(alias);
        d->edSerial->setText(serial);
        d->edIP->SetText(QStringLiteral("127.0.0.1"));
        d->edDataPort->setValue(dataPort);
        d->edStatusPort->setValue(statusPort);
        d->edFTPUser->setText(QStringLiteral("qm"));
        d->edFTPPassword->setText(QStringLiteral("ftp1"));
        d->edPassword->setText(QStringLiteral("pass"));
    }
    // Casts the modal window to the device dialog, recording a failure and returning null if
    // another window came up.
    static TEditDeviceForm* Dialog(QWidget* w)
    {
        auto* d = qobject_cast<TEditDeviceForm*>(w);
        EXPECT_NE(d, nullptr);
        return d;
    }
    int StoredDevices() { return form->DataModule()->DeviceCount(); }

    std::unique_ptr<TSimFleet> fleet;
    std::unique_ptr<TMainForm> form;
    int progressShows = 0;
};
} // namespace

TEST_F(DeviceCommandsTest, NewDeviceAcceptedByTheReceiver)
{
    // Ports of the default-mode receiver, so the probe accepts.
    const int data = fleet->DataPort(0), status = fleet->StatusPort(0);
    form->Tree()->SelectNode(GroupNode(*form, QStringLiteral("North")));
    ModalScript script({[&](QWidget* w) {
        TEditDeviceForm* d = Dialog(w);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("New Device"));
        EXPECT_EQ(d->cbGroups->currentText(), QStringLiteral("North")); // the selected group
        // The serial is typed in lower case, and the stored serial below is in upper case.
        Fill(d, QStringLiteral("Sim OK"), QStringLiteral("simok001"), data, status);
        d->accept();
    }});
    // trigger returns only after the whole command, every modal window included, has run.
    form->Actions()->Action(acNewDevice)->trigger();
    EXPECT_EQ(script.Remaining(), 0);
    EXPECT_TRUE(script.Unexpected.isEmpty()) << script.Unexpected.join(QLatin1Char('|')).toStdString();
    // One probe means one showing of the progress window, whose memo keeps the wait message
    // afterwards.
    EXPECT_EQ(progressShows, 1);
    EXPECT_TRUE(form->Progress()->infoMemo->toPlainText().contains(QStringLiteral("Wait Status Response")));
    ASSERT_NE(Node(*form, QStringLiteral("Sim OK")), nullptr);
    // The new device is the last child of North.
    EXPECT_EQ(Children(GroupNode(*form, QStringLiteral("North"))).last(), QStringLiteral("Sim OK"));
    // The three fixture devices plus the new one.
    EXPECT_EQ(StoredDevices(), 4);
    TDev* dev = TDeviceTree::DeviceOf(Node(*form, QStringLiteral("Sim OK")));
    EXPECT_EQ(dev->Config()->Serial(), QStringLiteral("SIMOK001"));
    EXPECT_EQ(dev->Config()->StatusPort(), status);
}

TEST_F(DeviceCommandsTest, WrongSerialKeepsTheDialogWithItsEntries)
{
    const int data = fleet->DataPort(0), status = fleet->StatusPort(0);
    // Steps in order: fill in a serial the receiver does not have, acknowledge the mismatch
    // message, then find the dialog shown again with every entry kept, and cancel it.
    ModalScript script({
        [&](QWidget* w) {
            Fill(Dialog(w), QStringLiteral("Sim wrong"), QStringLiteral("WRONG001"), data, status);
            Dialog(w)->accept();
        },
        [](QWidget* w) {
            EXPECT_EQ(ModalScript::Text(w), QStringLiteral("Serial Mismatch"));
            ModalScript::Press(w, QMessageBox::Ok);
        },
        [&](QWidget* w) {
            TEditDeviceForm* d = Dialog(w);
            EXPECT_EQ(d->edName->text(), QStringLiteral("Sim wrong"));
            EXPECT_EQ(d->edSerial->text(), QStringLiteral("WRONG001"));
            EXPECT_EQ(d->edPassword->text(), QStringLiteral("pass"));
            EXPECT_EQ(d->edStatusPort->value(), status);
            d->reject();
        },
    });
    form->Actions()->Action(acNewDevice)->trigger();
    EXPECT_EQ(script.Remaining(), 0);
    // Cancelling after the mismatch stores nothing.
    EXPECT_EQ(StoredDevices(), 3);
    EXPECT_EQ(Node(*form, QStringLiteral("Sim wrong")), nullptr);
}

TEST_F(DeviceCommandsTest, WrongDataPortIsFixedOnRequest)
{
    const int data = fleet->DataPort(2), status = fleet->StatusPort(2);
    // Any port but the receiver's real data port: 2000, unless that is the real one.
    const int typed = data == 2000 ? 2001 : 2000;
    ModalScript script({
        [&](QWidget* w) {
            Fill(Dialog(w), QStringLiteral("Sim logger"), QStringLiteral("SIMLOG01"), typed, status);
            Dialog(w)->accept();
        },
        [](QWidget* w) {
            // Yes takes over the port the receiver reported, and the dialog comes back showing it,
            // ready for another accept.
            EXPECT_EQ(ModalScript::Text(w), QStringLiteral("Data Port Mismatch!\nFix It?"));
            ModalScript::Press(w, QMessageBox::Yes);
        },
        [&](QWidget* w) {
            EXPECT_EQ(Dialog(w)->edDataPort->value(), data);
            Dialog(w)->accept();
        },
    });
    form->Actions()->Action(acNewDevice)->trigger();
    EXPECT_EQ(script.Remaining(), 0);
    ASSERT_NE(Node(*form, QStringLiteral("Sim logger")), nullptr);
    EXPECT_EQ(TDeviceTree::DeviceOf(Node(*form, QStringLiteral("Sim logger")))->Config()->DataPort(), data);
}

TEST_F(DeviceCommandsTest, UnreachableReceiverIsAddedOnlyWhenAskedTo)
{
    // ClosedPort gives a port where nothing listens, so the probe finds it inaccessible.
    const int status = ClosedPort();
    auto fill = [&](QWidget* w) {
        Fill(Dialog(w), QStringLiteral("Far away"), QStringLiteral("FAR00001"), 1050, status);
        Dialog(w)->accept();
    };
    ModalScript script({
        fill,
        [](QWidget* w) {
            // No is the default and returns to the dialog with its entries; the next accept probes
            // and asks again, and Yes then adds the device.
            EXPECT_EQ(ModalScript::Text(w), QStringLiteral("IP/Status Port Inaccessible!\nAdd Device Anyway?"));
            auto* box = qobject_cast<QMessageBox*>(w);
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            ModalScript::Press(w, QMessageBox::No);
        },
        [](QWidget* w) { Dialog(w)->accept(); }, // shown again with its entries
        [](QWidget* w) { ModalScript::Press(w, QMessageBox::Yes); },
    });
    form->Actions()->Action(acNewDevice)->trigger();
    EXPECT_EQ(script.Remaining(), 0);
    EXPECT_NE(Node(*form, QStringLiteral("Far away")), nullptr);
    EXPECT_EQ(StoredDevices(), 4);
}

TEST_F(DeviceCommandsTest, CancelDuringTheProbeEndsTheCommand)
{
    // A listener that accepts but never replies keeps the probe waiting, and the 60000 limit set
    // below leaves only the cancel to end it.
    QTcpServer silent; // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    form->Commands()->ScanTimeLimitMs = 60000;
    // Every 100 ms, clicks Cancel once the progress window and its Cancel button are visible.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (form->Progress()->isVisible() && form->Progress()->btnCancel->isVisible())
            form->Progress()->btnCancel->click();
    });
    cancel.start(100);
    ModalScript script({[&](QWidget* w) {
        Fill(Dialog(w), QStringLiteral("Silent"), QStringLiteral("SIL00001"), 1050, silent.serverPort());
        Dialog(w)->accept();
    }});
    form->Actions()->Action(acNewDevice)->trigger();
    EXPECT_EQ(script.Remaining(), 0);
    EXPECT_TRUE(script.Unexpected.isEmpty());
    // Cancelling ends the command with nothing stored, the progress window hidden and the main
    // window enabled again.
    EXPECT_EQ(StoredDevices(), 3);
    EXPECT_FALSE(form->Progress()->isVisible());
    EXPECT_TRUE(form->isEnabled()); // the windows the progress window disabled are back
}

TEST_F(DeviceCommandsTest, EditingOnlyTheAliasDoesNotProbeAndNeedsThePasswordAgain)
{
    // Alpha is edited, and only its alias is changed.
    form->Tree()->SelectNode(Node(*form, QStringLiteral("Alpha")));
    ModalScript script({[](QWidget* w) {
        TEditDeviceForm* d = Dialog(w);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Edit Device"));
        // The serial cannot be edited and both password fields start empty, so a password has to
        // be typed again.
        EXPECT_FALSE(d->edSerial->isEnabled());
        EXPECT_EQ(d->edSerial->text(), QStringLiteral("ALPHA001"));
        EXPECT_TRUE(d->edPassword->text().isEmpty());
        EXPECT_TRUE(d->edFTPPassword->text().isEmpty());
        d->edName->setText(QStringLiteral("Alpha two"));
        d->accept(); // refused: the password is empty
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->ErrorBalloon()->isVisible());
        EXPECT_EQ(d->ErrorLabel()->text(), QStringLiteral("Password is too Short"));
        d->edPassword->setText(QStringLiteral("newpass"));
        d->accept();
    }});
    form->Actions()->Action(acEditDevice)->trigger();
    EXPECT_EQ(script.Remaining(), 0);
    // No probe ran, since the address and ports are unchanged.
    EXPECT_EQ(progressShows, 0);
    QTreeWidgetItem* node = Node(*form, QStringLiteral("Alpha two"));
    ASSERT_NE(node, nullptr);
    TDev* dev = TDeviceTree::DeviceOf(node);
    EXPECT_EQ(dev->Config()->Password(), QStringLiteral("newpass"));
    EXPECT_EQ(dev->Config()->FTPPassword(), QStringLiteral("ftp1")); // empty field keeps it
}

TEST_F(DeviceCommandsTest, EditingTheAddressProbesAndMovingGroupGoesToTheEnd)
{
    form->Tree()->SelectNode(Node(*form, QStringLiteral("Alpha")));
    // Moving the status port to a closed port makes the edit probe, and the probe finds it
    // inaccessible.
    const int status = ClosedPort();
    ModalScript script({
        [&](QWidget* w) {
            TEditDeviceForm* d = Dialog(w);
            d->cbGroups->setCurrentIndex(d->cbGroups->findText(QStringLiteral("South")));
            d->edStatusPort->setValue(status);
            d->edPassword->setText(QStringLiteral("pass"));
            d->accept();
        },
        [](QWidget* w) {
            // The edit has its own wording of the inaccessible question, and Yes saves anyway.
            EXPECT_EQ(ModalScript::Text(w), QStringLiteral("IP/Status Port Inaccessible!\nEdit Device Anyway?"));
            ModalScript::Press(w, QMessageBox::Yes);
        },
    });
    form->Actions()->Action(acEditDevice)->trigger();
    EXPECT_EQ(script.Remaining(), 0);
    EXPECT_EQ(progressShows, 1);
    // Alpha, moved into South, goes after Charlie, and that order survives closing the window and
    // opening it again from the database.
    EXPECT_EQ(Children(GroupNode(*form, QStringLiteral("South"))), (QStringList{QStringLiteral("Charlie"), QStringLiteral("Alpha")}));
    form.reset();
    form = Open();
    EXPECT_EQ(Children(GroupNode(*form, QStringLiteral("South"))), (QStringList{QStringLiteral("Charlie"), QStringLiteral("Alpha")}));
}

TEST_F(DeviceCommandsTest, ConnectGroupPicksTheFirstFreeReceiverWithItsSerial)
{
    // A group whose receivers are: busy, answering with another serial, free.
    TDeviceGroup* sims = nullptr;
    std::vector<TDev*> devs;
    {
        // A TRegistryCommands over the window's own data module and registry adds the group and
        // devices as if they had been entered before; it lives only for this block.
        TRegistryCommands store(*form->DataModule(), *form->Registry());
        sims = store.NewGroup(QStringLiteral("Sims"));
        auto entry = [&](const char* alias, const char* serial, int i) {
            return Entry(alias, serial, 0x7F000001, fleet->DataPort(i), fleet->StatusPort(i));
        };
        devs.push_back(store.AddDevice(entry("Busy", "SIMBUSY1", 1), sims, QString(), 0, 0));
        // Mixed up probes receiver 0, which answers with SIMOK001, so its serial does not match.
        devs.push_back(store.AddDevice(entry("Mixed up", "OTHER001", 0), sims, QString(), 0, 0));
        devs.push_back(store.AddDevice(entry("Free", "SIMLOG01", 2), sims, QString(), 0, 0));
    }
    std::vector<TdAction> actions(devs.size(), daUnknown);
    // Every entry starts at daUnknown, and each listener records only daConnect for its device, so
    // the checks below show which device the command connected.
    for (size_t i = 0; i < devs.size(); ++i)
        devs[i]->ActionListeners().Toggle("test", this, [&actions, i](TDev*, TdAction a) {
            if (a == daConnect)
                actions[i] = a;
        });
    form->Tree()->SelectNode(GroupNode(*form, QStringLiteral("Sims")));
    // With no steps, the command is expected to open no modal window.
    ModalScript script;
    form->Actions()->Action(acGroupConnect)->trigger();
    EXPECT_TRUE(script.Unexpected.isEmpty()) << script.Unexpected.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(actions[0], daUnknown);
    EXPECT_EQ(actions[1], daUnknown);
    EXPECT_EQ(actions[2], daConnect);
    const QString memo = form->Progress()->infoMemo->toPlainText();
    // The memo keeps one reason per rejected receiver, with the mode's name for the busy one.
    EXPECT_TRUE(memo.contains(QStringLiteral("Busy - Busy! [GSM Mode]"))) << memo.toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("Mixed up - Serial Mismatch!"))) << memo.toStdString();

    // Without the free one nothing is available.
    form->Registry()->Remove(devs[2]);
    // The reasons stay in sight while the message is read; the progress window goes after it.
    ModalScript none({[&](QWidget* w) {
        EXPECT_EQ(ModalScript::Text(w), QStringLiteral("No Available Devices!\nUnable to Connect!"));
        EXPECT_TRUE(form->Progress()->isVisible());
        EXPECT_TRUE(form->Progress()->infoMemo->toPlainText().contains(QStringLiteral("Busy - Busy! [GSM Mode]")));
        ModalScript::Press(w, QMessageBox::Ok);
    }});
    form->Tree()->SelectNode(GroupNode(*form, QStringLiteral("Sims")));
    form->Actions()->Action(acGroupConnect)->trigger();
    // The one message step was used, and the progress window is gone once OK is pressed.
    EXPECT_EQ(none.Remaining(), 0);
    EXPECT_FALSE(form->Progress()->isVisible());
}

TEST_F(DeviceCommandsTest, ConnectGroupOnAnEmptyGroupSaysSo)
{
    {
        TRegistryCommands store(*form->DataModule(), *form->Registry());
        // A group with no devices.
        store.NewGroup(QStringLiteral("Empty"));
    }
    form->Tree()->SelectNode(GroupNode(*form, QStringLiteral("Empty")));
    ModalScript script({[](QWidget* w) {
        EXPECT_EQ(ModalScript::Text(w), QStringLiteral("Group is Empty!"));
        ModalScript::Press(w, QMessageBox::Ok);
    }});
    form->Actions()->Action(acGroupConnect)->trigger();
    EXPECT_EQ(script.Remaining(), 0);
    // The empty group is reported before any probe, so the progress window is never shown.
    EXPECT_EQ(progressShows, 0);
}
