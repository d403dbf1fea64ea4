#include "app/ui/TIcons.h"
#include "registry/ui/TIPByteEdit.h"
#include "registry/ui/TIPEdit.h"
#include "support/Ui.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
class IPEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        ip = new TIPEdit(&window);
        after = new QLineEdit(&window);
        layout->addWidget(ip);
        layout->addWidget(after);
        window.show();
        ASSERT_TRUE(qmtest::WaitActive(&window));
    }
    QWidget window;
    TIPEdit* ip = nullptr;
    QLineEdit* after = nullptr;
};
} // namespace

TEST_F(IPEditTest, TextSetReadsPartsModulo256AndLeavesTheRest)
{
    struct Case {
        const char* start;
        const char* set;
        const char* expect;
    } cases[] = {
        {"1.2.3.4", "192.168.1.21", "192.168.1.21"},
        {"1.2.3.4", "10.0.0", "10.0.0.4"},          // fields past the last part keep their text
        {"1.2.3.4", " 300.-1.abc.7 ", "44.255.0.7"}, // not a number reads as 0
        {"1.2.3.4", "9.8.7.6.5", "9.8.7.6"},         // at most four parts
        {"1.2.3.4", "", "0.2.3.4"},
    };
    for (const Case& c : cases) {
        ip->SetText(QLatin1String(c.start));
        ip->SetText(QLatin1String(c.set));
        EXPECT_EQ(ip->Text(), QLatin1String(c.expect)) << c.set;
    }
}

TEST_F(IPEditTest, ValueIsMostSignificantOctetFirst)
{
    ip->SetText(QStringLiteral("192.168.1.21"));
    EXPECT_EQ(ip->Value(), 0xC0A80115u);
    ip->SetValue(0xE9FFFFFFu);
    EXPECT_EQ(ip->Text(), QStringLiteral("233.255.255.255"));
    ip->Field(0)->setText(QStringLiteral("x"));
    EXPECT_EQ(ip->Value(), 0x00FFFFFFu);
}

TEST_F(IPEditTest, TypingDotsMovesThroughTheFields)
{
    ip->FocusField(0);
    ASSERT_TRUE(qmtest::WaitUntil([&] { return ip->Field(0)->hasFocus(); }));
    qmtest::Type(QStringLiteral("1.2.3.4"));
    EXPECT_EQ(ip->Text(), QStringLiteral("1.2.3.4"));
    EXPECT_TRUE(ip->Field(3)->hasFocus());
    // In the last field a dot goes nowhere and is not typed; letters are dropped.
    qmtest::Type(QStringLiteral(".a-"));
    EXPECT_EQ(ip->Field(3)->text(), QStringLiteral("4"));
    qmtest::Key(ip->Field(3), Qt::Key_Backspace);
    EXPECT_EQ(ip->Field(3)->text(), QString());
}

TEST_F(IPEditTest, LeavingAFieldReducesItModulo256)
{
    ip->FocusField(1);
    ip->Field(1)->setText(QStringLiteral("300"));
    after->setFocus();
    ASSERT_TRUE(qmtest::WaitUntil([&] { return after->hasFocus(); }));
    EXPECT_EQ(ip->Field(1)->text(), QStringLiteral("44"));
    ip->FocusField(2);
    ip->Field(2)->clear();
    after->setFocus();
    ASSERT_TRUE(qmtest::WaitUntil([&] { return after->hasFocus(); }));
    EXPECT_EQ(ip->Field(2)->text(), QStringLiteral("0"));
}

TEST_F(IPEditTest, EventsAndEnabled)
{
    int changed = 0, clicked = 0, entered = 0;
    QObject::connect(ip, &TIPEdit::Changed, [&] { ++changed; });
    QObject::connect(ip, &TIPEdit::Clicked, [&] { ++clicked; });
    QObject::connect(ip, &TIPEdit::Entered, [&] { ++entered; });
    ip->Field(2)->setText(QStringLiteral("7"));
    EXPECT_EQ(changed, 1);
    qmtest::Click(ip->Dot(0));
    qmtest::Click(ip->Field(1));
    EXPECT_EQ(clicked, 2);
    // Tabbing into the editor lands in the first field.
    after->setFocus();
    ASSERT_TRUE(qmtest::WaitUntil([&] { return after->hasFocus(); }));
    ip->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(qmtest::WaitUntil([&] { return ip->Field(0)->hasFocus(); }));
    EXPECT_GE(entered, 1);
    ip->setEnabled(false);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(ip->Field(i)->isEnabled());
    EXPECT_FALSE(ip->Dot(0)->isEnabled());
}
