// The "Band Analyzer" page of a live device window on a simulated receiver: a scan shows the
// carriers as peaks, a double click tunes the front panel there, the baseline lists what
// changed, and a link lost mid-scan leaves the points received so far.
#include "analysis/ui/TBandAnalyzerPage.h"
#include "analysis/ui/TBandChart.h"
#include "monitor/ui/DeviceFormFixture.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/ui/TTuningPanel.h"
#include "support/Ui.h"
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

using namespace devform;
using qmtest::WaitUntil;

namespace {

// Opens a device window on a simulated receiver and drives its band analyzer page through the
// widgets. Open must run before anything uses page, which stays null until then.
class BandPage : public DeviceFormFixture {
protected:
    // The simulated receiver is tuned to 90000 kHz with a home level of 55 dBuV. Each scan packet
    // carries 125 levels and is sent every interval ms.
    TSimConfig Carriers(QList<TSimStation> others, int interval = 5)
    {
        TSimConfig c;
        c.FrequencyKHz = 90000;
        c.HomeLevelDbuv = 55;
        c.Stations = std::move(others);
        c.ScanLevelsPerPacket = 125;
        c.ScanIntervalMs = interval;
        return c;
    }
    void Open(const TSimConfig& c)
    {
        StartSim(c);
        MakeDevice();
        ShowAndConnect();
        ASSERT_TRUE(WaitLive());
        // Waiting for the front panel's set button makes sure the link is live and tuning is
        // allowed before a scan starts.
        ASSERT_TRUE(WaitUntil([&] { return form->Panel->btnSetFreq->isEnabled(); }, kWaitMs));
        page = form->BandAnalyzer;
        form->pcMain->setCurrentWidget(page);
    }
    // From and to are in MHz. Step is the step box's value, not kHz: a value of 2 later titles the
    // scan "Scan Step: 10 kHz". The scan counts as over when the start button is enabled again.
    // The result is false on timeout.
    bool ScanAndWait(double from = 87, double to = 108, int step = 1)
    {
        page->edFrom->setValue(from);
        page->edTo->setValue(to);
        page->tbScanStep->setValue(step);
        page->btnStartScan->click();
        return WaitUntil([&] { return page->btnStartScan->isEnabled(); }, kWaitMs);
    }
    std::vector<int> Peaks()
    {
        // Only peaks marked visible are returned.
        page->Chart()->replot(); // the peak search runs with the drawing
        std::vector<int> out;
        for (const TBandPeak& p : page->Analyzer().Peaks())
            if (p.Visible)
                out.push_back(p.FrequencyKHz);
        return out;
    }
    void DoubleClickAt(double kHz)
    {
        QCustomPlot* chart = page->Chart();
        // Aims at the frequency's pixel column, halfway down the plot area.
        const QPoint at(int(chart->xAxis->coordToPixel(kHz)), chart->axisRect()->rect().center().y());
        qmtest::DoubleClick(chart, at);
    }

    TBandAnalyzerPage* page = nullptr;
};

TEST_F(BandPage, ScanShowsTheCarriersAndADoubleClickTunesThere)
{
    Open(Carriers({{95500, 60, 200}, {104200, 45, 300}}));
    ASSERT_TRUE(page->isEnabled());
    // The range boxes are left as they are, so the scan runs over the default 87 to 108 MHz at 5
    // kHz.
    page->btnStartScan->click();
    // While it runs the range is locked and the receiver is not tuned from the window.
    EXPECT_FALSE(page->btnStartScan->isEnabled());
    EXPECT_FALSE(page->edFrom->isEnabled());
    EXPECT_FALSE(form->Panel->btnSetFreq->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return page->btnStartScan->isEnabled(); }, kWaitMs));
    EXPECT_TRUE(form->Panel->btnSetFreq->isEnabled());
    EXPECT_EQ(page->lbScanState->text(), QStringLiteral("Scan complete."));
    // (108000 - 87000) / 5 + 1 = 4201 points.
    EXPECT_EQ(page->Analyzer().PointCount(), 4201);
    EXPECT_EQ(page->Analyzer().Title(), QStringLiteral("Scan Range: 87.00 - 108.00 MHz, Scan Step: 5 kHz"));
    EXPECT_EQ(device->Config()->ScanFrom(), 87000);
    EXPECT_EQ(device->Config()->ScanTo(), 108000);
    const std::vector<int> peaks = Peaks();
    // Two stations are configured, yet three peaks are found: the 90 MHz home level also shows as
    // a carrier. That leaves 95.5 MHz as the middle peak.
    ASSERT_EQ(peaks.size(), 3u);
    EXPECT_NEAR(peaks[1], 95500, 10);
    // The end of the scan re-tuned the receiver to the frequency on the front panel.
    ASSERT_TRUE(WaitUntil([&] { return Snap().FrequencyKHz == 90000; }, kWaitMs));

    // Zoomed in around the middle, a double click near 95.5 MHz tunes the receiver there.
    page->btnZoomIn->click();
    page->btnZoomIn->click();
    // Two zoom steps give a zoom of 120 and bring up the band scroll bar.
    EXPECT_EQ(page->Analyzer().Zoom(), 120);
    EXPECT_TRUE(page->BandChart()->sbBand->isVisible());
    // The click lands 500 kHz off the carrier, yet the receiver ends up on 95500 kHz itself, not
    // on 96000.
    DoubleClickAt(96000);
    ASSERT_TRUE(WaitUntil([&] { return Snap().FrequencyKHz == 95500; }, kWaitMs));
    // Both the receiver and the window's frequency display must show the new frequency.
    ASSERT_TRUE(WaitUntil([&] { return form->Display().Value() == 95500; }, kWaitMs));
    EXPECT_NEAR(form->Panel->edFreq->value(), 95.5, 1e-9);
    // Back at 1:1 the scroll bar goes and zooming out is disabled.
    page->btnZoom11->click();
    EXPECT_FALSE(page->BandChart()->sbBand->isVisible());
    EXPECT_FALSE(page->btnZoomOut->isEnabled());

    // A picture of the page at the window's smallest size, for looking at.
    const QByteArray env = qgetenv("QM_SHOT_DIR");
    // The picture is saved only when QM_SHOT_DIR is set. The spin lets the resized layout settle
    // before the grab.
    if (!env.isEmpty()) {
        form->resize(form->minimumSize());
        qmtest::Spin(1500);
        EXPECT_TRUE(form->grab().save(QDir(QString::fromLocal8Bit(env)).filePath("device_band_analyzer.png")));
    }
}

TEST_F(BandPage, BaselineListsTheCarriersThatChanged)
{
    Open(Carriers({{95500, 60, 200}, {104200, 45, 300}}));
    ASSERT_TRUE(ScanAndWait(88, 106, 2));
    EXPECT_EQ(page->lbBaseline->text(), QStringLiteral("No baseline kept for this receiver."));
    ASSERT_TRUE(page->btnKeepBaseline->isEnabled());
    page->btnKeepBaseline->click();
    // Keeping a baseline writes a file under conf/ in the program directory, and the list compares
    // the scan with it at once.
    ASSERT_TRUE(QFile::exists(programDir.filePath("conf/SIM00001.baseline")));
    // A scan compared with itself gives the single "No changes" entry.
    ASSERT_EQ(page->lstDifferences->count(), 1);
    EXPECT_EQ(page->lstDifferences->item(0)->text(), QStringLiteral("No changes"));

    // Another day: 95.5 MHz is off the air and 100.3 MHz has appeared.
    manager.reset();
    holder.reset();
    manager = std::make_unique<TDevManager>();
    Open(Carriers({{100300, 50, 200}, {104200, 45, 300}}));
    ASSERT_TRUE(ScanAndWait(88, 106, 2));
    // The unchanged 104.2 MHz carrier is not listed. The gone and new carriers follow in frequency
    // order.
    ASSERT_EQ(page->Differences().size(), 2u);
    ASSERT_EQ(page->lstDifferences->count(), 2);
    EXPECT_TRUE(page->lstDifferences->item(0)->text().startsWith(QStringLiteral("95.50 MHz gone")));
    EXPECT_TRUE(page->lstDifferences->item(1)->text().startsWith(QStringLiteral("100.30 MHz new")));
    const QByteArray env = qgetenv("QM_SHOT_DIR");
    if (!env.isEmpty()) {
        form->resize(form->minimumSize());
        qmtest::Spin(1500);
        EXPECT_TRUE(form->grab().save(QDir(QString::fromLocal8Bit(env)).filePath("device_band_baseline.png")));
    }
    // A threshold above both changes empties the list.
    page->edThreshold->setValue(60);
    // An empty comparison still shows one "No changes" line, not an empty list.
    EXPECT_EQ(page->lstDifferences->item(0)->text(), QStringLiteral("No changes"));

    // The second heading line starts with the scan title, and more text follows after its trailing
    // comma, so only the start is compared.
    const QStringList heading = page->PrintHeading(QDateTime::currentDateTime());
    ASSERT_EQ(heading.size(), 2);
    EXPECT_EQ(heading[0], QStringLiteral("Band Analyzer"));
    EXPECT_TRUE(heading[1].startsWith(QStringLiteral("Scan Range: 88.00 - 106.00 MHz, Scan Step: 10 kHz, ")));
}

TEST_F(BandPage, LinkLostMidScanKeepsThePointsAndSaysSo)
{
    // 4201 points at 125 per packet take 34 packets, about 6.8 s at 200 ms each. That leaves time
    // to drop the link partway through.
    Open(Carriers({{95500, 60, 200}}, 200)); // slow: 125 points every 200 ms
    page->btnStartScan->click();
    ASSERT_TRUE(WaitUntil([&] { return page->Analyzer().PointCount() >= 250; }, kWaitMs));
    // Destroying the holder ends the simulated receiver mid-scan.
    holder.reset(); // the receiver goes away
    // The window disables its pages when the link ends: the button itself is enabled again.
    ASSERT_TRUE(WaitUntil([&] { return page->btnStartScan->isEnabledTo(page); }, kWaitMs)) << StatusText().toStdString();
    // Whatever arrived before the link ended is kept: at least the 250 waited for, and fewer than
    // a full scan.
    const int kept = page->Analyzer().PointCount();
    EXPECT_GE(kept, 250);
    EXPECT_LT(kept, 4201);
    EXPECT_EQ(page->lbScanState->text(), QStringLiteral("Scan interrupted: the link to the receiver was lost."));
    EXPECT_FALSE(form->ScanRunning);
    // The chart series holds exactly the points the analyzer displays.
    EXPECT_EQ(size_t(page->BandChart()->srBand->dataCount()), page->Analyzer().Displayed().size());
    EXPECT_FALSE(page->btnKeepBaseline->isEnabled()); // not a whole scan
}

} // namespace

#include "link/PacketMeasurement.h"
#include "sim/TSimBand.h"

namespace {

// The page alone, fed a full-band scan of three carriers the way the window feeds it.
class BandPageAlone : public ::testing::Test {
protected:
    // The page is shown at a fixed size, so its chart has real geometry for the pixel coordinates
    // the tests compute.
    void SetUp() override
    {
        page.resize(760, 330);
        page.show();
        Scan({{90000, 55, 200}, {95500, 60, 200}, {104200, 45, 300}});
    }
    // Splits the band into 5 kHz steps from 87000 to 108000 kHz. Each packet holds up to MaxLevels
    // levels and records its first frequency in FirstKHz. The inner loop advances f, so the outer
    // loop has no step of its own. The final replot runs the peak search and places the balloons.
    void Scan(const QList<TSimStation>& band)
    {
        page.StartScan();
        for (int f = 87000; f <= 108000;) {
            TScanDataPacket p;
            p.FirstKHz = f;
            // Stops at the band's end, so the last packet may be short.
            for (; f <= 108000 && int(p.Levels.size()) < TScanDataPacket::MaxLevels; f += 5)
                p.Levels.push_back(TSimBand::Level(band, f, 12, 7));
            page.ScanData(p.Build());
        }
        page.EndOfScan();
        chart = page.Chart();
        chart->replot();
    }
    // A press, two moves with the left button held, and a release, so the chart sees a real drag
    // rather than a jump.
    void Drag(QPoint from, QPoint to)
    {
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            // The button that changed is always LeftButton. On release the held-buttons state is
            // NoButton.
            QMouseEvent e(type, QPointF(at), chart->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(chart, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        chart->replot();
    }
    int VisiblePeaks() const
    {
        int n = 0;
        // Visible counts as 0 or 1.
        for (const TBandPeak& p : page.Analyzer().Peaks())
            n += p.Visible;
        return n;
    }

    TBandAnalyzerPage page{Tr};
    QCustomPlot* chart = nullptr;
};

TEST_F(BandPageAlone, DraggingTheReferenceAboveACarrierTakesItsBalloonAway)
{
    ASSERT_EQ(VisiblePeaks(), 3);
    EXPECT_EQ(page.BandChart()->BalloonBoxes().size(), 3);
    // The press starts on the reference line's current pixel, 40 px inside the plot's left edge,
    // so the drag grabs that line.
    const int x = chart->axisRect()->rect().left() + 40;
    const int from = int(chart->yAxis->coordToPixel(page.Analyzer().ReferenceLevel()));
    Drag(QPoint(x, from), QPoint(x, int(chart->yAxis->coordToPixel(5000))));
    EXPECT_NEAR(page.Analyzer().ReferenceLevel(), 5000, 100);
    EXPECT_EQ(VisiblePeaks(), 2); // 45 dBuV at 104.2 MHz is below it now
    // The balloons button hides every balloon at once.
    page.btnBalloons->click();
    chart->replot();
    EXPECT_TRUE(page.BandChart()->BalloonBoxes().isEmpty());
}

TEST_F(BandPageAlone, ADraggedBalloonStaysWhereItWasPutAndTheMarkerFollowsTheMouse)
{
    // Takes the first balloon in key order and drags it 40 px right and 25 px down from its
    // centre.
    const QMap<int, QRectF> boxes = page.BandChart()->BalloonBoxes();
    ASSERT_FALSE(boxes.isEmpty());
    const QRectF box = boxes.first();
    // The box must move with the mouse, within 1.5 px.
    Drag(box.center().toPoint(), box.center().toPoint() + QPoint(40, 25));
    const QRectF moved = page.BandChart()->BalloonBoxes().value(boxes.firstKey());
    EXPECT_NEAR(moved.center().x(), box.center().x() + 40, 1.5);
    EXPECT_NEAR(moved.center().y(), box.center().y() + 25, 1.5);

    const int markerX = int(chart->xAxis->coordToPixel(page.Analyzer().Marker()));
    const int y = chart->axisRect()->rect().bottom() - 20;
    // Pressing at the marker's column, 20 px above the plot's bottom, drags the marker to 100 MHz.
    Drag(QPoint(markerX, y), QPoint(int(chart->xAxis->coordToPixel(100000)), y));
    EXPECT_NEAR(page.Analyzer().Marker(), 100000, 50);
    double level = 0;
    // A level can be read at the marker's new place.
    EXPECT_TRUE(page.Analyzer().MarkerLevel(&level));
}

TEST_F(BandPageAlone, BalloonsOfNeighbouringCarriersStayClearOfEachOther)
{
    // The demo receiver's band: 98.5 and 101.1 MHz, 88.1 and 91.3 MHz sit close at this width.
    Scan({{98500, 62, 200}, {88100, 48, 180}, {91300, 55, 220}, {94700, 40, 200}, {101100, 58, 260}, {104600, 51, 200},
          {106900, 35, 150}});
    // Every balloon lies inside the plot area, and each pair i < j is checked for overlap.
    ASSERT_EQ(VisiblePeaks(), 7);
    const QList<QRectF> boxes = page.BandChart()->BalloonBoxes().values();
    ASSERT_EQ(boxes.size(), 7);
    const QRect plot = chart->axisRect()->rect();
    for (int i = 0; i < boxes.size(); ++i) {
        EXPECT_TRUE(QRectF(plot).contains(boxes[i])) << i;
        for (int j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " and " << j;
    }
}

} // namespace
