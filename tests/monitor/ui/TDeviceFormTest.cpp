// The device window on a simulated receiver over loopback: the session fills the display,
// meters, charts and RDS texts; tuning, presets, freezing and the record's settings work; bad
// links and closing at awkward moments leave the window usable.
#include "DeviceFormFixture.h"
#include "analysis/ui/TDistributionGraph.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/ui/TDeviationPage.h"
#include "monitor/ui/TLedMatrix.h"
#include "monitor/ui/TMetersPage.h"
#include "monitor/ui/TRdsPage.h"
#include "monitor/ui/TTimeChartPage.h"
#include "monitor/ui/TTuningPanel.h"
#include "monitor/ui/TValueBalloon.h"
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

using namespace devform;
using qmtest::WaitUntil;

namespace {

TEST_F(DeviceFormFixture, LiveValuesAndRdsTextsArrive)
{
    TSimConfig c;
    c.Ps = "HILLFM  ";
    c.RadioTextA = "Hill FM - the sound of the hills";
    StartSim(c);
    MakeDevice();
    ShowAndConnect();
    ASSERT_TRUE(WaitLive()) << StatusText().toStdString();
    EXPECT_EQ(StatusText(), "Connected to Hill.");
    EXPECT_TRUE(form->Display().Enabled());
    // The display follows the tuned frequency, the controls open up.
    ASSERT_TRUE(WaitUntil([&] { return form->Display().Value() == 98500; }, kWaitMs));
    ASSERT_TRUE(WaitUntil([&] { return form->Panel->btnSetFreq->isEnabled(); }, kWaitMs));
    EXPECT_TRUE(form->pcMain->isEnabled());

    // After the buffering period the meters, labels and balloons carry values.
    QLabel* rf = Find<QLabel>("lbRF");
    ASSERT_TRUE(WaitUntil([&] { return !rf->text().isEmpty() && form->Meters->ledRF->Value() > 0; }, kWaitMs));
    EXPECT_NEAR(rf->text().toDouble(), 60.0, 15.0);
    ASSERT_TRUE(WaitUntil([&] { return form->Meters->Balloon(8)->MaxText() != "Max: Buffering"; }, kWaitMs));
    EXPECT_NE(form->Meters->Balloon(8)->MaxText(), "Max: 0.0");

    form->pcMain->setCurrentWidget(form->tabRDS);
    ASSERT_TRUE(WaitUntil([&] { return form->Rds->edPS->text() == "HILLFM  "; }, kWaitMs));
    ASSERT_TRUE(WaitUntil([&] { return form->Rds->edRTA->text().startsWith("Hill FM - the sound"); }, kWaitMs));
    EXPECT_EQ(form->Rds->edPI->text(), "D3C2");
    EXPECT_EQ(form->Rds->lbPI->text(), "PI");
    ASSERT_TRUE(WaitUntil([&] { return !form->Rds->ctYear->text().isEmpty(); }, kWaitMs));
    ASSERT_TRUE(WaitUntil([&] { return form->Rds->lbRDSQuality->text().startsWith("RDS Quality : "); }, kWaitMs));
    EXPECT_FALSE(form->Rds->lbBer->text().isEmpty());

    // Both charts were filled and drawn.
    form->pcMain->setCurrentWidget(form->tabFMSpectrum);
    ASSERT_TRUE(WaitUntil([&] { return form->Spectrum->Series(2)->dataCount() > 5; }, kWaitMs));
    form->pcMain->setCurrentWidget(form->tabMPXDev);
    ASSERT_TRUE(WaitUntil([&] { return form->Deviation->srMPXDev->dataCount() > 3; }, kWaitMs));
    ASSERT_TRUE(WaitUntil([&] { return form->Deviation->lbDeviationInfo->text().startsWith("Total: ±75.0 kHz"); }, kWaitMs));
    EXPECT_GT(form->ChartDraws(), 0);
    EXPECT_GT(Requests(3), 0);
    EXPECT_TRUE(messages.empty());
}

} // namespace
