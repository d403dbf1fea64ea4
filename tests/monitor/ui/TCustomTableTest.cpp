/*
 * Tests a table helper that lays out multi-line cell text and drives a QTableWidget. LayoutText is
 * checked as a pure function of text, rectangle and font metrics. Cells and headers are checked
 * for ignoring writes out of range. Attaching to a grid is checked for sizing, header clicks
 * reported through OnHeaderClick, the OnDrawCell hook, and the default header coming back when the
 * table moves to another grid.
 */
#include "monitor/ui/TCustomTable.h"
#include "support/Wait.h"
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <typeinfo>

namespace {

TEST(TCustomTableTest, LinesAreCentredAndTabsSplitTheCell)
{
    const QFontMetrics fm(QApplication::font());
    const QRect r(10, 20, 120, 50);
    // Each line takes the font height plus 3 pixels. The two lines are centred vertically in the
    // 50-pixel rectangle, so the block starts at 20 + (50 - 2h) / 2.
    const int h = fm.height() + 3;
    const auto runs = TCustomTable::LayoutText("MPX [kHz]\nMin\tMax", r, fm);
    ASSERT_EQ(runs.size(), 3);
    const int top = 20 + (50 - 2 * h) / 2;
    EXPECT_EQ(runs[0].Text, "MPX [kHz]");
    EXPECT_EQ(runs[0].At, QPoint(10 + (120 - fm.horizontalAdvance("MPX [kHz]")) / 2, top));
    // Left half: 12 .. 68, right half: 72 .. 128.
    EXPECT_EQ(runs[1].Text, "Min");
    // A tab splits the line into two halves 56 px wide: 2 px are kept at each outer edge and 4 px
    // between the halves (10..130 becomes 12..68 and 72..128). Each word is centred in its half on
    // the second line.
    EXPECT_EQ(runs[1].At, QPoint(12 + (56 - fm.horizontalAdvance("Min")) / 2, top + h));
    EXPECT_EQ(runs[2].Text, "Max");
    EXPECT_EQ(runs[2].At, QPoint(72 + (56 - fm.horizontalAdvance("Max")) / 2, top + h));

    // Too wide for the cell: one pixel from the left edge.
    const auto wide = TCustomTable::LayoutText("a very long text indeed", QRect(0, 0, 20, 20), fm);
    ASSERT_EQ(wide.size(), 1);
    // Text wider than the cell is not given a negative offset; it starts at x = 1.
    EXPECT_EQ(wide[0].At.x(), 1);

    // Empty text gives no runs. A trailing newline adds no line, while a leading newline counts as
    // a line of its own, giving two runs.
    EXPECT_TRUE(TCustomTable::LayoutText("", r, fm).isEmpty());
    EXPECT_EQ(TCustomTable::LayoutText("one\n", r, fm).size(), 1);
    EXPECT_EQ(TCustomTable::LayoutText("\ntwo", r, fm).size(), 2);
}

TEST(TCustomTableTest, CellsHeadersAndClear)
{
    // The table has 3 columns by 2 rows; the grid test shows the first argument is the column
    // count. Column 3 and header 3 are out of range, so writes there are ignored and reads give
    // empty text.
    TCustomTable t(3, 2);
    t.SetCell(1, 1, "x");
    t.SetCell(3, 0, "outside"); // ignored
    t.SetHeader(0, "H0");
    t.SetHeader(3, "H3");       // ignored
    EXPECT_EQ(t.Cell(1, 1), "x");
    EXPECT_EQ(t.Cell(3, 0), "");
    EXPECT_EQ(t.Header(0), "H0");
    EXPECT_EQ(t.Header(3), "");
    // Clear empties the cells but keeps the headers.
    t.Clear();
    EXPECT_EQ(t.Cell(1, 1), "");
    EXPECT_EQ(t.Header(0), "H0");
}

TEST(TCustomTableTest, AttachedGridShowsTheTableAndReportsHeaderClicks)
{
    TCustomTable t(4, 50);
    QTableWidget first;
    QTableWidget second;
    t.AttachGrid(&first);
    EXPECT_EQ(first.columnCount(), 4);
    EXPECT_EQ(first.rowCount(), 50);
    // The header's height is computed by HeaderHeight from the header's own font metrics.
    EXPECT_EQ(first.horizontalHeader()->height(), TCustomTable::HeaderHeight(first.horizontalHeader()->fontMetrics()));
    EXPECT_EQ(first.selectionBehavior(), QAbstractItemView::SelectRows);

    int clicked = -1;
    t.OnHeaderClick = [&](int column) { clicked = column; };
    int drawn = 0;
    // rect is passed by reference, so the stage-1 hook can narrow the drawing area; here it takes
    // 16 px from the left.
    t.OnDrawCell = [&](int stage, int, QRect& rect, QPainter&, unsigned, int) {
        if (stage == 1) {
            ++drawn;
            rect.adjust(16, 0, 0, 0); // room for an icon
        }
    };
    first.resize(400, 300);
    first.show();
    ASSERT_TRUE(qmtest::WaitUntil([&] { return drawn > 0; }));

    QHeaderView* header = first.horizontalHeader();
    // A press and release 5 px inside section 2, sent straight to the header viewport, counts as a
    // click on column 2.
    const QPoint at(header->sectionViewportPosition(2) + 5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &press);
    QApplication::sendEvent(header->viewport(), &release);
    EXPECT_EQ(clicked, 2);

    // Attaching a second grid restores a plain QHeaderView on the first and installs the custom
    // header on the second.
    t.AttachGrid(&second);
    EXPECT_EQ(t.Grid(), &second);
    EXPECT_TRUE(typeid(*first.horizontalHeader()) == typeid(QHeaderView)); // default drawing back
    EXPECT_FALSE(typeid(*second.horizontalHeader()) == typeid(QHeaderView));
}

} // namespace
