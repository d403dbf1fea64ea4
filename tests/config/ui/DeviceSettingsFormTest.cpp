// The device window's "Settings" dialog on a simulated Logger receiver: OK changes exactly the
// fields edited (record and receiver sections) and uploads only what changed; Cancel leaves the
// record, the sections and the ini file byte for byte; "Default" resets its own page only; OK
// with a wrong field keeps the dialog open and points the balloon at the field; the timer keeps
// the link alive and closes the dialog after its countdown; "Sync" sets the receiver's clock.
#include "config/SettingsFields.h"
#include "config/ui/DeviceSettingsDialog.h"
#include "config/ui/TColorSwatch.h"
#include "config/ui/TDevicePage.h"
#include "config/ui/TDeviceSettingsForm.h"
#include "config/ui/TDeviceSettingsPart.h"
#include "config/ui/TSchedulerPage.h"
#include "link/PacketIds.h"
#include "map/ui/TBalloon.h"
#include "config/ui/LoggerWindowFixture.h"
#include "monitor/ui/TTuningPanel.h"
#include "support/ModalScript.h"
#include "support/Ui.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <functional>

using namespace devform;
using qmtest::WaitUntil;

namespace {

class SettingsDialog : public LoggerWindowFixture {
protected:
    // Every section's stored and working bytes.
    QList<QByteArray> Sections() const
    {
        // Stored and Working are appended in pairs, so index 2i is the stored copy of section i
        // and 2i+1 its working copy.
        QList<QByteArray> all;
        for (int i = 0; i < part->Store().Count(); ++i)
            all << part->Store().At(i).Stored << part->Store().At(i).Working;
        return all;
    }
    int Uploads() const
    {
        const auto r = Snap().Received;
        // Every upload packet kind that reached the simulator is counted.
        return r.value(SectionUpload1) + r.value(SectionUploadMail) + r.value(SectionUpload3) + r.value(SectionUploadChannel)
            + r.value(SectionUploadSnmp) + r.value(SectionUploadIfm);
    }
    // A dialog set up as the Settings button sets it up, shown but not modal.
    std::unique_ptr<TDeviceSettingsForm> Dialog()
    {
        // The form is built with empty mail defaults. PrepareDeviceSettings must succeed before
        // the dialog shows receiver data, and show() keeps it non-modal so OK does not block the
        // test.
        auto d = std::make_unique<TDeviceSettingsForm>(device, TMailDefaults {}, form);
        EXPECT_TRUE(PrepareDeviceSettings(*form, *d));
        d->show();
        return d;
    }
};

// One edit on every page of the dialog.
void EditEveryPage(TDeviceSettingsForm& d)
{
    d.edPreset[0]->setValue(101.5);
    d.cbLedTheme->setCurrentIndex(2);
    d.cbTrace[0]->setChecked(true); // MPX Neg, off by default
    d.cbSmooth->setChecked(false);
    // The device page is selected before its widgets are edited. The current password is filled
    // in, which the password check on OK needs once that page has been visited.
    d.SelectPageByTag(TDeviceSettingsForm::pgDevice);
    d.Device->edSiteName->setText("HILL TOP 2");
    d.Device->edCurPassword->setText("demo1234");
    d.cbAutoDownload->setChecked(true);
    d.rbEvery->setChecked(true);
    // rbEvery with 15 is what the record stores as SetAutoDownload(2) with SetDownloadEvery(15).
    d.edEvery->setValue(15);
    d.edAudioPort->setValue(9000);
    d.edMPXMax->setValue(90);
}

TEST_F(SettingsDialog, OkWritesTheEditedFieldsOfRecordAndReceiverAndNothingElse)
{
    ASSERT_NO_FATAL_FAILURE(StartLogger());
    TDeviceConfig expected;
    // The expected record is an independent copy made through bytes, so editing it does not touch
    // the device.
    expected.FromBytes(device->Config()->ToBytes());
    const QList<QByteArray> before = Sections();
    bool sawPages = false;

    // ModalScript runs this body when the modal dialog shows, while the button's click is still in
    // progress.
    qmtest::ModalScript script {[&](QWidget* modal) {
        auto* d = qobject_cast<TDeviceSettingsForm*>(modal);
        ASSERT_NE(d, nullptr);
        // A Logger receiver has eight pages; site_name is shown from the simulator's section "1".
        sawPages = d->tvPages->topLevelItemCount() == 8 && d->Device->edSiteName->isEnabled()
            && d->Device->edSiteName->text() == "SIMULATED SITE"; // shown in upper case
        // Pictures of every page at the dialog's smallest size, for looking at its design.
        if (const QByteArray shots = qgetenv("QM_SHOT_DIR"); !shots.isEmpty()) {
            d->resize(d->minimumSize());
            for (int tag = 1; tag <= 8; ++tag) {
                d->SelectPageByTag(tag);
                // The device page has sub-pages in pcDevice, and each one is grabbed; every other
                // page is grabbed once.
                for (int sub = 0; sub < (tag == TDeviceSettingsForm::pgDevice ? d->Device->pcDevice->count() : 1); ++sub) {
                    d->Device->pcDevice->setCurrentIndex(sub);
                    QCoreApplication::processEvents();
                    d->grab().save(QStringLiteral("%1/settings_%2_%3.png").arg(QString::fromLocal8Bit(shots)).arg(tag).arg(sub));
                }
            }
            // The first sub-page is restored so the edits below start from the normal view.
            d->Device->pcDevice->setCurrentIndex(0);
        }
        EditEveryPage(*d);
        d->btnOK->click();
    }};
    form->Panel->btnSettings->click();
    EXPECT_TRUE(script.Unexpected.isEmpty()) << qPrintable(script.Unexpected.join('\n'));
    ASSERT_EQ(script.Shown(), 1);
    EXPECT_TRUE(sawPages);

    // The record: exactly the seven local fields.
    expected.SetPresetFreq(0, 101500);
    expected.SetLedTheme(2);
    expected.SetTraceVisible(trMPXNeg, true);
    expected.SetSmooth(false);
    expected.SetAutoDownload(2);
    expected.SetDownloadEvery(15);
    expected.SetAudioPort(9000);
    expected.SetThrMPXMax(90.0);
    // The whole record is compared as bytes, so any other change to it would fail here.
    EXPECT_EQ(device->Config()->ToBytes(), expected.ToBytes());
    EXPECT_EQ(Requests(2), 1); // saved

    // The receiver: section "1" with the new site name, every other section as it was.
    TRemoteSettings& store = part->Store();
    EXPECT_EQ(SettingsFields::Get(store, "1", "site_name"), QJsonValue("HILL TOP 2"));
    // before[1] is the working copy of the first section, section "1".
    QByteArray general = before[1];
    // The 25-byte site_name field at offset 15 gets the new name padded with zeros.
    general.replace(15, 25, QByteArray("HILL TOP 2").leftJustified(25, '\0'));
    EXPECT_EQ(store.Find("1")->Working, general);
    // The loop starts at 1 to skip section "1"; before[2 * i + 1] is section i's working copy.
    for (int i = 1; i < store.Count(); ++i)
        EXPECT_EQ(store.At(i).Working, before[2 * i + 1]) << qPrintable(store.At(i).Name);
    // Uploading is asynchronous, so the test waits until the simulator holds the new section "1".
    ASSERT_TRUE(WaitUntil([&] { return Snap().Sections.value("1") == general; }, kWaitMs));
    EXPECT_EQ(Snap().Received.value(SectionUpload1), 1);
    // Only section "1" changed, so it is the only upload.
    EXPECT_EQ(Uploads(), 1);
    // Once the receiver has it, nothing waits for upload on the scheduler page.
    EXPECT_TRUE(WaitUntil([&] { return !part->Page()->btnUpload->isEnabled(); }, kWaitMs));
    // The new password fields were left empty, so the record keeps the current one.
    EXPECT_EQ(device->Config()->Password(), "demo1234");
    EXPECT_TRUE(messages.empty()) << qPrintable(messages.empty() ? QString() : messages.front().Text);
}

TEST_F(SettingsDialog, CancelLeavesRecordSectionsAndIniByteForByte)
{
    ASSERT_NO_FATAL_FAILURE(StartLogger());
    // The ini lives under conf in the program directory; its mail server is what Use Defaults is
    // expected to load.
    ASSERT_TRUE(QDir(programDir.path()).mkpath("conf"));
    const QString ini = programDir.filePath("conf/qm7100.ini");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Application]\r\nLang=en\r\n[Mail]\r\nDefaultServer=mail.site.example\r\n");
    }
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The ini's bytes are read before the dialog opens, so Cancel can be shown to leave the file
    // byte for byte.
    const QByteArray iniBefore = f.readAll();
    f.close();
    const QByteArray record = device->Config()->ToBytes();
    const QList<QByteArray> sections = Sections();

    qmtest::ModalScript script {[&](QWidget* modal) {
        auto* d = qobject_cast<TDeviceSettingsForm*>(modal);
        ASSERT_NE(d, nullptr);
        EditEveryPage(*d);
        d->Device->edNewPassword->setText("newpass1");
        d->Device->edConfirmPassword->setText("newpass1");
        // Use Defaults fills the mail fields from the ini without writing to it.
        d->Device->Mail[0].cbUseDefaults->click();
        EXPECT_EQ(d->Device->Mail[0].edServer->text(), "mail.site.example"); // the ini's server
        d->btnCancel->click();
    }};
    form->Panel->btnSettings->click();
    ASSERT_EQ(script.Shown(), 1);
    // Lets any work queued by closing the dialog run before the checks.
    QCoreApplication::processEvents();

    EXPECT_EQ(device->Config()->ToBytes(), record);
    EXPECT_EQ(Sections(), sections);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), iniBefore);
    // No save request and no upload were made.
    EXPECT_EQ(Requests(2), 0);
    EXPECT_EQ(Uploads(), 0);
}

TEST_F(SettingsDialog, DefaultResetsTheActivePageOnly)
{
    // A monitor device gets no receiver attached, so only the local pages are in play.
    StartSim(TSimConfig {});
    MakeDevice(dmMonitor);
    // odd departs from the defaults on every local page, so a reset shows up on exactly the pages
    // it touched.
    TDeviceConfig odd;
    odd.FromBytes(device->Config()->ToBytes());
    odd.SetPresetFreq(0, 100000);
    odd.SetUsePS(false);
    odd.SetLedTheme(3);
    odd.SetTraceVisible(trMPXNeg, true);
    odd.SetSmooth(false);
    odd.SetScanFrom(90000);
    odd.SetAutoDownload(2);
    odd.SetAudioPort(9000);
    odd.SetThrMPXMax(90.0);

    using P = TDeviceSettingsForm;
    // Whether each page's fields are back to the defaults.
    const std::function<bool(const TDeviceConfig&)> pages[] = {
        [](const TDeviceConfig& c) { return c.PresetFreq(0) == 87000 && c.UsePS(); },
        [](const TDeviceConfig& c) { return c.LedTheme() == 0; },
        [](const TDeviceConfig& c) { return !c.TraceVisible(trMPXNeg); },
        [](const TDeviceConfig& c) { return c.Smooth() && c.ScanFrom() == 87000; },
        [](const TDeviceConfig& c) { return c.AutoDownload() == 0 && c.AudioPort() == 8090; },
        [](const TDeviceConfig& c) { return c.ThrMPXMax() == 80.0; },
    };
    struct Case {
        int tag;
        int page; // the entry of `pages` it resets; -1: every local page
    };
    // Scheduler and Audio Streamer are expected to reset every local page, while the other pages
    // reset only their own.
    const Case cases[] = {{P::pgPresets, 0}, {P::pgVisuals, 1}, {P::pgSpectrum, 2}, {P::pgBandAnalyzer, 3},
                          {P::pgScheduler, -1}, {P::pgAudio, -1}, {P::pgThresholds, 5}};
    for (const Case& c : cases) {
        // A fresh dialog for each case keeps one page's reset from carrying into the next.
        TDeviceSettingsForm d(device, TMailDefaults {}, form);
        d.HideDevicePage();
        d.LoadSettings(odd);
        d.SelectPageByTag(c.tag);
        ASSERT_EQ(d.ActiveTag(), c.tag);
        d.btnDefault->click();
        TDeviceConfig out;
        // out starts as odd, so fields the dialog does not store keep their odd values.
        out.FromBytes(odd.ToBytes());
        d.StoreSettings(out);
        for (int p = 0; p < int(std::size(pages)); ++p)
            EXPECT_EQ(pages[p](out), c.page < 0 || c.page == p) << "tag " << c.tag << ", page " << p;
        EXPECT_EQ(out.Alias(), odd.Alias()); // never the identity
    }
}

TEST_F(SettingsDialog, RefusedOkKeepsTheDialogOpenAndPointsAtTheField)
{
    ASSERT_NO_FATAL_FAILURE(StartLogger());
    const QList<QByteArray> sections = Sections();
    struct Case {
        const char* what;
        std::function<void(TDeviceSettingsForm&)> edit;
        std::function<QWidget*(TDeviceSettingsForm&)> field;
        const char* title;
        const char* text;
    };
    const auto dev = [](TDeviceSettingsForm& d) { return d.Device; };
    const Case cases[] = {
        {"MPX min above max", [](TDeviceSettingsForm& d) { d.edMPXMin->setValue(100); }, [](TDeviceSettingsForm& d) { return d.edMPXMin; },
         "Error", "Maximum must be greater than Minimum"},
        {"pilot min above max", [](TDeviceSettingsForm& d) { d.edPilotMin->setValue(9.0); },
         [](TDeviceSettingsForm& d) { return d.edPilotMin; }, "Error", "Maximum must be greater than Minimum"},
        {"hyphen in the site name", [&](TDeviceSettingsForm& d) { dev(d)->edSiteName->setText("HILL-TOP"); },
         [&](TDeviceSettingsForm& d) { return dev(d)->edSiteName; }, "Erroneous Input", "Please enter only alphanumeric characters"},
        {"letters in GSM2", [&](TDeviceSettingsForm& d) { dev(d)->edGsm[1]->setText("0170 12a"); },
         [&](TDeviceSettingsForm& d) { return dev(d)->edGsm[1]; }, "Erroneous Input", "Please enter only digits"},
        {"FTP command port 1023", [&](TDeviceSettingsForm& d) { dev(d)->edFtpCmdPort->setValue(1023); },
         [&](TDeviceSettingsForm& d) { return dev(d)->edFtpCmdPort; }, "Erroneous Port", "Port must be equal to 21 or between 1024 and 5000"},
        {"application and HTTP 2000",
         [&](TDeviceSettingsForm& d) {
             dev(d)->edAppPort->setValue(2000);
             dev(d)->edHttpPort->setValue(2000);
         },
         [&](TDeviceSettingsForm& d) { return dev(d)->edAppPort; }, "Erroneous Port", "Identical Ports are not allowed"},
        {"empty community", [&](TDeviceSettingsForm& d) { dev(d)->edCommunity->clear(); },
         [&](TDeviceSettingsForm& d) { return dev(d)->edCommunity; }, "Erroneous Input", "Please specify Community"},
        {"wrong current password",
         [&](TDeviceSettingsForm& d) {
             d.SelectPageByTag(TDeviceSettingsForm::pgDevice);
             dev(d)->edCurPassword->setText("demo");
         },
         [&](TDeviceSettingsForm& d) { return dev(d)->edCurPassword; }, "Password Mismatch", "Please Specify correct Password"},
        {"three-letter password",
         [&](TDeviceSettingsForm& d) {
             d.SelectPageByTag(TDeviceSettingsForm::pgDevice);
             dev(d)->edCurPassword->setText("demo1234");
             dev(d)->edNewPassword->setText("abc");
             dev(d)->edConfirmPassword->setText("abc");
         },
         [&](TDeviceSettingsForm& d) { return dev(d)->edNewPassword; }, "Password Too Short", "Password must be at least 4 symbols"},
    };
    for (const Case& c : cases) {
        // A fresh dialog for each case, started on the Presets page, so the check below shows the
        // failing field's page being brought to the front.
        auto d = Dialog();
        d->SelectPageByTag(TDeviceSettingsForm::pgPresets);
        c.edit(*d);
        d->btnOK->click();
        EXPECT_TRUE(d->isVisible()) << c.what;
        // The dialog neither closed nor accepted.
        EXPECT_NE(d->result(), QDialog::Accepted) << c.what;
        QWidget* field = c.field(*d);
        EXPECT_TRUE(d->ErrorBalloon->isVisible()) << c.what;
        // The balloon is anchored on the failing field and carries that case's caption and text.
        EXPECT_EQ(d->ErrorBalloon->AnchorControl(), field) << c.what;
        EXPECT_EQ(d->ErrorBalloon->Caption(), c.title) << c.what;
        EXPECT_EQ(d->ErrorText->text(), c.text) << c.what;
        EXPECT_TRUE(field->isVisibleTo(d.get())) << c.what << ": its page is in front";
        // A refused OK writes no section, neither stored nor working.
        EXPECT_EQ(Sections(), sections) << c.what;
    }
    // Passwords left empty and the page not visited: no password rule, and the dialog closes.
    auto d = Dialog();
    d->SelectPageByTag(TDeviceSettingsForm::pgPresets);
    // Only Presets was selected, so the device page counts as not visited.
    EXPECT_FALSE(d->DeviceVisited());
    d->btnOK->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_FALSE(d->ErrorBalloon->isVisible());
}

TEST_F(SettingsDialog, MonitorReceiverHasNoDevicePageAndOnlyTheThresholdRules)
{
    StartSim(TSimConfig {});
    MakeDevice(dmMonitor);
    Attach();
    TDeviceSettingsForm d(device, TMailDefaults {}, form);
    ASSERT_TRUE(PrepareDeviceSettings(*form, d));
    d.show();
    QStringList nodes;
    for (int i = 0; i < d.tvPages->topLevelItemCount(); ++i)
        nodes << d.tvPages->topLevelItem(i)->text(0);
    // A monitor receiver has seven pages and no device page.
    EXPECT_EQ(nodes, QStringList({"Presets", "Common Visuals", "FM Spectrum", "Band Analyzer", "Scheduler", "Audio Streamer", "Thresholds"}));
    d.SelectPageByCaption("thresholds"); // case does not matter
    EXPECT_EQ(d.ActiveTag(), TDeviceSettingsForm::pgThresholds);
    d.edMPXMin->setValue(80);
    d.edMPXMax->setValue(80); // equal limits pass
    d.btnOK->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(SettingsDialog, TimerKeepsTheLinkAliveAndClosesAfterItsCountdownSyncSetsTheClock)
{
    ASSERT_NO_FATAL_FAILURE(StartLogger());
    auto d = Dialog();
    // The device page shows the receiver's clock with a "UTC: " prefix.
    EXPECT_TRUE(d->Device->lbUTC->text().startsWith("UTC: "));

    // "Sync" waits while the receiver keeps its clock from the internet, asks first, and only
    // Yes sends the UTC time.
    EXPECT_FALSE(d->Device->btnSync->isEnabled()); // the simulator has internet clock sync on
    d->Device->cbInternetClock->setChecked(false);
    ASSERT_TRUE(d->Device->btnSync->isEnabled());
    // answer is what the fixture returns to the question box. The first click is declined and
    // sends nothing; the second is accepted.
    answer = fbNo;
    d->Device->btnSync->click();
    answer = fbYes;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    d->Device->btnSync->click();
    ASSERT_TRUE(WaitUntil([&] { return Snap().ClockSetUtc >= 0; }, kWaitMs));
    EXPECT_NEAR(double(Snap().ClockSetUtc), double(now), 5.0);
    // Only the accepted click reached the receiver.
    EXPECT_EQ(Snap().Received.value(SetClock), 1);
    // Both clicks asked, so two messages were recorded; the first is the log erase warning.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].Text, "WARNING! This will ERASE ALL Log Files! Are You Sure");

    int warned = 0;
    // The hook stands in for the closing warning box, so the test can check its caption, text and
    // ten-second countdown.
    TDeviceSettingsForm::SetClosingWarning([&](QWidget*, const QString& title, const QString& text, int seconds) {
        ++warned;
        EXPECT_EQ(title, "Warning");
        EXPECT_EQ(text, "Imperative closure! Changes will be discarded!");
        EXPECT_EQ(seconds, 10);
    });
    const int keepAlives = Snap().Received.value(KeepAlive);
    // An unsaved edit, which closing by the timer must throw away.
    d->edAudioPort->setValue(9999);
    const QByteArray record = device->Config()->ToBytes();
    // A 20 ms tick makes the countdown run out within the wait.
    d->SetTickInterval(20);
    ASSERT_TRUE(WaitUntil([&] { return !d->isVisible(); }, kWaitMs));
    // The hook is cleared so later tests get the normal warning box.
    TDeviceSettingsForm::SetClosingWarning({});
    EXPECT_EQ(warned, 1);
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(d->Countdown(), 0);
    // The record bytes are unchanged, so the audio port edit was discarded.
    EXPECT_EQ(device->Config()->ToBytes(), record);
    // At least sixty more keep-alive packets must reach the simulator, counted from before the
    // fast ticks began.
    ASSERT_TRUE(WaitUntil([&] { return Snap().Received.value(KeepAlive) >= keepAlives + 60; }, kWaitMs));
}

} // namespace
