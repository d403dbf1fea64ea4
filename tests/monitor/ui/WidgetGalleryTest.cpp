// Renders every live-view widget the way the device window uses it, checks something visible
// in each picture and saves the pictures (into $QM_SHOT_DIR when set, else a temporary folder)
// so their look can be inspected.
#include "analysis/TFMCollector.h"
#include "analysis/ui/FMCollectorChart.h"
#include "analysis/ui/TDistributionGraph.h"
#include "monitor/ui/ChartHelpers.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/ui/TCustomTable.h"
#include "monitor/ui/TDeviceStatusBar.h"
#include "monitor/ui/TDisplayImage.h"
#include "monitor/ui/TDualImage1.h"
#include "monitor/ui/TImageList.h"
#include "monitor/ui/TLedMatrix.h"
#include "monitor/ui/TMultiDisplay.h"
#include "monitor/ui/WidgetHelpers.h"
#include "registry/TDeviceConfig.h"
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <gtest/gtest.h>

namespace {

// Each test builds a widget arrangement, saves its picture under out_ and then checks colours in a
// fresh grab. temp_ removes its folder when the fixture is destroyed, so pictures are kept only
// when QM_SHOT_DIR names a folder.
class WidgetGalleryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QByteArray dir = qgetenv("QM_SHOT_DIR");
        // An unset or empty variable falls back to the temporary folder. mkpath also creates a
        // named folder that does not yet exist.
        out_ = dir.isEmpty() ? temp_.path() : QString::fromLocal8Bit(dir);
        QDir().mkpath(out_);
    }

    void Save(QWidget& w, const QString& name)
    {
        // Polishing and adjustSize run before grab so the layout has given every child its size.
        // Without them, a panel that was never shown could grab at its default size.
        w.ensurePolished();
        w.adjustSize();
        const QPixmap shot = w.grab();
        // ASSERT in a void helper ends only Save, not the calling test. A failed grab or write
        // still marks the test failed and names the picture.
        ASSERT_FALSE(shot.isNull()) << name.toStdString();
        ASSERT_TRUE(shot.save(QDir(out_).filePath(name + ".png"))) << name.toStdString();
    }

    // The centre pixel of a meter's cell as the meter draws itself.
    static QColor CellColour(TLedMatrix& m, int cell)
    {
        // Renders the meter on its own and samples the pixel at the middle of the cell's
        // rectangle. The result shows the drawn colour after theme, fader and gutter are applied.
        return m.grab().toImage().pixelColor(m.CellRect(cell).center());
    }
    // Pixels of the picture inside `r` close to `c`.
    static int CountNear(const QImage& img, const QRect& r, const QColor& c, int tolerance = 40)
    {
        int n = 0;
        // Clipping to the image keeps out-of-range rectangles from reading pixels that do not
        // exist.
        const QRect area = r.intersected(img.rect());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor p = img.pixelColor(x, y);
                // Nearness is the sum of the three channel differences. With the default tolerance
                // of 40, a pixel at 20,20,0 away from the target matches, while one at 30,20,0
                // away does not. The comparison adds 1 per match.
                n += std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) <= tolerance;
            }
        return n;
    }

    static void PanelLook(QWidget& w)
    {
        QPalette pal = w.palette();
        pal.setColor(QPalette::Window, QColor(38, 40, 44));
        pal.setColor(QPalette::WindowText, QColor(215, 220, 225));
        w.setPalette(pal);
        // Without auto-fill the panel background is not painted into grabs, so the dark palette
        // would not show.
        w.setAutoFillBackground(true);
    }

    QTemporaryDir temp_;
    QString out_;
};

TEST_F(WidgetGalleryTest, FrontPanelDisplay)
{
    QWidget panel;
    PanelLook(panel);
    auto* layout = new QVBoxLayout(&panel);
    auto* lit = new TDisplayImage;
    auto* grey = new TDisplayImage;
    layout->addWidget(lit);
    layout->addWidget(grey);
    TMultiDisplay on;
    // Both displays get the same layout. Only the first is enabled and lit, so the two pictures
    // must differ.
    on.AttachTo(lit, 3, 4);
    on.SetValue(98500);
    on.SetEnabled(true);
    on.SetStereo(true);
    on.SetRds(true);
    TMultiDisplay off;
    off.AttachTo(grey, 3, 4);
    off.SetValue(87000);
    Save(panel, "front_display");
    EXPECT_NE(lit->Picture(), grey->Picture());
}

// One main-page meter: its caption, range and units, the scale step given to SetLedScale, and the
// value shown both in the label and on the meter.
struct TMeterSpec {
    const char* Caption;
    double Min, Max;
    const char* Units;
    int Step;
    double Value;
};

TEST_F(WidgetGalleryTest, MainPageMeters)
{
    const TMeterSpec specs[] = {
        {"MPXN", 0, 100, "kHz", 10, 68.4}, {"MPXP", 0, 100, "kHz", 10, 74.2}, {"MPX", 0, 130, "kHz", 10, 77.9},
        {"LEFT", -35, 5, "dB", 5, -6.5},   {"RIGHT", -35, 5, "dB", 5, -7.1},  {"PILOT", 0, 15, "kHz", 1, 6.8},
        {"RDS", 0, 10, "kHz", 1, 3.9},     {"MULTIPATH", 0, 100, "%", 10, 12}, {"RF", 0, 90, "dBµV", 10, 61.3},
    };
    QWidget panel;
    PanelLook(panel);
    auto* grid = new QGridLayout(&panel);
    grid->setHorizontalSpacing(14);
    int col = 0;
    TLedMatrix* rfMeter = nullptr;
    for (const TMeterSpec& s : specs) {
        auto* caption = new QLabel(s.Caption);
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        auto* value = new QLabel(QString::asprintf("%.1f", s.Value));
        value->setAlignment(Qt::AlignCenter);
        value->setStyleSheet("QLabel { background: black; color: #46ff64; border: 1px solid #555; padding: 1px 4px; }");
        auto* meter = new TLedMatrix;
        meter->setFixedSize(84, 390);
        meter->SetNumCells(130);
        meter->SetMin(s.Min);
        meter->SetMax(s.Max);
        meter->SetUnits(s.Units);
        meter->SetGridColor(QColor(20, 20, 20));
        SetLedScale(*meter, s.Step);
        // Each colour list is one longer than its threshold list, with black first as the colour
        // below the lowest threshold. The MPX meters turn yellow from 75 and red from 80, the
        // pilot from 6 and 8.
        if (QString(s.Caption).startsWith("MPX"))
            meter->SetColorsAt({0, 75, 80}, {Qt::black, QColor(0, 255, 0), QColor(255, 255, 0), QColor(255, 0, 0)});
        else if (QString(s.Caption) == "RF") {
            meter->SetColorsAt({0, 20}, {Qt::black, QColor(255, 0, 0), QColor(0, 255, 0)});
            rfMeter = meter;
        }
        else if (QString(s.Caption) == "PILOT")
            meter->SetColorsAt({0, 6, 8}, {Qt::black, QColor(0, 255, 0), QColor(255, 255, 0), QColor(255, 0, 0)});
        // Columns 3 and 4 are LEFT and RIGHT, which get the semi-sharp theme; all the others are
        // sharp.
        ApplyLedTheme(*meter, col == 3 || col == 4 ? ltSemiSharp : ltSharp);
        // Going up to value plus 6 and back leaves the higher cell lit as a peak above the value
        // in the picture.
        meter->SetValue(s.Value + 6); // leave a peak above the value
        meter->SetValue(s.Value);
        grid->addWidget(caption, 0, col, Qt::AlignHCenter);
        grid->addWidget(value, 1, col, Qt::AlignHCenter);
        grid->addWidget(meter, 2, col, Qt::AlignHCenter);
        ++col;
    }
    Save(panel, "main_meters");
    // RF 61.3 of 90 on 130 cells: a green cell below the value is lit, one above the peak dim.
    ASSERT_NE(rfMeter, nullptr);
    // 61.3 of 90 on 130 cells reaches cell 88, and the peak at 67.3 reaches cell 97. The RF zone
    // turns green at cell 29, so cell 60 is lit green, cell 120 is dim green and cell 10 is lit
    // red.
    const QColor lit = CellColour(*rfMeter, 60), dim = CellColour(*rfMeter, 120), red = CellColour(*rfMeter, 10);
    EXPECT_GT(lit.green(), 200);
    EXPECT_LT(lit.red(), 80);
    EXPECT_LT(dim.green(), lit.green() - 60);
    EXPECT_GT(red.red(), 200);
    EXPECT_LT(red.green(), 80);
}

TEST_F(WidgetGalleryTest, BottomMetersAndThemes)
{
    QWidget panel;
    PanelLook(panel);
    auto* grid = new QGridLayout(&panel);
    const char* names[] = {"RF Level:", "MPX Level:", "Sharp", "Semi-Sharp", "Semi-Clear", "Clear"};
    for (int i = 0; i < 6; ++i) {
        auto* meter = new TLedMatrix;
        meter->setFixedSize(205, 14);
        meter->SetVertical(false);
        meter->SetCellHeight(14);
        meter->SetNumCells(41);
        meter->SetMax(90);
        meter->SetShowScale(false);
        meter->SetColorsAt({0, 20}, {Qt::black, QColor(255, 0, 0), QColor(0, 255, 0)});
        // The first two rows use the sharp theme. The four theme rows pass i minus 2, that is 0 to
        // 3, as the theme number, in the order of their labels.
        ApplyLedTheme(*meter, i < 2 ? ltSharp : i - 2);
        // The values run from 30 up to 75 in steps of 9, so each row lights a different length.
        meter->SetValue(30 + 9 * i);
        grid->addWidget(new QLabel(names[i]), i, 0);
        grid->addWidget(meter, i, 1);
    }
    auto* quality = new TLedMatrix; // the RDS page's quality meter, with its scale
    quality->setFixedSize(420, 36);
    quality->SetVertical(false);
    quality->SetCellHeight(12);
    quality->SetNumCells(100);
    quality->SetMax(100);
    quality->SetUnits("%");
    SetLedScale(*quality, 10);
    // 87 on a 0 to 100 scale of 100 cells lights about 87 cells and sets no separate peak. Cell 50
    // is lit and cell 95 is not.
    quality->SetValue(87);
    grid->addWidget(new QLabel("RDS Quality"), 6, 0);
    grid->addWidget(quality, 6, 1);
    Save(panel, "bottom_meters");
    // 87 % on 100 cells: cell 50 lit, cell 95 dimmer.
    const QColor lit = CellColour(*quality, 50), dim = CellColour(*quality, 95);
    EXPECT_GT(lit.lightness(), dim.lightness() + 30) << lit.name().toStdString() << " " << dim.name().toStdString();
}

TEST_F(WidgetGalleryTest, GroupDetectorAndStatusBar)
{
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    auto* box = new QGroupBox("GROUP DETECTOR");
    auto* grid = new QGridLayout(box);
    TImageList* lamps = MakeStatusLamps(&panel);
    for (int n = 0; n < 16; ++n) {
        grid->addWidget(new QLabel(QString::number(n)), 0, n + 1, Qt::AlignHCenter);
        for (int v = 0; v < 2; ++v) {
            auto* g = new TDualImage1;
            g->SetStates(lamps);
            g->SetStartIndex(2);
            // Lit lamps: groups 0, 2 and 4 in both rows, and groups 10 and 14 in the Type A row
            // only. Row 0 holds the group numbers, which is why lamps start at row 1 and column 1.
            g->SetEnabled(n == 0 || n == 2 || n == 4 || (n == 14 && v == 0) || (n == 10 && v == 0));
            grid->addWidget(g, v + 1, n + 1, Qt::AlignHCenter);
        }
    }
    grid->addWidget(new QLabel("Type A"), 1, 0);
    grid->addWidget(new QLabel("Type B"), 2, 0);
    layout->addWidget(box);
    const struct {
        const char* Text;
        QColor Bar, Ink;
        bool Blink;
    } states[] = {{"Idle.", Qt::cyan, Qt::black, false},
                  {"Connecting...", Qt::yellow, Qt::black, true},
                  {"Connected, logged in.", QColor(0, 200, 0), Qt::white, false},
                  {"Connection refused!", Qt::red, Qt::white, true}};
    std::vector<TDeviceStatusBar*> bars;
    for (const auto& s : states) {
        auto* bar = new TDeviceStatusBar;
        bar->setMinimumWidth(560);
        bar->SetStatus(s.Text, s.Bar, s.Blink, s.Ink);
        layout->addWidget(bar);
        bars.push_back(bar);
    }
    Save(panel, "group_detector_status");
    // Each bar shows its colour and its text in its ink.
    for (size_t i = 0; i < bars.size(); ++i) {
        const QImage img = bars[i]->grab().toImage();
        // The bar colour must fill more than a third of the bar. The wider tolerance of 120 for
        // the ink lets blended glyph edges count, and only more than 10 such pixels are required.
        EXPECT_GT(CountNear(img, img.rect(), states[i].Bar), img.width() * img.height() / 3) << states[i].Text;
        EXPECT_GT(CountNear(img, img.rect(), states[i].Ink, 120), 10) << states[i].Text;
    }
}

TEST_F(WidgetGalleryTest, ChannelTable)
{
    // Five columns and six rows. SetCell takes the column first and the row second. A newline in a
    // header starts a second line, and a tab separates the Min and Max parts.
    TCustomTable table(5, 6);
    table.SetHeader(0, "Ch");
    table.SetHeader(1, "Frequency\n[MHz]");
    table.SetHeader(2, "RF [dBµV]\nMin\tMax");
    table.SetHeader(3, "MPX [kHz]\nMin\tMax");
    table.SetHeader(4, "Pilot [kHz]\nMin\tMax");
    for (int r = 0; r < 6; ++r) {
        table.SetCell(0, r, QString::number(r + 1));
        table.SetCell(1, r, QString::asprintf("%.2f", 88.1 + 2.4 * r));
        table.SetCell(2, r, "20\t90");
        table.SetCell(3, r, "40\t75");
        table.SetCell(4, r, "6.0\t8.0");
    }
    QTableWidget grid;
    table.AttachGrid(&grid);
    grid.resize(520, 230);
    for (int c = 0; c < 5; ++c)
        grid.setColumnWidth(c, c == 0 ? 40 : 110);
    grid.selectRow(2);
    const QPixmap shot = grid.grab();
    ASSERT_TRUE(shot.save(QDir(out_).filePath("channel_table.png")));
    // Text is drawn in the cells below the header: dark glyphs on the light grid.
    const QImage img = shot.toImage();
    // Rows above this offset belong to the frame and header. Only the body is counted, so dark
    // header text cannot satisfy the check.
    const int header = grid.horizontalHeader()->height() + grid.frameWidth();
    int dark = 0;
    for (int y = header; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            dark += img.pixelColor(x, y).lightness() < 90;
    EXPECT_GT(dark, 300);
}

TEST_F(WidgetGalleryTest, TimeAndDistributionCharts)
{
    TFMCollector mpx;
    TFMCollector rf;
    mpx.SetDistributionEnabled(true);
    mpx.SetThresholds(75, 80);
    // The time base counts days, so each 100 ms step adds 100 / 86400000 of a day; 900 samples
    // span 90 seconds. The MPX signal swings around 62, and every 37th sample adds a spike of 14,
    // which reaches past both thresholds.
    const TDateTime t0 = 45000.5;
    for (int i = 0; i < 900; ++i) {
        const double v = 62 + 9 * std::sin(i / 17.0) + 6 * std::sin(i / 3.1) + (i % 37 == 0 ? 14 : 0);
        mpx.AddSample(qint64(i) * 100, 0, t0 + i * 100 / 86400000.0, v);
        rf.AddSample(qint64(i) * 100, 0, t0 + i * 100 / 86400000.0, 58 + 2 * std::sin(i / 40.0));
    }

    QCustomPlot spectrum;
    spectrum.resize(760, 330);
    spectrum.xAxis->setTicker(MakeTimeTicker());
    spectrum.yAxis->setRange(-60, 100);
    // Each graph gets a tag, 1 for MPX and 8 for RF. These are the numbers the two ShowWindow
    // calls below pass.
    for (auto [tag, colour] : {std::pair{1, QColor(255, 60, 60)}, std::pair{8, QColor(60, 160, 255)}}) {
        QCPGraph* g = spectrum.addGraph();
        g->setPen(QPen(colour));
        SetChartTag(g, tag);
    }
    TDeviceConfig config;
    config.SetBackgroundColor(0x00201C1A);
    config.SetAxisColor(0x00D0D0D0);
    config.SetGridColor(0x00404040);
    config.SetCursorColor(0x0000FF00);
    config.SetLineWidth(1);
    ApplyChartColours(&spectrum, config);
    ShowWindow(mpx, &spectrum, 1, false);
    ShowWindow(rf, &spectrum, 8, false);
    ASSERT_TRUE(spectrum.savePng(QDir(out_).filePath("chart_spectrum.png"), 760, 330));
    const QImage lines = spectrum.toPixmap(760, 330).toImage();
    EXPECT_GT(CountNear(lines, lines.rect(), QColor(255, 60, 60), 90), 30) << "the MPX line";
    EXPECT_GT(CountNear(lines, lines.rect(), QColor(60, 160, 255), 90), 30) << "the RF line";

    QCustomPlot dev;
    // The distribution area carries tag 1, the same number ShowDistribution is given for the MPX
    // collector.
    auto* area = new TDistributionGraph(dev.xAxis, dev.yAxis);
    area->setPen(QPen(QColor(30, 30, 30)));
    SetChartTag(area, 1);
    ShowDistribution(mpx, &dev, 1, false, false);
    dev.xAxis->setRange(0, 130);
    dev.yAxis->setRange(0, 105);
    ASSERT_TRUE(dev.savePng(QDir(out_).filePath("chart_deviation.png"), 760, 330));
    // The distribution is drawn: its area takes a good part of the plot.
    const QImage area_ = dev.toPixmap(760, 330).toImage();
    // The background colour is sampled 3 pixels inside the top-right corner of the axis rectangle.
    // Pixels differing from it by more than 20 count as drawn, and they must cover over a tenth of
    // the plot area.
    const QColor background = area_.pixelColor(dev.axisRect()->rect().topRight() + QPoint(-3, 3));
    EXPECT_GT(dev.axisRect()->rect().width() * dev.axisRect()->rect().height() - CountNear(area_, dev.axisRect()->rect(), background, 20),
              dev.axisRect()->rect().width() * dev.axisRect()->rect().height() / 10);
}

} // namespace
