/*
 * Tests TBalloon's layout, tail placement, hiding and focus behaviour against a shown host window
 * that holds two line edits. One edit is the anchor and the other only holds focus. Each test
 * builds its own balloon on the host, sets anchor modes and content, then checks positions, sizes
 * or visibility. TipOf works out the tail tip from the balloon's own size and position alone, so
 * the anchor geometry is checked against a second calculation.
 */
#include "app/ui/TIcons.h"
#include "map/ui/TBalloon.h"
#include "support/Ui.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// Screen point of the tail's tip: the corner of the triangle that reaches the anchor.
QPoint TipOf(const TBalloon& b)
{
    const int W = b.width(), H = b.height(), to = TBalloon::TailOffset;
    // Entry i is the tip for TailPosition i. Tails 0 and 1 end on the bottom edge (y = H), tails 2
    // and 3 two pixels below the top. Tails 0 and 2 sit TailOffset in from the right, tails 1 and
    // 3 TailOffset in from the left.
    const QPoint local[] = {{W - to, H}, {to, H}, {W - to, 2}, {to, 2}};
    return b.pos() + local[b.TailPosition()];
}

class BalloonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitResources();
        host.setGeometry(200, 200, 400, 300);
        anchor = new QLineEdit(&host);
        // The odd width of 101 and height of 21 make both centre coordinates fall on a half pixel.
        anchor->setGeometry(50, 60, 101, 21);
        other = new QLineEdit(&host);
        // This edit only holds the focus in ShowingNeverTakesTheFocus.
        other->setGeometry(50, 120, 100, 21);
        host.show();
        // Global positions and focus are only meaningful once the host is actually on screen.
        ASSERT_TRUE(qmtest::WaitExposed(&host));
    }
    QWidget host;
    QLineEdit* anchor = nullptr;
    QLineEdit* other = nullptr;
};
} // namespace

TEST_F(BalloonTest, EmptyBalloonIsTwentyByThirty)
{
    TBalloon b(&host);
    b.Layout();
    EXPECT_EQ(b.size(), QSize(20, 30));
    EXPECT_TRUE(b.TitleLabel()->isHidden());
    EXPECT_TRUE(b.IconLabel()->isHidden());
}

TEST_F(BalloonTest, TailPositionFollowsModesAndTipTouchesAnchor)
{
    struct Case {
        int h, v, tail;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {2, 1, 1}, {0, 1, 2}, {0, 2, 2}, {1, 1, 3}, {1, 2, 3}, {2, 2, 3}};
    const QPoint tl = anchor->mapToGlobal(QPoint(0, 0));
    for (const Case& c : cases) {
        TBalloon b(&host);
        b.SetCaption(QStringLiteral("Title"));
        b.AddControl(new QLabel(QStringLiteral("some content")));
        b.SetHorzAnchor(c.h);
        b.SetVertAnchor(c.v);
        b.SetAnchorControl(anchor);
        SCOPED_TRACE(testing::Message() << "modes " << c.h << "," << c.v);
        EXPECT_EQ(b.TailPosition(), c.tail);
        // Centre of an odd width of 101 rounds half to even: 50.5 -> 50.
        const int x = c.h == 0 ? tl.x() : c.h == 1 ? tl.x() + 50 : tl.x() + 101;
        // The vertical centre works the same way: 21 / 2 = 10.5 gives 10.
        const int y = c.v == 0 ? tl.y() : c.v == 1 ? tl.y() + 10 : tl.y() + 21;
        EXPECT_EQ(b.AnchorPoint(), QPoint(x, y));
        // The independently computed tip must land exactly on the anchor point for every mode
        // pair.
        EXPECT_EQ(TipOf(b), b.AnchorPoint());
    }
}

TEST_F(BalloonTest, BelowBottomCentreExtendsRightWithTailTopLeft)
{
    TBalloon b(&host);
    b.SetHorzAnchor(1);
    b.SetVertAnchor(2);
    b.SetAnchorControl(anchor);
    const QPoint a = b.AnchorPoint();
    EXPECT_EQ(b.TailPosition(), 3);
    // Tail 3 has its tip at (TailOffset, 2) inside the balloon, so the balloon's origin is the
    // anchor point minus that offset.
    EXPECT_EQ(b.pos(), QPoint(a.x() - TBalloon::TailOffset, a.y() - 2));
}

TEST_F(BalloonTest, ContentStacksBelowTitleAndMovesDownForTopTail)
{
    for (int vert : {0, 2}) {
        TBalloon b(&host);
        auto* first = new QLabel(QStringLiteral("first"));
        b.AddControl(first);
        b.SetHorzAnchor(1);
        b.SetVertAnchor(vert);
        b.SetAnchorControl(anchor);
        // Vertical mode 2 puts the tail on top (tail 2 or 3), so the content is pushed down by the
        // tail's height.
        const int th = vert == 2 ? TBalloon::TailHeight : 0;
        // Without a caption the first control starts at the margin.
        EXPECT_EQ(first->pos(), QPoint(TBalloon::Margin, TBalloon::Margin + th));
        b.SetCaption(QStringLiteral("Info"));
        b.Layout();
        EXPECT_FALSE(b.TitleLabel()->isHidden());
        EXPECT_EQ(b.IconLabel()->pos(), QPoint(TBalloon::Margin, TBalloon::Margin + th));
        EXPECT_GE(first->y(), b.TitleLabel()->geometry().bottom() + 1);
        // The last control ends 5 + 5 pixels above the body's margin; a bottom tail adds its height below.
        EXPECT_EQ(b.height(), first->y() + first->height() + 10 + (vert == 2 ? 0 : TBalloon::TailHeight));
    }
}

TEST_F(BalloonTest, HidesAfterItsTimeOrWhenClickedButNotWithZero)
{
    TBalloon b(&host);
    b.SetCaption(QStringLiteral("Info"));
    // A nonzero HideAfter must make the balloon hide by itself within the wait limit.
    b.HideAfter = 300;
    b.SetAnchorControl(anchor);
    b.show();
    EXPECT_TRUE(b.isVisible());
    EXPECT_TRUE(qmtest::WaitUntil([&] { return !b.isVisible(); }, 10000));

    // Zero turns auto-hiding off: after spinning twice the earlier delay it is still shown, and
    // only a click hides it.
    b.HideAfter = 0;
    b.show();
    qmtest::Spin(600);
    EXPECT_TRUE(b.isVisible());
    qmtest::Click(&b, QPoint(b.width() / 2, b.height() / 2));
    EXPECT_FALSE(b.isVisible());
}

TEST_F(BalloonTest, ShowingNeverTakesTheFocus)
{
    // The host must be the active window before focus can be tested.
    ASSERT_TRUE(qmtest::WaitActive(&host));
    other->setFocus();
    ASSERT_TRUE(qmtest::WaitUntil([&] { return other->hasFocus(); }));
    TBalloon b(&host);
    b.SetCaption(QStringLiteral("Error"));
    b.SetAnchorControl(anchor);
    b.show();
    qmtest::Spin(100);
    EXPECT_TRUE(b.isVisible());
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(QApplication::activeWindow(), &host);
    // The balloon stays above other windows even though it never activates.
    EXPECT_TRUE(b.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(BalloonTest, UnknownIconKeepsTheCurrentOne)
{
    TBalloon b(&host);
    b.SetIcon(QStringLiteral("ERROR"));
    // The cache key identifies the pixmap, so an unchanged key means an unknown name did not
    // replace it.
    const qint64 key = b.IconLabel()->pixmap().cacheKey();
    ASSERT_FALSE(b.IconLabel()->pixmap().isNull());
    b.SetIcon(QStringLiteral("NO_SUCH_ICON"));
    EXPECT_EQ(b.IconLabel()->pixmap().cacheKey(), key);
}
