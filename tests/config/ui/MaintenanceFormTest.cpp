// The device window's Maintenance page against the simulator: a good receiver's readings and
// notification test, a failing mail path with its result code, the WAN change, and format and
// reset with the wrong word, a slow format, a format that drops the link and a reset.
#include "config/MaintenanceTexts.h"
#include "config/ui/TMaintenanceForm.h"
#include "map/ui/TBalloon.h"
#include "monitor/ui/DeviceFormFixture.h"
#include "registry/ui/TEditIPForm.h"
#include "registry/ui/TIPEdit.h"
#include "support/ModalScript.h"
#include "support/Ui.h"
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace devform;
using qmtest::ModalScript;
using qmtest::WaitUntil;

namespace {

// Fixture for the Maintenance page: Open brings up a live session on a configured simulator,
// Password and Wan are scripted answers for the page's dialogs, and Shows and Said check what the
// page and the message list end up holding.
class MaintenancePage : public DeviceFormFixture {
protected:
    TMaintenanceForm* Page() const { return form->Maintenance; }
    // Polls until the label's text equals text exactly, or until ms pass; it returns false on
    // timeout rather than failing, so each caller decides between ASSERT and EXPECT.
    bool Shows(QLabel* label, const QString& text, int ms = kWaitMs) const
    {
        return WaitUntil([&] { return label->text() == text; }, ms);
    }
    // Opens a live session on the page.
    void Open(const TSimConfig& c)
    {
        // The simulator is started with the test's config before the device is made and connected.
        StartSim(c);
        MakeDevice();
        ShowAndConnect();
        ASSERT_TRUE(WaitLive());
        form->pcMain->setCurrentWidget(form->tabMaintenance);
        // Waiting for the MAC and the device date means every test starts after the page has
        // received its first readings; the MAC text is the same for every config these tests use.
        ASSERT_TRUE(Shows(Page()->lbMAC, "MAC: 00-1b-2c-00-00-01"));
        ASSERT_TRUE(WaitUntil([&] { return !Page()->lbDeviceDate->text().isEmpty(); }, kWaitMs));
    }
    // Answers the password prompt with word.
    static ModalScript::Step Password(const QString& word)
    {
        // The returned step checks that the modal is the password prompt, with its title, label
        // and masked echo, then types word and accepts; a failed ASSERT_NE only leaves this
        // lambda, and the later EXPECTs in the test report the rest.
        return [word](QWidget* w) {
            auto* input = qobject_cast<QInputDialog*>(w);
            ASSERT_NE(input, nullptr);
            EXPECT_EQ(input->windowTitle(), "Authentication");
            EXPECT_EQ(input->labelText(), "Enter Password:");
            EXPECT_EQ(input->textEchoMode(), QLineEdit::Password);
            input->setTextValue(word);
            input->accept();
        };
    }
    static ModalScript::Step Wan(const QString& address)
    {
        // Fills the WAN dialog's address field with address and accepts, leaving the page to check
        // the address.
        return [address](QWidget* w) {
            auto* d = qobject_cast<TEditIPForm*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), "WAN IP");
            d->edIP->SetText(address);
            d->accept();
        };
    }
    // Looks through every message shown so far in the test, not only the last, for one whose text
    // matches exactly.
    bool Said(const QString& text) const
    {
        return std::any_of(messages.begin(), messages.end(), [&](const TShownMessage& m) { return m.Text == text; });
    }
};

TEST_F(MaintenancePage, GoodReceiverShowsEveryReadingAndPassesTheTest)
{
    TSimConfig c;
    c.StatusIntervalMs = 300;
    c.FtpPort = 2121;
    Open(c);
    TMaintenanceForm* p = Page();
    EXPECT_EQ(p->lbFirmware->text(), "4.07.1.0412 - 1.03.0.0107");
    EXPECT_EQ(p->lbIP->text(), "IP: 192.168.1.100");
    EXPECT_EQ(p->lbMask->text(), "Mask: 255.255.255.0");
    EXPECT_EQ(p->lbGateway->text(), "Gateway: 192.168.1.1");
    EXPECT_EQ(p->lbDNS->text(), "DNS: 192.168.1.1");
    EXPECT_EQ(p->lbDHCP->text(), "DHCP: Disabled");
    EXPECT_EQ(p->lbWAN->text(), "WAN:");
    EXPECT_TRUE(p->btnChange->isVisible() && p->btnChange->isEnabled());
    EXPECT_TRUE(Shows(p->lbStorageStatus, "Status : Good"));
    EXPECT_EQ(p->lbStorageError->text(), "Error Status : No Errors");
    EXPECT_EQ(p->lbSpaceTotal->text(), "Space Total: 1024.00 MB");
    // The free space may read slightly under 900 MB, so a text starting with 899.9 passes as well
    // as exactly 900.00 MB.
    EXPECT_TRUE(p->lbSpaceFree->text().startsWith("Space Free: 899.9") || p->lbSpaceFree->text() == "Space Free: 900.00 MB")
        << p->lbSpaceFree->text().toStdString();
    EXPECT_EQ(p->lbStorageFull->text(), "Full : No");
    EXPECT_EQ(p->lbGsmStatus->text(), "Status: Active");
    EXPECT_TRUE(p->pbSignal->isVisible());
    EXPECT_EQ(p->pbSignal->value(), 21);
    EXPECT_EQ(p->lbBer->text(), "BER: 0");
    EXPECT_EQ(p->lbOperator->text(), "GSM Operator: SIMTEL");
    EXPECT_EQ(p->lbBatteryStatus->text(), "Status : Charge");
    EXPECT_EQ(p->lbVoltage->text(), "Voltage: 12.60 V");
    EXPECT_TRUE(p->lbTemperature->text().endsWith(QString::fromUtf8("\u00B0C")));
    EXPECT_EQ(p->lbFtpSession->text(), "Inactive");
    EXPECT_TRUE(p->lbFanSpeed->text().startsWith("Speed: ") && p->lbFanSpeed->text().endsWith(" rpm"));
    EXPECT_EQ(p->lbFanStatus->text(), "Status: OK");
    EXPECT_TRUE(Shows(p->lbRelativeTimer, p->lbRelativeTimer->text())); // filled by the measurements
    EXPECT_TRUE(p->lbRelativeTimer->text().startsWith("Relative Timer: "));
    EXPECT_TRUE(p->lbRunningSince->text().startsWith("Runing Since: 0:00:00:00:"));
    EXPECT_TRUE(p->lbLocalTime->text().startsWith("Local Time: "));

    ASSERT_TRUE(p->gbTest->isEnabled());
    p->btnRequestTest->click();
    // Right after the click the status line is reset to its bare caption; it only reads Requested
    // once the receiver answers.
    EXPECT_EQ(p->lbTestStatus->text(), "Status:");
    EXPECT_TRUE(Shows(p->lbTestStatus, "Test Status: Requested"));
    EXPECT_EQ(p->lbBufferCapacity->text(), "Buffer Capacity: 8");
    ASSERT_TRUE(Shows(p->lbPrimaryEmail, "Primary Email: OK"));
    EXPECT_EQ(p->lbSecondaryEmail->text(), "Secondary Email: OK");
    EXPECT_EQ(p->lbGSM1->text(), "GSM1: OK");
    EXPECT_EQ(p->lbGSM3->text(), "GSM3: OK");
    EXPECT_EQ(p->lbSnmpTrap->text(), "SNMP Trap: OK");
    // With every path passing, neither error icon is shown.
    EXPECT_FALSE(p->imgPrimaryError->isVisible() || p->imgSecondaryError->isVisible());
    EXPECT_TRUE(messages.empty());
}

TEST_F(MaintenancePage, FailedMailPathShowsItsCodeInTheBalloon)
{
    TSimConfig c;
    QString error;
    // The test_fail setting lists the paths to fail, each optionally followed by a result code
    // after a colon: here the primary mail fails with 535 and GSM2 fails without a code.
    ASSERT_TRUE(c.Apply("test_fail", "primary:535,gsm2", &error));
    Open(c);
    TMaintenanceForm* p = Page();
    p->btnRequestTest->click();
    ASSERT_TRUE(Shows(p->lbPrimaryEmail, "Primary Email: Fail"));
    EXPECT_EQ(p->lbSecondaryEmail->text(), "Secondary Email: OK");
    EXPECT_EQ(p->lbGSM2->text(), "GSM2: Fail");
    EXPECT_TRUE(p->imgPrimaryError->isVisible());
    EXPECT_FALSE(p->imgSecondaryError->isVisible());
    // Clicking the error icon opens a balloon anchored to that icon, captioned Error and holding
    // the text for the path's result code.
    p->imgPrimaryError->click();
    ASSERT_TRUE(WaitUntil([&] { return p->ErrorBalloon->isVisible(); }, kWaitMs));
    EXPECT_EQ(p->ErrorText->text(), ResponseCodeText(535));
    EXPECT_EQ(p->ErrorBalloon->Caption(), "Error");
    EXPECT_EQ(p->ErrorBalloon->AnchorControl(), p->imgPrimaryError);
    // A second test clears the icon until its own results come.
    p->btnRequestTest->click();
    // Both the icon and the result text are cleared as soon as the test is requested, before any
    // reply.
    EXPECT_FALSE(p->imgPrimaryError->isVisible());
    EXPECT_EQ(p->lbPrimaryEmail->text(), "Primary Email:");
}

TEST_F(MaintenancePage, WanChangeRefusesNonUnicastThenTheReceiverTakesIt)
{
    Open(TSimConfig());
    TMaintenanceForm* p = Page();
    // One click uses up both steps: the multicast address is refused with a message and the dialog
    // comes back, then the unicast address is accepted.
    ModalScript script({Wan("224.0.0.1"), Wan("81.2.3.4")});
    p->btnChange->click();
    EXPECT_EQ(script.Remaining(), 0);
    EXPECT_TRUE(Said("The WAN address must be a unicast IPv4 address."));
    ASSERT_TRUE(WaitUntil([&] { return Snap().Wan == 0x51020304u; }, kWaitMs));
    // Exactly one SetWanAddress arrives, so the refused address never reached the receiver.
    EXPECT_EQ(Snap().Received.value(SetWanAddress), 1);
    EXPECT_TRUE(Shows(p->lbWanAddress, "81.2.3.4"));
    // Cancelling sends nothing.
    ModalScript cancel({[](QWidget* w) { ModalScript::Reject(w); }});
    p->btnChange->click();
    EXPECT_EQ(Snap().Received.value(SetWanAddress), 1);
}

TEST_F(MaintenancePage, FormatNeedsTheWordAndFollowsASlowFormat)
{
    TSimConfig c;
    // A two-second format with a 200 ms status interval leaves time to see the storage card's
    // state while the format runs.
    c.StatusIntervalMs = 200;
    c.FormatSeconds = 2;
    c.StorageFreeMB = 100;
    Open(c);
    TMaintenanceForm* p = Page();
    {
        // A wrong word is answered with Wrong Password!!! and no format starts.
        ModalScript script({Password("ZB%YUL")});
        p->btnFormat->click();
        EXPECT_EQ(script.Remaining(), 0);
    }
    EXPECT_TRUE(Said("Wrong Password!!!"));
    {
        // Cancelling the prompt is also reported as a wrong password, as the count of two below
        // shows.
        ModalScript script({[](QWidget* w) { ModalScript::Reject(w); }});
        p->btnFormat->click();
    }
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [](const TShownMessage& m) { return m.Text == "Wrong Password!!!"; }), 2);
    EXPECT_EQ(Snap().Received.value(FormatStorage), 0);

    ModalScript script({Password("zb%yul")});
    p->btnFormat->click();
    EXPECT_TRUE(Said("Done."));
    // While the format runs, the storage reads as not mounted and the job line shows progress;
    // afterwards the job line reports the format and the status is Good again.
    EXPECT_TRUE(Shows(p->lbStorageStatus, "Mounted : Fail"));
    EXPECT_EQ(p->lbJob->text(), "Formatting the storage card...");
    EXPECT_TRUE(Shows(p->lbJob, "Storage card formatted."));
    EXPECT_EQ(p->lbStorageStatus->text(), "Status : Good");
    EXPECT_EQ(Snap().Formats, 1);
}

TEST_F(MaintenancePage, LinkDroppingDuringAFormatOrResetEndsWithAMessage)
{
    TSimConfig c;
    // FormatDrop makes the simulator close the link during the format, and a 60-second format
    // keeps it running well past the test's waits; the one-second reset is used later in the test.
    c.FormatSeconds = 60;
    c.FormatDrop = true;
    c.ResetSeconds = 1;
    Open(c);
    TMaintenanceForm* p = Page();
    {
        ModalScript script({Password("zb%yul")});
        p->btnFormat->click();
    }
    ASSERT_TRUE(Shows(p->lbJob, "The link dropped during the storage format. Connect again to check the storage card."));
    EXPECT_TRUE(Said(p->lbJob->text()));
    // After the drop the device is disconnected and the session is back to no authentication.
    ASSERT_TRUE(WaitUntil([&] { return !device->IsConnected() && form->Session().AuthState() == asNone; }, kWaitMs));

    // Connect again: the new session clears the line; then a reset drops the link by design.
    ASSERT_TRUE(WaitUntil([&] { return Snap().DataListening && !Snap().Connected; }, kWaitMs));
    // Reconnecting only once the simulator listens again and is no longer connected avoids racing
    // its teardown.
    device->Connect();
    ASSERT_TRUE(WaitLive());
    ASSERT_TRUE(WaitUntil([&] { return p->lbJob->text().isEmpty(); }, kWaitMs));
    const size_t before = messages.size();
    ModalScript script({Password("q!rov")});
    p->btnReset->click();
    ASSERT_TRUE(Shows(p->lbJob, "The device is resetting and has closed the link. Connect again in a few moments."));
    EXPECT_EQ(Snap().Resets, 1);
    // Exactly one new message, Done., appears: the link closing after the reset shows on the job
    // line and raises no further message.
    ASSERT_EQ(messages.size(), before + 1); // "Done." only
    EXPECT_EQ(messages.back().Text, "Done.");
}

} // namespace
