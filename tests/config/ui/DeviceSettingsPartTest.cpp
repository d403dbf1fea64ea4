// The device window with its settings part on simulated receivers: the settings come after the
// login and switch an RBDS receiver's window to percent, call letters and RBDS programme types;
// the scheduler page fills, an edit is committed and a fresh retrieval shows it; the keep-alive
// goes out while edits wait and after five minutes the upload is offered (Cancel drops, OK
// uploads); the RF meters take the receiver's IF mute threshold.
#include "config/SettingsFields.h"
#include "config/ui/SchedulerIcons.h"
#include "config/ui/TDeviceSettingsPart.h"
#include "config/ui/TSchedulerPage.h"
#include "link/PacketBytes.h"
#include "map/ui/TBalloon.h"
#include "monitor/RdsCallLetters.h"
#include "monitor/RdsNames.h"
#include "config/ui/LoggerWindowFixture.h"
#include "monitor/ui/TCustomTable.h"
#include "monitor/ui/TImageList.h"
#include "monitor/ui/TLedMatrix.h"
#include "monitor/ui/TMetersPage.h"
#include "monitor/ui/TRdsPage.h"
#include "monitor/ui/TTuningPanel.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

using namespace devform;
using qmtest::WaitUntil;

namespace {

using DeviceSettings = LoggerWindowFixture;

// Whether the picture holds the icon, drawn on the cell's fill, anywhere in the given area.
bool ShowsIcon(const QImage& picture, const QRect& area, const QPixmap& icon)
{
    const QImage got = picture.convertToFormat(QImage::Format_RGB32);
    QImage want(icon.size(), QImage::Format_RGB32);
    want.fill(got.pixel(area.left() + area.width() / 2, area.top() + 1));
    QPainter(&want).drawPixmap(0, 0, icon);
    for (int y = area.top(); y + want.height() <= area.bottom() + 1; ++y)
        for (int x = area.left(); x + want.width() <= area.right() + 1; ++x)
            if (got.copy(x, y, want.width(), want.height()) == want)
                return true;
    return false;
}

TEST_F(DeviceSettings, RbdsReceiverShowsPercentCallLettersAndRbdsTypes)
{
    TSimConfig c;
    c.Rbds = true;
    c.Pi = 0x54A7; // call letters for an RBDS PI
    c.Pty = 5;
    StartSim(c);
    MakeDevice();
    Attach();
    ShowAndConnect();
    ASSERT_TRUE(WaitLive());
    ASSERT_TRUE(WaitUntil([&] { return part->Store().AllReceived() && form->RbdsMode(); }, kWaitMs));
    EXPECT_EQ(form->UnitText(), "%");
    EXPECT_EQ(form->Meters->ledMPX->Max(), 130); // 133.3 %, scale marks every 10
    ASSERT_TRUE(WaitUntil([&] { return !form->Rds->edPI->text().trimmed().isEmpty(); }, kWaitMs));
    EXPECT_EQ(form->Rds->lbPI->text(), "CALL");
    EXPECT_EQ(form->Rds->edPI->text(), PiToCallLetters(0x54A7));
    EXPECT_EQ(form->Rds->edPTY->text(), QString::fromLatin1(PtyName(5, true)));
    EXPECT_TRUE(messages.empty());
}

TEST_F(DeviceSettings, SchedulerPageFillsEditsCommitAndReadBack)
{
    ASSERT_NO_FATAL_FAILURE(StartLogger());
    TSchedulerPage* page = part->Page();
    ASSERT_TRUE(WaitUntil([&] { return page->Channels->Cell(1, 0) == "98.50"; }, kWaitMs));
    EXPECT_EQ(form->RbdsMode(), false);
    EXPECT_EQ(form->UnitText(), "kHz");
    EXPECT_FALSE(page->btnUpload->isEnabled());
    // The editor holds the first channel from the start, not values of no channel.
    EXPECT_EQ(page->gbChannel->title(), "Channel [ 01 ]");
    EXPECT_DOUBLE_EQ(page->edChFreq->value(), 98.5);
    EXPECT_EQ(page->sgChannels->currentRow(), 0);

    // Edit channel 3's RF minimum and the hold time through the page's controls.
    form->pcMain->setCurrentWidget(form->tabScheduler);
    page->SelectChannel(2);
    page->cbChActive->setChecked(true);
    page->edMin[1]->setValue(33); // RF
    page->edChannelHoldTime->setValue(42);
    EXPECT_TRUE(page->btnUpload->isEnabled());
    EXPECT_EQ(page->Channels->Cell(3, 2), "33\t75");
    // A picture of the page at the window's smallest size, for looking at its design.
    if (const QByteArray shots = qgetenv("QM_SHOT_DIR"); !shots.isEmpty()) {
        form->resize(form->minimumSize());
        QCoreApplication::processEvents();
        form->grab().save(QString::fromLocal8Bit(shots) + "/device_scheduler.png");
    }
    // The keep-alive goes out while the edit waits.
    ASSERT_TRUE(WaitUntil([&] { return Snap().Received.value(KeepAlive) > 0; }, kWaitMs));
    EXPECT_NE(page->lbAutoSave->text(), "");

    page->btnUpload->click();
    ASSERT_TRUE(WaitUntil([&] { return !part->Link().Transfer().Uploading() && !part->Store().AnyChanged(); }, kWaitMs));
    ASSERT_TRUE(WaitUntil([&] { return uint8_t(Snap().Sections.value("1")[3]) == 42; }, kWaitMs));
    EXPECT_EQ(Snap().Sections.value("4.2")[2], 33);
    EXPECT_EQ(Snap().Received.value(SectionUploadChannel), 1);

    // A fresh retrieval shows the receiver's new bytes.
    part->Store().Reset();
    ASSERT_TRUE(WaitUntil([&] { return part->Store().AllReceived(); }, kWaitMs));
    EXPECT_EQ(SettingsFields::Get(part->Store(), "4.2", "rf_min"), QJsonValue(33));
    EXPECT_EQ(page->edChannelHoldTime->value(), 42);
    EXPECT_TRUE(messages.empty()) << qPrintable(messages.empty() ? QString() : messages.front().Text);
}

TEST_F(DeviceSettings, UploadWithSchedulerOnAndNoChannelKeepsTheEditsAndWarns)
{
    ASSERT_NO_FATAL_FAILURE(StartLogger());
    TSchedulerPage* page = part->Page();
    page->SetEditable(true);
    page->btnDeactivateAll->click();
    page->cbScheduler->setChecked(true);
    page->btnUpload->click();
    EXPECT_TRUE(part->Store().AnyChanged());
    EXPECT_TRUE(form->WarningBalloon->isVisible());
    EXPECT_EQ(form->pcMain->currentWidget(), form->tabScheduler);
    QCoreApplication::processEvents();
    EXPECT_EQ(Snap().Received.value(SectionUpload1), 0);
}

TEST_F(DeviceSettings, LeavingTheSchedulerWithPendingEditsAsksFirst)
{
    ASSERT_NO_FATAL_FAILURE(StartLogger());
    TSchedulerPage* page = part->Page();
    form->pcMain->setCurrentWidget(form->tabScheduler);
    page->SelectChannel(4);
    page->edMax[0]->setValue(90); // MPX maximum
    ASSERT_TRUE(part->Store().AnyChanged());

    answer = fbCancel; // stays on the page, edits kept
    form->pcMain->setCurrentWidget(form->tabMain);
    EXPECT_EQ(form->pcMain->currentWidget(), form->tabScheduler);
    EXPECT_TRUE(part->Store().AnyChanged());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back().Text, "Upload Changes to Device Hill?");

    answer = fbYes; // uploads
    form->pcMain->setCurrentWidget(form->tabMain);
    EXPECT_EQ(form->pcMain->currentWidget(), form->tabMain);
    ASSERT_TRUE(WaitUntil([&] { return Snap().Sections.value("4.4")[5] == 90; }, kWaitMs));

    form->pcMain->setCurrentWidget(form->tabScheduler);
    page->SelectChannel(4);
    page->edMax[0]->setValue(95);
    answer = fbNo; // dropped, fetched again
    form->pcMain->setCurrentWidget(form->tabMain);
    EXPECT_EQ(form->pcMain->currentWidget(), form->tabMain);
    ASSERT_TRUE(WaitUntil([&] { return part->Store().AllReceived(); }, kWaitMs));
    EXPECT_EQ(SettingsFields::Get(part->Store(), "4.4", "mpx_max"), QJsonValue(90));
}

TEST_F(DeviceSettings, AutoSaveAsksAfterFiveMinutesCancelDropsOkUploads)
{
    ASSERT_NO_FATAL_FAILURE(StartLogger());
    TSchedulerPage* page = part->Page();
    qint64 now = 1000000;
    part->Link().NowMs = [&now] { return now; };
    const auto upload = [&] { return Snap().Received.value(SectionUploadChannel) + Snap().Received.value(SectionUpload1); };

    // Cancel: the edit is dropped and the settings come again; nothing is sent.
    page->SetEditable(true);
    page->SelectChannel(2);
    page->edMin[1]->setValue(33); // RF
    ASSERT_TRUE(WaitUntil([&] { return page->lbAutoSave->text() == "Auto Save After: 05:00"; }, kWaitMs));
    answer = fbCancel;
    now += 300 * 1000;
    ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }, kWaitMs));
    EXPECT_EQ(messages.back().Text, "Upload Changes to Device Hill?");
    ASSERT_TRUE(WaitUntil([&] { return part->Store().AllReceived() && !part->Store().AnyChanged(); }, kWaitMs));
    EXPECT_EQ(SettingsFields::Get(part->Store(), "4.2", "rf_min"), QJsonValue(20));
    EXPECT_EQ(page->edMin[1]->value(), 20); // the editor drops it too
    EXPECT_EQ(upload(), 0);

    // OK on a plan that is ambiguous (scheduler on, no channel active): the first channel is
    // switched on and everything goes.
    messages.clear();
    page->SetEditable(true);
    page->btnDeactivateAll->click();
    page->cbScheduler->setChecked(true);
    ASSERT_TRUE(WaitUntil([&] { return page->lbAutoSave->text() == "Auto Save After: 05:00"; }, kWaitMs));
    answer = fbOK;
    now += 300 * 1000;
    ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }, kWaitMs));
    const auto activeOnReceiver = [&] {
        QList<int> active;
        const auto snap = Snap();
        for (int ch = 0; ch < 50; ++ch)
            if (snap.Sections.value(QStringLiteral("4.%1").arg(ch)).at(15) & 1)
                active << ch;
        return active;
    };
    ASSERT_TRUE(WaitUntil([&] { return activeOnReceiver() == QList<int>{0}; }, kWaitMs));
    EXPECT_NE(uint8_t(Snap().Sections.value("1")[4]) & 0x10, 0);
    EXPECT_FALSE(part->Store().AnyChanged());
    EXPECT_TRUE(WaitUntil([&] { return page->lbAutoSave->text().isEmpty(); }, kWaitMs)); // at the next tick
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(DeviceSettings, LinkLostDuringAnUploadNamesTheSectionsNotConfirmed)
{
    ASSERT_NO_FATAL_FAILURE(StartLogger());
    // Gaps long enough for the link to go between the channel and the general section.
    part->Link().Transfer().SetTimes({600, 50, 2000, 5});
    TSchedulerPage* page = part->Page();
    page->SetEditable(true);
    page->SelectChannel(2);
    page->edMin[1]->setValue(33); // RF, channel 3
    page->edChannelHoldTime->setValue(42);
    page->btnUpload->click();
    ASSERT_TRUE(WaitUntil([&] { return Snap().Received.value(SectionUploadChannel) == 1; }, kWaitMs));
    form->GetDevice()->Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }, kWaitMs));
    EXPECT_EQ(messages.back().Text, "Upload interrupted, not confirmed by the receiver: 1");
    EXPECT_EQ(messages.back().Kind, fmError);
    EXPECT_EQ(Snap().Received.value(SectionUpload1), 0);
    EXPECT_EQ(part->Store().Find("4.2")->Stored[2], 33);
    EXPECT_EQ(uint8_t(part->Store().Find("1")->Stored[3]), 10); // as the receiver still has it
}

TEST_F(DeviceSettings, RfMetersAreRedUpToTheIfMuteThresholdWhileTheMuteIsOn)
{
    ASSERT_NO_FATAL_FAILURE(StartLogger()); // the simulated receiver mutes below 15 dBuV
    TRemoteSettings& store = part->Store();
    const double floor = device->Config()->ThrRFLow();
    ASSERT_NE(floor, 15.0);
    const auto zones = [&](double at) {
        const QList<double> want{0, at};
        EXPECT_EQ(form->Meters->ledRF->Thresholds(), want);
        EXPECT_EQ(form->Panel->ledTRF->Thresholds(), want);
        const int edge = form->Meters->ledRF->CellIndex(at);
        EXPECT_EQ(form->Meters->ledRF->CellColor(edge - 1), QColor(255, 0, 0)) << at;
        EXPECT_EQ(form->Meters->ledRF->CellColor(edge), QColor(0, 255, 0)) << at;
    };
    zones(15);
    form->ApplyDeviceRecord(); // the window's own RF floor does not hide the receiver's mute
    zones(15);

    const struct {
        const char* field;
        QJsonValue value;
        double at; // 0: the device record's floor
    } cases[] = {
        {"threshold_dbuv", 30, 30},
        {"enabled", false, 0},
        {"enabled", true, 30},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(SettingsFields::Set(store, "IFM", c.field, c.value), "");
        part->RefreshSchedulerView();
        zones(c.at == 0 ? floor : c.at);
    }
    // A section too short to hold the threshold leaves the record's floor.
    store.Find("IFM")->Working.truncate(1);
    part->RefreshSchedulerView();
    zones(floor);
}

TEST_F(DeviceSettings, TableIconsFollowTheLimitAndNotificationChecks)
{
    ASSERT_NO_FATAL_FAILURE(StartLogger());
    TSchedulerPage* page = part->Page();
    form->pcMain->setCurrentWidget(form->tabScheduler);
    const std::unique_ptr<TImageList> icons(MakeSchedulerIcons(nullptr));
    const int row = 3; // channel 4 ("4.3"), not the selected one
    const auto cell = [&](int column) { return page->sgChannels->visualRect(page->sgChannels->model()->index(row, column)); };
    const auto shows = [&](int column, bool leftHalf, int image) {
        QRect r = cell(column);
        r = leftHalf ? r.adjusted(0, 0, -r.width() / 2, 0) : r;
        return ShowsIcon(page->sgChannels->viewport()->grab().toImage(), r, icons->Image(image));
    };
    ASSERT_EQ(SettingsFields::Get(part->Store(), "4.3", "mpx_min_on"), QJsonValue(true));
    ASSERT_EQ(SettingsFields::Get(part->Store(), "4.3", "notify_email"), QJsonValue(true));
    EXPECT_TRUE(shows(2, true, siLimitOn));
    EXPECT_TRUE(shows(9, false, siEmailOn));
    EXPECT_TRUE(shows(9, false, siGsmOff));

    ASSERT_EQ(SettingsFields::Set(part->Store(), "4.3", "mpx_min_on", false), "");
    ASSERT_EQ(SettingsFields::Set(part->Store(), "4.3", "notify_email", false), "");
    ASSERT_EQ(SettingsFields::Set(part->Store(), "4.3", "notify_gsm", true), "");
    part->RefreshSchedulerView();
    EXPECT_TRUE(shows(2, true, siLimitOff));
    EXPECT_FALSE(shows(2, true, siLimitOn));
    EXPECT_TRUE(shows(9, false, siEmailOff));
    EXPECT_TRUE(shows(9, false, siGsmOn));
}

} // namespace
