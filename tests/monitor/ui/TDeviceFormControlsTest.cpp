// The device window's controls against a simulated receiver: tuning with SET, Enter and the
// presets, storing presets, freezing the charts, the record's colours, visibility and span,
// the playlist, the unit change, and closing with edits waiting for upload.
#include "DeviceFormFixture.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/ui/TDeviationPage.h"
#include "monitor/ui/TLedMatrix.h"
#include "monitor/ui/TMetersPage.h"
#include "monitor/ui/TRdsPage.h"
#include "monitor/ui/TTimeChartPage.h"
#include "monitor/ui/TTuningPanel.h"
#include "monitor/ui/TValueBalloon.h"
#include "support/ModalScript.h"
#include "support/Ui.h"
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

using namespace devform;
using qmtest::WaitUntil;

namespace {

class DeviceFormControls : public DeviceFormFixture {
protected:
    // A receiver streaming to a window with open controls.
    void Live(TSimConfig c = {}, uint8_t mode = dmMonitor)
    {
        StartSim(c);
        MakeDevice(mode);
        ShowAndConnect();
        ASSERT_TRUE(WaitLive()) << StatusText().toStdString();
        // Live also waits until SET is enabled and the display shows the simulator's configured
        // frequency, so each test starts from a tuned, live window.
        ASSERT_TRUE(WaitUntil([&] { return form->Panel->btnSetFreq->isEnabled() && form->Display().Value() == c.FrequencyKHz; }, kWaitMs));
    }
    bool WaitTunedTo(int kHz)
    {
        // Both the simulator's snapshot and the window's display must reach the frequency. This
        // shows that the tune reached the receiver and that the window shows it.
        return WaitUntil([&] { return Snap().FrequencyKHz == kHz && form->Display().Value() == kHz; }, kWaitMs);
    }
    // Returns the device's own configuration, so edits change what the window reads. Tests call
    // SetConfig afterwards where the window must apply them.
    TDeviceConfig& Record() { return *device->Config(); }
    TTuningPanel* P() const { return form->Panel; }
};

TEST_F(DeviceFormControls, SetEnterAndPresetsTuneTheReceiver)
{
    Live();
    // The simulator counts the Tune commands it receives. The count taken before SET lets the test
    // check that exactly one more arrives.
    const int tunes = Snap().Received.value(Tune);

    // SET snaps to the 50 kHz raster, writes the value back and starts buffering again.
    P()->edFreq->setValue(101.13);
    // 101.13 MHz snaps to 101.10 on the 50 kHz raster, because 101.10 is nearer than 101.15. The
    // edit shows the snapped value. While buffering, value label 8 is empty and balloon 2 reads
    // "Avg: Buffering" until readings come back.
    P()->btnSetFreq->click();
    EXPECT_DOUBLE_EQ(P()->edFreq->value(), 101.1);
    EXPECT_TRUE(form->IsBuffering());
    EXPECT_EQ(form->Meters->ValueLabel(8)->text(), "");
    ASSERT_TRUE(WaitTunedTo(101100));
    EXPECT_EQ(Snap().Received.value(Tune), tunes + 1);
    EXPECT_EQ(form->Meters->Balloon(2)->AvgText(), "Avg: Buffering");
    ASSERT_TRUE(WaitUntil([&] { return form->Meters->Balloon(2)->AvgText() != "Avg: Buffering"; }, kWaitMs));

    // Enter in the edit does the same as SET.
    P()->edFreq->setFocus();
    P()->edFreq->findChild<QLineEdit*>()->setText("94.27 MHz");
    // Text that includes the unit is accepted. 94.27 snaps to 94.25, which is nearer than 94.30,
    // and Return tunes just as SET does.
    qmtest::Key(P()->edFreq, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(P()->edFreq->value(), 94.25);
    ASSERT_TRUE(WaitTunedTo(94250));

    // A preset puts its frequency into the edit and presses SET.
    Record().SetPresetFreq(3, 107900);
    Record().SetPresetAlias(3, "NEWS");
    device->SetConfig(&Record());
    // The caption is the frequency in MHz with two decimals, then the alias. 107.90 gets no
    // leading space while 98.50 gets one, so the number fills a fixed width.
    EXPECT_EQ(P()->pr[3]->text(), "107.90 NEWS");
    P()->pr[3]->click();
    EXPECT_DOUBLE_EQ(P()->edFreq->value(), 107.9);
    ASSERT_TRUE(WaitTunedTo(107900));
    EXPECT_TRUE(messages.empty());
}

TEST_F(DeviceFormControls, StoreTakesTheDisplayedFrequencyAndTheProgrammeName)
{
    TSimConfig c;
    c.Ps = "CLASSIC ";
    Live(c);
    ASSERT_TRUE(WaitUntil([&] { return form->Rds->edPS->text() == "CLASSIC "; }, kWaitMs));
    // Store copies the displayed 98500 and the PS text, trailing space included, into preset 0.
    // Requests(2) rises by one with each store.
    P()->prs[0]->click();
    EXPECT_EQ(Record().PresetFreq(0), 98500);
    EXPECT_EQ(Record().PresetAlias(0), "CLASSIC ");
    EXPECT_EQ(P()->pr[0]->text(), " 98.50 CLASSIC ");
    EXPECT_EQ(Requests(2), 1);

    // With an empty programme name the alias is empty and the caption ends in the space.
    form->Rds->edPS->clear();
    // A cleared PS field gives an empty alias. The caption still ends in the separating space.
    P()->prs[1]->click();
    EXPECT_EQ(Record().PresetAlias(1), "");
    EXPECT_EQ(P()->pr[1]->text(), " 98.50 ");
    // Without use-PS the alias stays.
    Record().SetUsePS(false);
    Record().SetPresetAlias(2, "MINE");
    form->Rds->edPS->setText("OTHER");
    // With use-PS off, the existing alias MINE is kept. The store still raises Requests(2), to 3
    // after three stores.
    P()->prs[2]->click();
    EXPECT_EQ(Record().PresetAlias(2), "MINE");
    EXPECT_EQ(Requests(2), 3);
}

TEST_F(DeviceFormControls, FreezeHoldsTheChartsWhileReadingsMoveOn)
{
    Live();
    form->pcMain->setCurrentWidget(form->tabFMSpectrum);
    QCPGraph* mpx = form->Spectrum->Series(2);
    ASSERT_TRUE(WaitUntil([&] { return mpx->dataCount() > 3; }, kWaitMs));
    // While frozen, the graph's point count and last key stay fixed over 1.5 s, yet the
    // collector's sample count keeps growing.
    P()->btnFreeze->click();
    EXPECT_EQ(P()->btnFreeze->text(), "UnFreeze");
    ASSERT_TRUE(WaitUntil([&] { return form->Readings().Throttle().Frozen(); }, kWaitMs));
    const int frozenCount = mpx->dataCount();
    const double frozenEnd = (mpx->data()->constEnd() - 1)->key;
    const int samples = form->Readings().Collector(mcMpx).SampleCount();
    qmtest::Spin(1500);
    EXPECT_EQ(mpx->dataCount(), frozenCount);
    EXPECT_EQ((mpx->data()->constEnd() - 1)->key, frozenEnd);
    EXPECT_GT(form->Readings().Collector(mcMpx).SampleCount(), samples); // collecting goes on

    P()->btnFreeze->click();
    EXPECT_EQ(P()->btnFreeze->text(), "Freeze");
    // After unfreezing, the chart must gain a point newer than the frozen end.
    ASSERT_TRUE(WaitUntil([&] { return mpx->dataCount() > 0 && (mpx->data()->constEnd() - 1)->key > frozenEnd; }, kWaitMs));
}

TEST_F(DeviceFormControls, SeriesColourVisibilityAndSpanGoIntoTheRecord)
{
    Live();
    form->pcMain->setCurrentWidget(form->tabFMSpectrum);
    // ColourButton, Check and Series take the same row index; row 9 is RF Level.
    const int row = 9; // RF Level
    {
        // The script answers the colour dialog that the click opens. Remaining() of 0 shows that
        // the dialog did open and was handled.
        qmtest::ModalScript script{[](QWidget* w) {
            auto* d = qobject_cast<QColorDialog*>(w);
            ASSERT_TRUE(d);
            d->setCurrentColor(QColor(10, 200, 30));
            d->accept();
        }};
        form->Spectrum->ColourButton(row)->click();
        EXPECT_EQ(script.Remaining(), 0);
    }
    // QColor(10, 200, 30) is stored as 0x001EC80A: red 0x0A in the low byte, then green 0xC8, then
    // blue 0x1E.
    EXPECT_EQ(Record().RFColor(), TColor(0x001EC80A));
    EXPECT_EQ(form->Spectrum->Series(row)->pen().color(), QColor(10, 200, 30));
    EXPECT_EQ(Requests(2), 1);
    {
        qmtest::ModalScript script{[](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); }};
        form->Spectrum->ColourButton(row)->click();
    }
    EXPECT_EQ(Record().RFColor(), TColor(0x001EC80A)); // a cancelled dialog changes nothing
    EXPECT_EQ(Requests(2), 1);

    form->Spectrum->Check(row)->click();
    EXPECT_FALSE(Record().RFVisible());
    EXPECT_FALSE(form->Spectrum->Series(row)->visible());
    EXPECT_EQ(Requests(2), 2);

    // A span of 3 minutes shows "3 min", is stored as 3 in the record, and sets the RDS
    // collector's window to 3 * 60000 = 180000 ms.
    form->Spectrum->tbWindowSpan->setValue(3);
    EXPECT_EQ(form->Spectrum->lbTimeSpan->text(), "3 min");
    EXPECT_EQ(Record().WindowSpan(), 3);
    EXPECT_EQ(form->Readings().Collector(mcRds).WindowSpanMs(), 180000);
    EXPECT_EQ(Requests(2), 3);

    // The record applied again (as after the settings dialog) sets everything back, unsaved.
    Record().SetWindowSpan(1);
    Record().SetRFVisible(true);
    device->SetConfig(&Record());
    EXPECT_EQ(form->Spectrum->tbWindowSpan->value(), 1);
    EXPECT_EQ(form->Spectrum->lbTimeSpan->text(), "1 min");
    EXPECT_TRUE(form->Spectrum->Check(row)->isChecked());
    // Applying the record again does not raise Requests(2), unlike the edits made through the
    // controls.
    EXPECT_EQ(Requests(2), 3);
}

TEST_F(DeviceFormControls, RecordThresholdsColourTheMetersAndCollectors)
{
    Live();
    Record().SetThrMPXMin(70);
    Record().SetThrMPXMax(85);
    Record().SetThrPilotMin(6);
    Record().SetThrPilotMax(8);
    Record().SetThrRFLow(30);
    device->SetConfig(&Record());
    // With thresholds 70 and 85, the MPX LED zones start at 0, 70 and 85. RF has only a low
    // threshold, so it has two zones.
    EXPECT_EQ(form->Meters->ledMPX->Thresholds(), (QList<double>{0, 70, 85}));
    EXPECT_EQ(P()->ledTMPX->Thresholds(), (QList<double>{0, 70, 85}));
    EXPECT_EQ(form->Meters->ledPILOT->Thresholds(), (QList<double>{0, 6, 8}));
    EXPECT_EQ(form->Meters->ledRF->Thresholds(), (QList<double>{0, 30}));
    EXPECT_EQ(form->Readings().Collector(mcMpxPositive).LowerThreshold(), 70);

    // The unit change of the receiver's RBDS mode rescales everything and saves the record.
    form->SetDeviationUnit(false);
    EXPECT_EQ(form->UnitText(), "%");
    EXPECT_DOUBLE_EQ(Record().DeviationUnit(), 0.75);
    EXPECT_NEAR(form->Meters->ledMPX->Thresholds()[1], 93.33, 0.01);
    EXPECT_NEAR(form->Readings().Collector(mcMpx).UpperThreshold(), 113.33, 0.01);
    EXPECT_EQ(form->Meters->ledMPX->Units(), "%");
    EXPECT_EQ(form->Meters->ledMPX->Max(), 130); // 133.3, scale marks every 10
    EXPECT_EQ(form->Spectrum->Check(2)->text(), "MPX [%]");
    EXPECT_EQ(form->Spectrum->Check(7)->text(), "PILOT [%]");
    EXPECT_EQ(form->Rds->lbPI->text(), "CALL");
    EXPECT_GE(Requests(2), 1);
}

TEST_F(DeviceFormControls, ListenWritesThePlaylistAndOpensIt)
{
    TSimConfig c;
    StartSim(c);
    MakeDevice();
    // Audio is configured before connecting, and Listen stays disabled until the link is up.
    Record().SetAudioEnabled(true);
    Record().SetAudioIP("127.0.0.1");
    Record().SetAudioPort(8090);
    device->SetConfig(&Record());
    EXPECT_FALSE(P()->btnListen->isEnabled()); // not before the link is up
    ShowAndConnect();
    ASSERT_TRUE(WaitUntil([&] { return P()->btnListen->isEnabled(); }, kWaitMs));

    // No conf folder: the file cannot be created and the reason is shown.
    P()->btnListen->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Kind, fmError);
    EXPECT_TRUE(opened.empty());

    ASSERT_TRUE(QDir(programDir.path()).mkdir("conf"));
    P()->btnListen->click();
    ASSERT_EQ(opened.size(), 1u);
    const QString file = programDir.filePath("conf/listen.m3u");
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The last piece after splitting on newlines is the stream URL, built from IP and port with
    // /QM7100 appended. So the file ends without a trailing newline.
    EXPECT_EQ(f.readAll().split('\n').last(), "http://127.0.0.1:8090/QM7100");
}

TEST_F(DeviceFormControls, ViewMapAndModeDependentPages)
{
    StartSim({});
    MakeDevice(dmMonitor);
    // Tab visibility is read through the page's index. In monitor mode the scheduler and status
    // log pages are hidden and maintenance is shown.
    const auto visible = [&](QWidget* page) { return form->pcMain->isTabVisible(form->pcMain->indexOf(page)); };
    EXPECT_FALSE(visible(form->tabScheduler));
    EXPECT_FALSE(visible(form->tabStatusLog));
    EXPECT_TRUE(visible(form->tabMaintenance));
    Record().SetMode(dmLogger);
    device->SetConfig(&Record());
    EXPECT_TRUE(visible(form->tabScheduler));
    // In logger mode the scheduler appears at once. The status log page waits until the firmware
    // is known.
    EXPECT_FALSE(visible(form->tabStatusLog)); // firmware not known yet
    // pcMain is enabled by hand so the scheduler can be made current. Switching back to monitor
    // mode while on that hidden page moves to the main page.
    form->pcMain->setEnabled(true);
    form->pcMain->setCurrentWidget(form->tabScheduler);
    Record().SetMode(dmMonitor);
    device->SetConfig(&Record());
    EXPECT_EQ(form->pcMain->currentWidget(), form->tabMain);

    P()->btnViewMap->setEnabled(true);
    // The button is enabled by hand so the click takes effect. The click raises Requests(1) once.
    P()->btnViewMap->click();
    EXPECT_EQ(Requests(1), 1);

    // A value label's balloon comes with the mouse and goes with it.
    form->show();
    QLabel* rf = form->Meters->ValueLabel(8);
    TValueBalloon* balloon = form->Meters->Balloon(8);
    QEvent enter(QEvent::Enter);
    // Enter and Leave events sent straight to the RF value label show and hide balloon 8, which is
    // anchored to that label.
    QApplication::sendEvent(rf, &enter);
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_EQ(balloon->Caption(), "RF");
    EXPECT_EQ(balloon->AnchorControl(), rf);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(rf, &leave);
    EXPECT_FALSE(balloon->isVisible());
}

// Replaces the form's PendingEdits hooks so closing can be tested. Any reports pending, Validate
// returns the given result, and Commit and Drop count their calls and clear pending.
class PendingEditsClose : public DeviceFormControls {
protected:
    void Arm(bool valid)
    {
        form->PendingEdits.Any = [this] { return pending; };
        form->PendingEdits.Validate = [valid] { return valid; };
        form->PendingEdits.Commit = [this] { commits++, pending = false; };
        form->PendingEdits.Drop = [this] { drops++, pending = false; };
    }
    int Tunes() const { return Snap().Received.value(Tune); }
    bool pending = true;
    int commits = 0;
    int drops = 0;
};

TEST_F(PendingEditsClose, CancelKeepsTheWindowYetRetunes)
{
    Live();
    Arm(true);
    const int tunes = Tunes();
    // answer is what the message box returns. Cancel keeps the window open and runs neither commit
    // nor drop, yet one more Tune still reaches the receiver.
    answer = fbCancel;
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Text, "Upload Changes to Device Hill?");
    EXPECT_EQ(messages[0].Kind, fmConfirmation);
    ASSERT_TRUE(WaitUntil([&] { return Tunes() == tunes + 1; }, kWaitMs));
    EXPECT_EQ(commits + drops, 0);
    EXPECT_FALSE(form->Closing());
}

TEST_F(PendingEditsClose, NoDropsTheEditsAndCloses)
{
    Live();
    Arm(true);
    // No drops the edits and closes the window, setting Closing. The session stays connected, and
    // showing the window again clears the mark.
    answer = fbNo;
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(drops, 1);
    EXPECT_TRUE(form->Closing());
    // The session goes on behind the closed window; showing it again clears the mark.
    EXPECT_TRUE(device->IsConnected());
    form->show();
    EXPECT_FALSE(form->Closing());
}

TEST_F(PendingEditsClose, YesCommitsUnlessTheSchedulerRefuses)
{
    Live();
    Arm(false);
    const int tunes = Tunes();
    answer = fbYes;
    // Yes with failed validation keeps the window open, commits nothing and sends no Tune within
    // 300 ms. Once validation passes, Yes commits and closes.
    EXPECT_FALSE(form->close()); // validation failed: open, and no end of scan
    EXPECT_EQ(commits, 0);
    qmtest::Spin(300);
    EXPECT_EQ(Tunes(), tunes);
    Arm(true);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(commits, 1);
    // Nothing pending: no question at all.
    messages.clear();
    form->show();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(messages.empty());
}

} // namespace
