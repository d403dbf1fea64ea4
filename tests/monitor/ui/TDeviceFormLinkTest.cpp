// The device window and its link: the session's texts and colours on the status bar,
// receivers that refuse, stall, drop, send short packets or garbage, closing in the middle of
// the status check, the status log page and the hidden-window rule.
#include "DeviceFormFixture.h"
#include "monitor/TStatusLog.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/ui/TMetersPage.h"
#include "monitor/ui/TStatusLogPage.h"
#include "monitor/ui/TTuningPanel.h"
#include "monitor/ui/TValueBalloon.h"
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace devform;
using qmtest::WaitUntil;

namespace {

// A receiver whose status port accepts and never answers: the status check runs to its limit.
TSimConfig SilentStatusPort()
{
    TSimConfig c;
    c.Fault = TSimFault::Silent;
    c.FaultOnStatus = true;
    c.FaultOnData = false;
    return c;
}

class DeviceFormLink : public DeviceFormFixture {
protected:
    // Every state the bar was set to, in order.
    void Record()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const QString t = StatusText();
            if (states.empty() || states.back().Text != t)
                states.push_back({t, form->StatusImage->BarColor(), form->StatusImage->TextColor(), form->StatusImage->Blinking()});
        });
        timer.start(5);
    }
    bool Saw(const QString& text) const
    {
        return std::any_of(states.begin(), states.end(), [&](const TState& s) { return s.Text == text; });
    }
    struct TState {
        QString Text;
        QColor Bar, Ink;
        bool Blink;
    };
    std::vector<TState> states;
    QTimer timer;
};

TEST_F(DeviceFormLink, SessionTextsOnTheBar)
{
    TSimConfig c;
    StartSim(c);
    MakeDevice();
    EXPECT_EQ(StatusText(), "Idle.");
    EXPECT_EQ(form->StatusImage->BarColor(), QColor(Qt::cyan));
    Record();
    ShowAndConnect();
    ASSERT_TRUE(WaitLive());
    ASSERT_TRUE(WaitUntil([&] { return StatusText() == "Connected to Hill."; }, kWaitMs));
    const auto check = std::find_if(states.begin(), states.end(), [](const TState& s) { return s.Text.startsWith("Status Check: "); });
    ASSERT_NE(check, states.end());
    EXPECT_EQ(check->Bar, QColor(Qt::magenta));
    EXPECT_TRUE(check->Blink);
    EXPECT_EQ(form->StatusImage->BarColor(), QColor(0, 128, 0));
    EXPECT_FALSE(form->StatusImage->Blinking());
    EXPECT_EQ(form->Panel->btnConnect->text(), "Disconnect");
    EXPECT_TRUE(form->Panel->btnConnect->isEnabled());

    // The operator disconnects: controls and pages go, the display turns grey.
    form->Panel->btnConnect->click();
    ASSERT_TRUE(WaitUntil([&] { return StatusText() == "Disconnected from Hill."; }, kWaitMs));
    EXPECT_EQ(form->StatusImage->BarColor(), QColor(Qt::red));
    EXPECT_FALSE(form->Display().Enabled());
    EXPECT_FALSE(form->pcMain->isEnabled());
    EXPECT_FALSE(form->Panel->btnSetFreq->isEnabled());
    EXPECT_EQ(form->Panel->btnConnect->text(), "Connect");
    EXPECT_TRUE(form->Panel->btnConnect->isEnabled());
    EXPECT_EQ(form->Session().AuthState(), asNone);

    // And connects again from the window.
    form->Panel->btnConnect->click();
    ASSERT_TRUE(WaitLive());
    EXPECT_EQ(Snap().Connections, 2);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DeviceFormLink, RefusalsAndUnreachableReceivers)
{
    TSimConfig c;
    c.Password = "other999";
    StartSim(c);
    MakeDevice();
    ShowAndConnect();
    ASSERT_TRUE(WaitUntil([&] { return StatusText() == "Disconnected from Hill. Wrong Password!"; }, kWaitMs)) << StatusText().toStdString();
    EXPECT_EQ(form->StatusImage->BarColor(), QColor(Qt::red));
    EXPECT_TRUE(messages.empty()); // a refused login shows no box
    EXPECT_TRUE(form->Panel->btnConnect->isEnabled());

    // A serial that does not match: error box, plain disconnection text.
    device->Config()->SetPassword("other999");
    device->Config()->SetSerial("SIM99999");
    form->Panel->btnConnect->click();
    ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }, kWaitMs));
    EXPECT_EQ(messages[0].Text, "Device Serial Mismatch! Please Check Device!");
    EXPECT_EQ(messages[0].Kind, fmError);
    ASSERT_TRUE(WaitUntil([&] { return StatusText() == "Disconnected from Hill."; }, kWaitMs));
    ASSERT_TRUE(WaitUntil([&] { return form->Panel->btnConnect->isEnabled(); }, kWaitMs));

    // Nobody on the status port: unreachable, and no connection is made.
    device->Config()->SetStatusPort(1);
    messages.clear();
    form->Session().SetScannerTimes(600, 20);
    form->Panel->btnConnect->click();
    ASSERT_TRUE(WaitUntil([&] { return StatusText() == "Device Unreachable"; }, kWaitMs));
    EXPECT_EQ(form->StatusImage->BarColor(), QColor(Qt::red));
    EXPECT_EQ(form->StatusImage->TextColor(), QColor(Qt::yellow));
    ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }, kWaitMs)); // the box follows the status
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Kind, fmInformation);
    ASSERT_TRUE(WaitUntil([&] { return form->Panel->btnConnect->isEnabled(); }, kWaitMs));
    EXPECT_EQ(form->Panel->btnConnect->text(), "Connect");
    EXPECT_EQ(Snap().Connections, 2);
}

// The faults a receiver can show; the window reports what happened and connects again.
// Cut packets are dropped one by one and the session carries on. A mis-framed stream has no
// marker to find its frames by: it stays mis-framed (the readings stop, or come back only if
// the frames happen to line up again) until the next connection resets the automaton, unless a
// stray frame reads as a session packet (a refused login, a wrong serial) and ends the session.
// Drops and stalls end the link.
enum class TFaultOutcome { CarriesOn, Ends, Either };

struct TFaultCase {
    TSimFault Fault;
    int After;
    TFaultOutcome Outcome;
    const char* Name;
};

class DeviceFormFaults : public DeviceFormLink, public ::testing::WithParamInterface<TFaultCase> {};

TEST_P(DeviceFormFaults, WindowStaysUsable)
{
    const TFaultCase f = GetParam();
    TSimConfig c;
    c.Fault = f.Fault;
    c.FaultAfter = f.After;
    c.FaultSeconds = 3;
    StartSim(c);
    MakeDevice();
    form->Session().OnConnectionCreated = [](TConnTCPfun* conn) {
        conn->SetRetryInterval(200);
        conn->SetNotConnectedPause(20);
        conn->SetIdleTimeout(1500); // a stalled receiver is given up quickly
    };
    ShowAndConnect();
    // The window goes on serving its event loop whatever the receiver does.
    QElapsedTimer loop;
    qint64 longest = 0;
    loop.start();
    const auto endedNow = [&] {
        longest = std::max(longest, loop.restart());
        return StatusText().startsWith("Disconnected") || StatusText().startsWith("Device Hill caused");
    };
    // The fault comes with the receiver's next packet once it has sent After; how long that takes
    // after the connect depends on the machine's load, so the outcome is watched from there.
    ASSERT_TRUE(WaitUntil([&] { return endedNow() || Snap().PacketsSent >= f.After; }, kWaitMs)) << f.Name;
    const bool ended = WaitUntil(endedNow, f.Outcome == TFaultOutcome::Ends ? kWaitMs : 5000);
    EXPECT_LT(longest, 2000) << f.Name;
    if (f.Outcome == TFaultOutcome::Ends) {
        ASSERT_TRUE(ended) << f.Name << ": " << StatusText().toStdString();
    }
    if (f.Outcome == TFaultOutcome::CarriesOn) {
        ASSERT_FALSE(ended) << StatusText().toStdString();
    }
    if (!ended && f.Outcome == TFaultOutcome::Either) {
        // Still mis-framed or lined up again by chance: the operator disconnects.
        EXPECT_EQ(form->Session().AuthState(), asLoggedIn);
        ASSERT_EQ(form->Panel->btnConnect->text(), "Disconnect");
        form->Panel->btnConnect->click();
    } else if (!ended) {
        EXPECT_EQ(form->Session().AuthState(), asLoggedIn);
        const int samples = form->Readings().Collector(mcRf).SampleCount();
        ASSERT_TRUE(WaitUntil([&] { return form->Readings().Collector(mcRf).SampleCount() > samples + 5; }, kWaitMs));
        EXPECT_TRUE(messages.empty()) << messages.front().Text.toStdString();
        return;
    }
    ASSERT_TRUE(WaitUntil([&] { return form->Panel->btnConnect->isEnabled() && form->Panel->btnConnect->text() == "Connect"; }, kWaitMs))
        << form->Panel->btnConnect->text().toStdString();
    if (f.Outcome == TFaultOutcome::Ends) {
        EXPECT_TRUE(messages.empty()) << messages.front().Text.toStdString();
    }
    // Connect works again: the receiver logs in before its fault comes round again.
    const int logins = Snap().Logins;
    form->Panel->btnConnect->click();
    ASSERT_TRUE(WaitUntil([&] { return Snap().Connections >= 2 && Snap().Logins > logins; }, kWaitMs)) << f.Name;
}

INSTANTIATE_TEST_SUITE_P(Receivers, DeviceFormFaults,
                         ::testing::Values(TFaultCase{TSimFault::Drop, 60, TFaultOutcome::Ends, "drop"},
                                           TFaultCase{TSimFault::Stall, 60, TFaultOutcome::Ends, "stall"},
                                           TFaultCase{TSimFault::Corrupt, 40, TFaultOutcome::Either, "corrupt"},
                                           TFaultCase{TSimFault::Short, 40, TFaultOutcome::CarriesOn, "short"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DeviceFormLink, GarbageNeverReachesTheReadings)
{
    StartSim({});
    MakeDevice();
    ShowAndConnect();
    ASSERT_TRUE(WaitLive());
    ASSERT_TRUE(WaitUntil([&] { return form->Display().Value() == 98500; }, kWaitMs));
    // Short and unknown packets and stray bytes in between frames.
    holder->fleet->SendRaw(0, QByteArray("\x0E\x01\x02", 3));
    holder->fleet->SendRaw(0, QByteArray("\x10HALF", 5));
    holder->fleet->SendRaw(0, QByteArray("\x11", 1));
    holder->fleet->SendRaw(0, QByteArray("\xC8\x00\x00\x00", 4));
    holder->fleet->SendRaw(0, QByteArray("\x61", 1)); // an empty status log line
    qmtest::Spin(1500);
    EXPECT_EQ(form->Session().AuthState(), asLoggedIn);
    EXPECT_EQ(form->Display().Value(), 98500);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DeviceFormLink, ClosingDuringTheStatusCheckEndsIt)
{
    StartSim(SilentStatusPort());
    MakeDevice();
    form->Session().SetScannerTimes(4000, 20);
    ShowAndConnect();
    ASSERT_TRUE(WaitUntil([&] { return StatusText().startsWith("Status Check: "); }, kWaitMs));
    ASSERT_TRUE(form->Session().Checking());
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->Session().Checking());
    EXPECT_EQ(form->Session().Outcome(), TSessionOutcome::Closed);
    // Nothing comes back after the time the check would have taken.
    qmtest::Spin(4500);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Snap().Connections, 0);
    EXPECT_EQ(form->Panel->btnConnect->text(), "Connect");
    EXPECT_TRUE(form->Panel->btnConnect->isEnabled());
}

TEST_F(DeviceFormLink, FreeingTheDeviceDuringTheCheckOrALiveSession)
{
    StartSim(SilentStatusPort());
    MakeDevice();
    ShowAndConnect();
    ASSERT_TRUE(WaitUntil([&] { return form->Session().Checking(); }, kWaitMs));
    manager->Remove(device); // the window goes with its device, the scanner with the window
    device = nullptr;
    form = nullptr;
    qmtest::Spin(200);

    holder.reset();
    StartSim({});
    MakeDevice();
    ShowAndConnect();
    ASSERT_TRUE(WaitLive());
    manager->Remove(device);
    device = nullptr;
    form = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return !Snap().Connected; }, kWaitMs));
}

TEST_F(DeviceFormLink, StatusLogOfALoggerReceiver)
{
    TSimConfig c;
    c.Mode = 1;
    c.StatusLog = true;
    c.StatusLogSeconds = 1;
    StartSim(c);
    MakeDevice(dmLogger);
    const int logPage = form->pcMain->indexOf(form->tabStatusLog);
    EXPECT_FALSE(form->pcMain->isTabVisible(logPage));
    ShowAndConnect();
    ASSERT_TRUE(WaitLive());
    EXPECT_TRUE(form->pcMain->isTabVisible(logPage)); // firmware 4.07
    QTreeWidget* tree = form->StatusLogView->vtrStatus;
    // The simulator's cycle: system, alarm, its delivery report, alarm, test.
    ASSERT_TRUE(WaitUntil([&] { return tree->topLevelItemCount() >= 4; }, kWaitMs));
    QTreeWidgetItem* system = tree->topLevelItem(0);
    EXPECT_EQ(system->text(1), "System");
    EXPECT_EQ(system->text(2), "System started");
    EXPECT_EQ(system->background(0).color(), QColor(Qt::white));
    QTreeWidgetItem* alarm = tree->topLevelItem(1);
    EXPECT_EQ(alarm->text(1), "Alarm");
    EXPECT_EQ(alarm->background(2).color(), QColor(0xFF, 0x80, 0x80));
    ASSERT_TRUE(WaitUntil([&] { return alarm->text(3) == "E-mail delivered"; }, kWaitMs));
    EXPECT_EQ(alarm->text(0).size(), 17); // dd.mm.yy hh:nn:ss

    form->pcMain->setCurrentWidget(form->tabStatusLog);
    form->StatusLogView->rbSystem->click();
    EXPECT_FALSE(system->isHidden());
    EXPECT_TRUE(alarm->isHidden());
    form->StatusLogView->rbAlarms->click();
    EXPECT_TRUE(system->isHidden());
    EXPECT_FALSE(alarm->isHidden());

    // A new connection starts an empty log.
    device->Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return StatusText() == "Disconnected from Hill."; }, kWaitMs));
    const int before = tree->topLevelItemCount();
    EXPECT_GT(before, 0);
    form->Panel->btnConnect->click();
    ASSERT_TRUE(WaitUntil([&] { return form->StatusLog().Count() < before && form->Session().AuthState() == asLoggedIn; }, kWaitMs));
}

TEST_F(DeviceFormLink, HiddenWindowsDrawNothingButKeepReading)
{
    StartSim({});
    MakeDevice();
    ShowAndConnect();
    ASSERT_TRUE(WaitLive());
    form->pcMain->setCurrentWidget(form->tabFMSpectrum);
    ASSERT_TRUE(WaitUntil([&] { return form->ChartDraws() > 5 && form->Readings().Collector(mcRf).SampleCount() > 0; }, kWaitMs));
    ASSERT_TRUE(form->close());
    qmtest::Spin(200);
    const int draws = form->ChartDraws();
    const int samples = form->Readings().Collector(mcRf).SampleCount();
    qmtest::Spin(1500);
    EXPECT_EQ(form->ChartDraws(), draws);
    EXPECT_GT(form->Readings().Collector(mcRf).SampleCount(), samples);
    EXPECT_NE(form->Meters->Balloon(8)->MaxText(), "Max: ");

    // Shown again, the chart catches up at once.
    form->show();
    ASSERT_TRUE(WaitUntil([&] { return form->ChartDraws() > draws; }, kWaitMs));
}

} // namespace
