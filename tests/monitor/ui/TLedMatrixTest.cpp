#include "monitor/ui/TLedMatrix.h"
#include "monitor/ui/WidgetHelpers.h"
#include "support/Wait.h"
#include <QImage>
#include <gtest/gtest.h>

namespace {

// The Main-page RF meter: 130 cells from 0 to 90 dBµV.
void MakeRfMeter(TLedMatrix& m)
{
    m.resize(60, 390);
    m.SetNumCells(130);
    m.SetMax(90);
}

int LitCount(const TLedMatrix& m)
{
    int n = 0;
    for (int i = 0; i < m.NumCells(); ++i)
        n += m.CellLit(i) ? 1 : 0;
    return n;
}

TEST(TLedMatrixTest, CellsAndFrameLayout)
{
    TLedMatrix v;
    MakeRfMeter(v);
    EXPECT_EQ(v.CellRect(0), QRect(0, 387, 10, 3)); // cell 0 at the bottom
    EXPECT_EQ(v.CellRect(129), QRect(0, 0, 10, 3));
    EXPECT_EQ(v.FrameRect(), QRect(0, -1, 10, 391)); // one gutter above the top cell

    TLedMatrix h; // the bottom meters: 41 cells across
    h.SetVertical(false);
    h.resize(205, 20);
    h.SetNumCells(41);
    h.SetCellHeight(12);
    EXPECT_EQ(h.CellRect(0), QRect(0, 0, 5, 12));
    EXPECT_EQ(h.CellRect(40), QRect(200, 0, 5, 12));
    EXPECT_EQ(h.FrameRect(), QRect(0, 0, 206, 12));

    // Rounded cell length leaves a gap; ExactSize spreads the cells over the whole length.
    TLedMatrix r;
    r.resize(14, 100);
    r.SetNumCells(30);
    EXPECT_EQ(r.CellRect(29).top(), 100 - 90);
    r.SetExactSize(true);
    EXPECT_EQ(r.CellRect(29).top(), 0);
    EXPECT_EQ(r.CellRect(1), QRect(0, 94, 10, 3)); // 100 - round(3.33 + round(3.33)) .. 100 - round(3.33)
}

TEST(TLedMatrixTest, ValueLightsCellsUpToItsIndex)
{
    TLedMatrix m;
    MakeRfMeter(m);
    m.SetPeakHoldTime(0);
    m.SetValue(-20);
    EXPECT_EQ(m.Value(), 0.0);
    EXPECT_EQ(LitCount(m), 1); // cell 0 is always lit
    m.SetValue(500);
    EXPECT_EQ(m.Value(), 90.0);
    EXPECT_EQ(LitCount(m), 130);
    m.SetValue(45);
    EXPECT_EQ(m.Position(), 65);
    EXPECT_TRUE(m.CellLit(65));
    EXPECT_FALSE(m.CellLit(66));
    EXPECT_TRUE(m.CellLit(129)); // the peak of the value before
    m.SetValue(std::nan(""));  // garbage in a packet changes nothing
    EXPECT_EQ(m.Value(), 45.0);

    // A new range re-applies the value.
    m.SetMax(45);
    EXPECT_EQ(m.Position(), 129);
    m.SetNumCells(10);
    EXPECT_EQ(m.Position(), 9);
    EXPECT_EQ(LitCount(m), 10);
}

TEST(TLedMatrixTest, ZonesColourCellsFromTheirThresholdIndex)
{
    TLedMatrix m;
    MakeRfMeter(m);
    m.SetColorsAt({0, 20}, {Qt::black, Qt::red, QColor(0, 255, 0)});
    EXPECT_EQ(m.CellIndex(20), 29); // 20 x 130 / 90 = 28.9
    EXPECT_EQ(m.CellColor(0), QColor(Qt::red));
    EXPECT_EQ(m.CellColor(28), QColor(Qt::red));
    EXPECT_EQ(m.CellColor(29), QColor(0, 255, 0));
    EXPECT_EQ(m.CellColor(129), QColor(0, 255, 0));
    EXPECT_EQ(m.UnlitColor(28), QColor(127, 0, 0));
    m.SetColorFader(false);
    EXPECT_FALSE(m.UnlitColor(28).isValid());

    m.SetColorsAt({10}, {Qt::red}); // colours must be one more than thresholds: ignored
    EXPECT_EQ(m.Thresholds().size(), 2);
    m.Clear();
    EXPECT_TRUE(m.Thresholds().isEmpty());
    EXPECT_EQ(m.CellColor(100), QColor(Qt::black)); // the first colour stays
}

TEST(TLedMatrixTest, DisabledMeterIsGreyAndIgnoresValues)
{
    TLedMatrix m;
    MakeRfMeter(m);
    m.SetValue(30);
    m.setEnabled(false);
    m.SetValue(80);
    EXPECT_EQ(m.Value(), 30.0);
    EXPECT_EQ(m.CellColor(0), QColor(170, 170, 170));
    EXPECT_EQ(m.CellColor(120), QColor(170, 170, 170));
    m.setEnabled(true);
    m.SetValue(80);
    EXPECT_EQ(m.Value(), 80.0);
}

TEST(TLedMatrixTest, PeakHoldsUntilTheRelease)
{
    TLedMatrix m;
    MakeRfMeter(m);
    m.SetPeakHoldTime(0);
    m.SetValue(90);
    m.SetValue(9); // position 13
    EXPECT_EQ(m.PeakIndex(), 129);
    EXPECT_TRUE(m.CellLit(129));
    EXPECT_FALSE(m.CellLit(128));
    m.ReleasePeak();
    EXPECT_FALSE(m.CellLit(129));
    EXPECT_EQ(m.PeakIndex(), 0);
    m.SetValue(18); // the next change sets a new peak
    m.SetValue(9);
    EXPECT_EQ(m.PeakIndex(), 26);
    EXPECT_TRUE(m.CellLit(26));

    m.SetPeakHoldTime(20); // the timer releases it on its own
    EXPECT_TRUE(qmtest::WaitUntil([&] { return !m.CellLit(26); }, 5000));
}

// The meter alone, without the window background behind it.
QImage Render(TLedMatrix& m)
{
    QImage img(m.size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    m.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    return img;
}

TEST(TLedMatrixTest, GutterAndFaderShowInThePicture)
{
    TLedMatrix m;
    m.resize(10, 100); // 10 cells of 10 pixels
    m.SetShowScale(false);
    m.SetPeakHoldTime(0);
    m.SetValue(4.0); // cells 0-4 lit
    QImage img = Render(m);
    const QRgb lime = qRgb(0, 255, 0);
    EXPECT_EQ(img.pixel(5, 95), lime);                 // inside lit cell 0
    EXPECT_EQ(img.pixel(5, 99), qRgb(0, 0, 0));        // frame at the bottom
    EXPECT_EQ(img.pixel(5, 89), qRgb(0, 0, 0));        // line between cells 0 and 1
    EXPECT_EQ(img.pixel(5, 15), qRgb(0, 127, 0));      // unlit cell at half brightness

    m.SetGutter(0);
    img = Render(m);
    EXPECT_EQ(img.pixel(5, 99), lime);
    EXPECT_EQ(img.pixel(5, 89), lime);
    EXPECT_EQ(img.pixel(0, 55), lime);

    m.SetColorFader(false);
    img = Render(m);
    EXPECT_EQ(qAlpha(img.pixel(5, 15)), 0); // unlit cells are not drawn at all
}

TEST(TLedMatrixTest, RedrawsOncePerVisibleChangeAndNeverWhileHidden)
{
    QWidget panel;
    auto* m = new TLedMatrix(&panel);
    MakeRfMeter(*m);
    m->SetPeakHoldTime(0);

    for (int i = 0; i < 20; ++i)
        m->SetValue(i); // hidden: nothing drawn
    qmtest::Spin(50);
    EXPECT_EQ(m->RedrawCount(), 0);

    panel.show();
    ASSERT_TRUE(qmtest::WaitUntil([&] { return m->RedrawCount() == 1; }));
    const int base = m->RedrawCount();
    for (int v : {30, 40, 50}) {
        m->SetValue(v);
        m->repaint();
    }
    EXPECT_EQ(m->RedrawCount(), base + 3);
    m->SetValue(50.1); // same cell: no change, no redraw
    m->repaint();      // a plain repaint only copies the picture
    EXPECT_EQ(m->RedrawCount(), base + 3);
    // Pinned at either end of the scale: one redraw to get there, none while it stays.
    for (double v : {1e6, 1e6, 200.0, -1e6, -1e6}) {
        m->SetValue(v);
        m->repaint();
    }
    EXPECT_EQ(m->RedrawCount(), base + 5);
}

TEST(TLedMatrixTest, ThresholdZoneHelpers)
{
    TLedMatrix m;
    MakeRfMeter(m);
    SetBandZones(m, 6, 8);
    EXPECT_EQ(m.Thresholds(), (QList<double>{0, 6, 8}));
    EXPECT_EQ(m.CellColor(m.CellIndex(7)), QColor(255, 255, 0));
    EXPECT_EQ(m.CellColor(m.CellIndex(9)), QColor(255, 0, 0));
    SetBandZones(m, 75 / 0.75, 75 / 0.75); // equal limits: no yellow stretch
    EXPECT_EQ(m.Thresholds(), (QList<double>{0, 100}));
    EXPECT_EQ(m.CellColor(0), QColor(0, 255, 0));
    SetFloorZones(m, 20);
    EXPECT_EQ(m.CellColor(28), QColor(255, 0, 0));
    EXPECT_EQ(m.CellColor(29), QColor(0, 255, 0));
}

TEST(TLedMatrixTest, ScaleHelperAndThemes)
{
    struct {
        double Min, Max;
        int Step;
        double NewMax;
        QList<double> Marks;
    } const cases[] = {
        {0, 90, 10, 90, {10, 20, 30, 40, 50, 60, 70, 80}},
        {-35, 5, 5, 5, {-30, -25, -20, -15, -10, -5, 0}},
        {0, 100 / 0.75, 10, 130, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}},
        {0, 10 / 0.75, 1, 13, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {0, 5, 10, 0, {10}}, // a span below one step still gets its one mark
    };
    for (const auto& c : cases) {
        TLedMatrix m;
        m.SetMin(c.Min);
        m.SetMax(c.Max);
        SetLedScale(m, c.Step);
        EXPECT_EQ(m.Max(), c.NewMax) << c.Max;
        EXPECT_EQ(m.ScaleMarks(), c.Marks) << c.Max;
    }

    TLedMatrix m;
    const struct {
        int Theme, Gutter;
        bool Fader;
    } themes[] = {{ltSharp, 1, true}, {ltSemiSharp, 0, true}, {ltSemiClear, 1, false}, {ltClear, 0, false}};
    for (const auto& t : themes) {
        ApplyLedTheme(m, t.Theme);
        EXPECT_EQ(m.Gutter(), t.Gutter) << t.Theme;
        EXPECT_EQ(m.ColorFader(), t.Fader) << t.Theme;
    }
    ApplyLedTheme(m, 9);
    EXPECT_EQ(m.Gutter(), 0);
}

} // namespace
