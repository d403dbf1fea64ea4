/*
 * Checks two indicator widgets without a receiver. The first is a lamp control that shows one
 * image from a shared image list, chosen by its enabled state. The second is a status bar whose
 * blink swaps the bar and text colours on a timer. A paint-counting event filter checks that the
 * lamp repaints only when its shown state or its list changes, and that it forgets a list that is
 * destroyed.
 */
#include "monitor/ui/TDeviceStatusBar.h"
#include "monitor/ui/TDualImage1.h"
#include "monitor/ui/TImageList.h"
#include "support/Wait.h"
#include <QEvent>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Counts the paint events a widget receives.
class TPaintCounter : public QObject {
public:
    // Grows by one per Paint event. It is read after spinning the event loop, because paints are
    // queued.
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++Count;
        // Returning false lets the event through, so the widget still paints while being counted.
        return false;
    }
};

TEST(TDualImage1Test, ShowsStartIndexWhenLitAndTheNextOneWhenNot)
{
    QWidget panel;
    TImageList* lamps = MakeStatusLamps(&panel);
    auto* g = new TDualImage1(&panel);
    // The control is 30x30 until it has a list; after SetStates and SetStartIndex it takes the
    // 16x16 lamp size. With start index 2 it shows image 3 while disabled and image 2 while
    // enabled.
    EXPECT_EQ(g->size(), QSize(30, 30));
    g->SetStates(lamps);
    g->SetStartIndex(2);
    EXPECT_EQ(g->size(), QSize(16, 16));
    EXPECT_EQ(g->ShownIndex(), 3);
    g->SetEnabled(true);
    EXPECT_EQ(g->ShownIndex(), 2);
    EXPECT_EQ(g->grab().toImage().pixelColor(8, 8).green() > 150, true); // the green lamp is lit

    TPaintCounter counter;
    g->installEventFilter(&counter);
    panel.show();
    ASSERT_TRUE(qmtest::WaitUntil([&] { return counter.Count > 0; }));
    qmtest::Spin(200); // let the first expose settle
    // Counting starts only after the first expose has settled, so a late initial paint is not
    // mistaken for a repaint.
    const int painted = counter.Count;
    g->SetEnabled(true); // the state it already has: no repaint
    g->SetStartIndex(2);
    qmtest::Spin(50);
    EXPECT_EQ(counter.Count, painted);
    g->SetEnabled(false);
    EXPECT_TRUE(qmtest::WaitUntil([&] { return counter.Count > painted; }));

    // Image 3 is the one shown after SetEnabled(false), so replacing it must repaint.
    lamps->Replace(3, QPixmap(16, 16)); // a change of the list's content repaints
    const int before = counter.Count;
    EXPECT_TRUE(qmtest::WaitUntil([&] { return counter.Count > before; }));

    delete lamps; // the control forgets a destroyed list
    EXPECT_EQ(g->States(), nullptr);
    // The repaint after the list is deleted must not touch the freed list.
    g->repaint();
}

TEST(TDeviceStatusBarTest, BlinkSwapsTheColoursUntilAStateWithoutBlink)
{
    TDeviceStatusBar bar;
    bar.resize(300, 23);
    // A 20 ms blink period makes the phase flip quickly. The first phase paints the bar colour,
    // yellow, and the next paints the text colour, black, at the same pixel.
    bar.SetBlinkMs(20);
    bar.SetStatus("Connecting", Qt::yellow, true, Qt::black);
    EXPECT_TRUE(bar.Blinking());
    EXPECT_FALSE(bar.PhaseOn());
    EXPECT_EQ(bar.grab().toImage().pixelColor(150, 2), QColor(Qt::yellow));
    ASSERT_TRUE(qmtest::WaitUntil([&] { return bar.PhaseOn(); }));
    EXPECT_EQ(bar.grab().toImage().pixelColor(150, 2), QColor(Qt::black));

    bar.SetStatus("Connected", Qt::green, false, Qt::black);
    EXPECT_FALSE(bar.Blinking());
    EXPECT_FALSE(bar.PhaseOn());
    EXPECT_EQ(bar.Text(), "Connected");
    // 60 ms is three blink periods, so a running timer would have flipped the phase by now.
    qmtest::Spin(60);
    EXPECT_FALSE(bar.PhaseOn());
    const QImage img = bar.grab().toImage();
    EXPECT_EQ(img.pixelColor(150, 2), QColor(Qt::green));
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::black)); // framed in the text colour
}

} // namespace
