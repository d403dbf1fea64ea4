/*
 * Exercises the Qt widget helpers and the chart helpers. These cover enabling a widget tree,
 * deciding whether a widget is really on screen, and painting a colour swatch onto a tool button.
 * They also cover converting stored colour integers to QColor and back, applying a device record's
 * colours to a QCustomPlot, and placing cursor and line labels. Each test builds its own widgets
 * and charts, so no test depends on another.
 */
#include "monitor/ui/ChartHelpers.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/ui/WidgetHelpers.h"
#include "registry/TDeviceConfig.h"
#include "support/Wait.h"
#include <QCheckBox>
#include <QPainter>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(WidgetHelpersTest, TreeEnableReachesEveryChildButNotTheControl)
{
    QWidget page;
    auto* box = new QWidget(&page);
    auto* deep = new QCheckBox(box);
    // The page passed in stays enabled while every descendant below it is disabled, however deep;
    // enabling again reaches the same depth.
    SetTreeEnabled(&page, false);
    EXPECT_TRUE(page.isEnabled());
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(deep->isEnabled());
    SetTreeEnabled(&page, true);
    EXPECT_TRUE(deep->isEnabled());
}

TEST(WidgetHelpersTest, MinimisedOrHiddenWindowsAreNotShowing)
{
    QWidget window;
    auto* page = new QWidget(&window);
    window.resize(200, 100);
    // Before the window is shown, nothing inside it counts as showing.
    EXPECT_FALSE(IsShowing(page));
    window.show();
    // Showing is polled for rather than checked once, because the window is not yet reported as
    // showing when show() returns.
    ASSERT_TRUE(qmtest::WaitUntil([&] { return IsShowing(page); }));
    page->hide();
    EXPECT_FALSE(IsShowing(page));
    page->show();
    window.showMinimized();
    EXPECT_TRUE(page->isVisible()); // Qt still calls it visible
    // IsShowing must therefore look at the window's state, not only at isVisible().
    EXPECT_FALSE(IsShowing(page));
}

TEST(WidgetHelpersTest, ColourSwatchFillsTheGlyphAndTakesOverTheClick)
{
    QToolButton button;
    button.resize(40, 24);
    int first = 0;
    int second = 0;
    PaintColorSwatch(&button, QColor(10, 20, 30), false, [&] { ++first; });
    // The icon is set to 32 by 16 whatever the button's own size.
    EXPECT_EQ(button.iconSize(), QSize(32, 16));
    const QImage glyph = button.icon().pixmap(button.iconSize()).toImage();
    // Pixel (5, 5) lies inside the glyph and carries exactly the colour passed in.
    EXPECT_EQ(glyph.pixelColor(5, 5), QColor(10, 20, 30));
    PaintColorSwatch(&button, Qt::red, true, [&] { ++second; });
    EXPECT_EQ(button.iconSize(), QSize(32, 16));
    // The second call replaced the first handler rather than adding to it, so one click raises
    // only second.
    button.click();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    PaintColorSwatch(&button, Qt::blue, true); // no handler: the click stays
    button.click();
    // The handler from the previous call is still attached, so the count reaches 2.
    EXPECT_EQ(second, 2);
}

TEST(WidgetHelpersTest, StoredColoursConvert)
{
    // Stored colours keep red in the low byte and blue in the third, so 0x00332211 reads as red
    // 0x11, green 0x22, blue 0x33, and converting back gives the same number.
    EXPECT_EQ(ToQColor(0x00332211), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(FromQColor(QColor(0x11, 0x22, 0x33)), 0x00332211u);
}

TEST(ChartHelpersTest, ChartColoursFromTheRecord)
{
    TDeviceConfig config;
    config.SetBackgroundColor(0x00000000);
    config.SetAxisColor(0x0000FFFF);   // yellow
    config.SetGridColor(0x00404040);
    config.SetCursorColor(0x00FF0000); // blue
    config.SetLineWidth(3);

    QCustomPlot chart;
    QCPGraph* series = chart.addGraph();
    auto* cursor = new QCPItemStraightLine(&chart);
    auto* fixed = new QCPItemStraightLine(&chart);
    auto* band = new QCPItemRect(&chart);
    SetChartTag(cursor, 255);
    SetChartTag(band, 1);
    fixed->setPen(QPen(Qt::red));
    band->setBrush(QBrush(Qt::green));

    // Tags decide which items follow the record. Tag 255 and tag 1 both take the cursor colour,
    // the line as its pen and the rectangle as its brush, while the untagged line keeps its own
    // pen.
    ApplyChartColours(&chart, config);
    EXPECT_EQ(chart.xAxis->basePen().color(), QColor(Qt::yellow));
    EXPECT_EQ(chart.yAxis->tickLabelColor(), QColor(Qt::yellow));
    EXPECT_EQ(chart.xAxis->grid()->pen().color(), QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(cursor->pen().color(), QColor(Qt::blue));
    EXPECT_EQ(fixed->pen().color(), QColor(Qt::red)); // tag 0 keeps its colour
    EXPECT_EQ(band->brush().color(), QColor(Qt::blue));
    // The record's line width of 3 reaches the graph's pen.
    EXPECT_EQ(series->pen().width(), 3);
}

TEST(ChartHelpersTest, LabelBoxSitsOnTheCursor)
{
    QCustomPlot chart;
    chart.resize(400, 300);
    chart.xAxis->setRange(0, 100);
    // replot() lays out the axis rect so that coordToPixel and rect() below return real positions.
    chart.replot();
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        DrawCursorLabel(p, &chart, "50.0", 50, Qt::blue, true, true);
    }
    const int x = int(chart.xAxis->coordToPixel(50));
    const int top = chart.axisRect()->rect().top();
    // The label box is drawn above the axis rect and centred on the cursor's x. Four pixels above
    // the top edge lies its blue frame, and two above and twelve to the left lies its pale fill.
    EXPECT_EQ(img.pixelColor(x, top - 4), QColor(Qt::blue));          // the frame
    EXPECT_EQ(img.pixelColor(x - 12, top - 2), QColor(0xFF, 0xFF, 0xDD)); // the filling
}

// A line at 0 % or 100 % lies on the plot's edge; its label stays inside, frame and all.
TEST(ChartHelpersTest, LineLabelStaysInsideThePlot)
{
    const QRect plot(40, 10, 500, 300);
    const QSize text(120, 14);
    for (bool right : {false, true}) {
        const QRect middle = LabelBoxOnLine(plot, text, 150, right);
        EXPECT_EQ(middle.center().y(), 150);
        // Away from the edges the box is centred on the line's y and set 10 pixels in from its
        // side; here plot.right() is 539, so a right-hand box ends at x 529.
        EXPECT_EQ(right ? middle.right() : middle.left(), right ? plot.right() - 10 : plot.left() + 10);
        for (int y : {plot.bottom(), plot.bottom() + 30, plot.top(), plot.top() - 30}) {
            const QRect box = LabelBoxOnLine(plot, text, y, right);
            // At or beyond either edge the box is moved so that it and a 4-pixel margin all round
            // fit inside the plot, without being shrunk.
            EXPECT_TRUE(plot.contains(box.adjusted(-4, -4, 4, 4))) << y;
            EXPECT_EQ(box.size(), text);
        }
    }
}

} // namespace
