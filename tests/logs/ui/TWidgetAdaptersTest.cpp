#include "logs/TDMLogMgr.h"
#include "logs/TDataSetFilter.h"
#include "logs/ui/TWidgetAdapters.h"
#include "registry/TempDatabases.h"
#include "support/Ui.h"
#include "support/Wait.h"
#include <QComboBox>
#include <QListWidget>
#include <gtest/gtest.h>

// The filter on real widgets: the user's choices refill the lists, the filter's own do not
// count as clicks, and the cascade enables and disables the widgets.
TEST(TWidgetAdapters, FilterDrivesListBoxAndComboBox)
{
    TempDatabases tmp;
    tmp.CreateLogDb();
    TDMLogMgr dm(TLogDbLocation::Embedded(tmp.Dir()));
    for (int d : {5, 6})
        dm.StoreLog(TLogKey {QStringLiteral("ABC12345"), 2013, 1, d, QStringLiteral("x.log")}, QStringLiteral("Tower"), "a");
    dm.StoreLog(TLogKey {QStringLiteral("ZZZ"), 2014, 2, 1, QStringLiteral("x.log")}, QStringLiteral("Other"), "a");

    QListWidget devices;
    QComboBox years;
    int ownClicks = 0;
    auto deviceAdapter = std::make_unique<TListWidgetAdapter>(&devices);
    deviceAdapter->SetOnClick([&] { ++ownClicks; });
    TDataSetFilter f(dm.Logs());
    f.AddPart(QStringLiteral("SERIAL"), std::move(deviceAdapter), QStringLiteral("Any Device"));
    f.AddPart(QStringLiteral("DY"), std::make_unique<TComboBoxAdapter>(&years), QStringLiteral("Any Year"));
    f.ResetLists();
    f.SetActive(true);
    EXPECT_EQ(ownClicks, 0) << "refills and selections by the filter are no clicks";
    ASSERT_EQ(devices.count(), 3);
    EXPECT_EQ(devices.currentRow(), 0);
    EXPECT_FALSE(years.isEnabled());

    devices.setCurrentRow(1); // the user picks ABC12345
    EXPECT_EQ(ownClicks, 1) << "the list's own handler runs after the filter's";
    EXPECT_EQ(dm.Logs()->RecordCount(), 2);
    EXPECT_EQ(devices.count(), 2);
    EXPECT_EQ(devices.currentItem()->text(), QStringLiteral("ABC12345"));
    ASSERT_TRUE(years.isEnabled());
    ASSERT_EQ(years.count(), 2);

    years.setCurrentIndex(1);
    Q_EMIT years.activated(1); // as the user's choice raises it
    EXPECT_EQ(f.BuildWhere().Literal(), QStringLiteral("WHERE SERIAL='ABC12345' AND DY=2013"));

    devices.setCurrentRow(0);
    EXPECT_EQ(dm.Logs()->RecordCount(), 3);
    EXPECT_FALSE(years.isEnabled());
    EXPECT_EQ(years.currentIndex(), 0);
}

// A click on a list refills it while the mouse is still on it: the chosen item stays selected
// where the refill put it, not only current.
TEST(TWidgetAdapters, ClickedItemStaysSelectedAfterTheRefill)
{
    TempDatabases tmp;
    tmp.CreateLogDb();
    TDMLogMgr dm(TLogDbLocation::Embedded(tmp.Dir()));
    for (const char* serial : {"AAA", "BBB", "CCC"})
        dm.StoreLog(TLogKey {QString::fromLatin1(serial), 2013, 1, 5, QStringLiteral("x.log")}, QStringLiteral("Tower"), "a");
    QListWidget devices;
    TDataSetFilter f(dm.Logs());
    f.AddPart(QStringLiteral("SERIAL"), std::make_unique<TListWidgetAdapter>(&devices), QStringLiteral("Any Device"));
    f.ResetLists();
    f.SetActive(true);
    devices.resize(200, 200);
    devices.show();
    ASSERT_TRUE(qmtest::WaitExposed(&devices));
    ASSERT_EQ(devices.count(), 4);

    // "CCC", the fourth row, becomes the second once the list holds only what it selects.
    qmtest::Click(devices.viewport(), devices.visualItemRect(devices.item(3)).center());
    qmtest::Spin(50);
    ASSERT_EQ(devices.count(), 2);
    ASSERT_EQ(devices.currentRow(), 1);
    EXPECT_EQ(f.BuildWhere().Literal(), QStringLiteral("WHERE SERIAL='CCC'"));
    EXPECT_TRUE(devices.item(1)->isSelected());
    EXPECT_EQ(devices.selectedItems().size(), 1);
}
