// Pictures of every page of a live device window, for looking at its design: saved into
// $QM_SHOT_DIR when set (scripts/device-window-shots), else into a temporary folder.
#include "DeviceFormFixture.h"
#include "monitor/ui/TDeviationPage.h"
#include "monitor/ui/TRdsPage.h"
#include "monitor/ui/TTimeChartPage.h"
#include "monitor/ui/TTuningPanel.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/TStatusLog.h"
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace devform;
using qmtest::WaitUntil;

namespace {

// Each page is shot only after it has had time to draw, so the pictures show a running session
// rather than empty charts. The run also checks that the status log gathered at least one entry.
TEST_F(DeviceFormFixture, PicturesOfEveryPage)
{
    const QByteArray env = qgetenv("QM_SHOT_DIR");
    // If QM_SHOT_DIR is unset or empty, the pictures go to a "shots" folder under the fixture's
    // programDir. mkpath also succeeds when the folder already exists.
    const QString dir = env.isEmpty() ? programDir.filePath("shots") : QString::fromLocal8Bit(env);
    ASSERT_TRUE(QDir().mkpath(dir));

    // The simulated receiver is given a programme name, two radio texts, alternative frequencies
    // and a logger mode with a one-second status log, so the RDS and status log pages have
    // content.
    TSimConfig c;
    c.Ps = "HILLFM  ";
    c.RadioTextA = "Hill FM - the sound of the hills, news at the top of every hour";
    c.RadioTextB = "Traffic: A1 northbound slow near the bridge";
    c.AfMethod = 2;
    c.AltFreqs = {{88100, false}, {91300, true}, {94700, false}, {101200, false}};
    c.StatusLog = true;
    c.StatusLogSeconds = 1;
    c.Mode = 1;
    StartSim(c);
    MakeDevice(dmLogger);
    // At the smallest client size the window allows (776 x 585), where crowding shows first.
    form->resize(form->minimumSize());
    ShowAndConnect();
    ASSERT_TRUE(WaitLive());
    // Waiting for SET to be enabled and for radio text B to arrive means the tuning panel and the
    // RDS page are filled before any picture is taken.
    ASSERT_TRUE(WaitUntil([&] { return form->Panel->btnSetFreq->isEnabled(); }, kWaitMs));
    ASSERT_TRUE(WaitUntil([&] { return form->Rds->edRTB->text().startsWith("Traffic"); }, kWaitMs));
    // A good stretch of history for the charts.
    qmtest::Spin(9000);

    // The 300 ms spin lets pending repaints land before the grab. An ASSERT inside the lambda
    // returns only from the lambda, so a failed save records a failure and the loop goes on to the
    // next page.
    const auto save = [&](const QString& name) {
        qmtest::Spin(300);
        const QPixmap shot = form->grab();
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(QDir(dir).filePath(name + ".png"))) << name.toStdString();
    };
    const std::pair<QWidget*, const char*> pages[] = {
        {form->tabMain, "device_main"},   {form->tabRDS, "device_rds"},           {form->tabFMSpectrum, "device_spectrum"},
        {form->tabMPXDev, "device_deviation"}, {form->tabStatusLog, "device_status_log"}};
    // Each page gets 1200 ms after becoming current, so its charts redraw from the collected
    // history.
    for (auto [page, name] : pages) {
        form->pcMain->setCurrentWidget(page);
        qmtest::Spin(1200);
        save(QString::fromLatin1(name));
    }
    // The deviation page is shot a second time with the positive/negative radio button chosen.
    form->pcMain->setCurrentWidget(form->tabMPXDev);
    form->Deviation->rbPosNeg->click();
    qmtest::Spin(1200);
    save(QStringLiteral("device_deviation_posneg"));
    EXPECT_GT(form->StatusLog().Count(), 0);

    device->Disconnect();
    // The disconnected picture is taken on the main page only once the status bar shows the
    // disconnection text.
    ASSERT_TRUE(WaitUntil([&] { return StatusText() == "Disconnected from Hill."; }, kWaitMs));
    form->pcMain->setCurrentWidget(form->tabMain);
    save(QStringLiteral("device_disconnected"));
}

} // namespace
