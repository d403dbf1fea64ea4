#include "logs/TDMLogMgr.h"
#include "logs/TDataSetFilter.h"
#include "logs/ui/TWidgetAdapters.h"
#include "registry/TempDatabases.h"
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
