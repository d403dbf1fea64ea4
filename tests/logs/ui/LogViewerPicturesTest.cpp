// The Viewer's two inner pages at the log manager's minimum size, the settings dialog on each
// page and the cursor info window with a record: every text fits its control. Saves the
// pictures into $QM_SHOT_DIR when set.
#include "logs/TDMLogMgr.h"
#include "logs/TMultiLogCollector.h"
#include "logs/ui/TCursorInfoForm.h"
#include "logs/ui/TLogChartPage.h"
#include "logs/ui/TLogManagerForm.h"
#include "logs/ui/TLogManagerSettingsForm.h"
#include "logs/ui/TLogViewerPage.h"
#include "SimLogStore.h"
#include "registry/TempDatabases.h"
#include "support/Ui.h"
#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Every shown label and button is at least as wide as its text asks.
void ExpectTextsFit(QWidget* w, const char* where)
{
    // Labels that are hidden, empty, word-wrapped or given an Ignored horizontal policy are
    // skipped, since their width need not follow their size hint.
    for (QLabel* label : w->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(w) || label->text().isEmpty() || label->wordWrap()
            || label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
            continue;
        EXPECT_GE(label->width(), label->sizeHint().width()) << where << ": " << label->text().toStdString();
    }
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (b->isVisibleTo(w) && !b->text().isEmpty()) {
            EXPECT_GE(b->width(), b->sizeHint().width()) << where << ": " << b->text().toStdString();
        }
    }
}

void Save(QWidget* w, const char* name)
{
    // Without QM_SHOT_DIR nothing is saved. With it, a directory that cannot be created fails the
    // test, and so does an image that cannot be written.
    const QByteArray env = qgetenv("QM_SHOT_DIR");
    if (env.isEmpty())
        return;
    const QString dir = QString::fromLocal8Bit(env);
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QString::fromLatin1(name))));
}

} // namespace

TEST(LogViewerPictures, PagesDialogAndCursorInfoAtTheMinimumSize)
{
    TempDatabases tmp;
    tmp.CreateLogDb();
    {
        TDMLogMgr dm(TLogDbLocation::Embedded(tmp.Dir()));
        TSimConfig c;
        c.Serial = "ABC12345";
        // One station and two alternative frequencies, logged every 120 s over two days. The
        // restart at 14:00:01 on the last day adds an interrupt for the chart to show.
        c.Stations = {TSimStation {88100, 55}};
        c.AltFreqs = {TSimAltFreq {87600, false}, TSimAltFreq {101300, true}};
        c.LogIntervalSeconds = 120;
        c.LogDays = 2;
        TSimLogFiles files(c);
        const QDateTime now(QDate(2013, 1, 5), QTime(23, 59, 59));
        files.AddRestart(QDateTime(now.date(), QTime(14, 0, 1)));
        logtest::StoreSimDays(dm, files, QStringLiteral("ABC12345"), QStringLiteral("Tower on the hill"), now);
    }
    TLogManagerForm f(tmp.Dir());
    f.Prepare();
    // Both marker kinds are turned on so the LOG View draws interrupt and file markers while its
    // texts are checked.
    f.Settings().SetVisualShown(TLogMgrSettings::vsInterruptMarkers, true);
    f.Settings().SetVisualShown(TLogMgrSettings::vsFileMarkers, true);
    f.ApplySettings();
    // The window starts at its minimum size, 800 by 540, and that size is checked again once the
    // page has settled.
    f.resize(f.minimumSize());
    f.ShowAndFront();
    ASSERT_TRUE(qmtest::WaitExposed(&f));
    auto* viewer = qobject_cast<TLogViewerPage*>(f.ViewerPage());
    ASSERT_NE(viewer, nullptr);
    f.pcMain->setCurrentWidget(viewer);
    viewer->lbFilterDevice->setCurrentRow(1);
    qmtest::Spin(200);
    EXPECT_EQ(f.size(), QSize(800, 540));
    ExpectTextsFit(viewer, "Filter");
    Save(&f, "log-viewer-filter.png");

    viewer->AddAllToPreview();
    ASSERT_TRUE(qmtest::WaitUntil([&] { return !viewer->Collecting(); }, 60000));
    TLogChartPage* view = viewer->LogView();
    view->MoveHCursor(80);
    // 14 * 3600 + 1800 is 52200 seconds of the day, 14:30:00, half an hour after the restart.
    view->MoveVCursor(14 * 3600 + 1800);
    qmtest::Spin(200);
    ExpectTextsFit(view, "LOG View");
    Save(&f, "log-viewer-logview.png");

    TCursorInfoForm* info = viewer->CursorInfo();
    info->ShowInFront();
    qmtest::Spin(100);
    ExpectTextsFit(info, "Cursor Info");
    Save(info, "cursor-info.png");

    // A separate dialog, loaded from the window's settings, is shown on each of its pages by tag
    // (1 to 3). Each page is checked and saved on its own.
    TLogManagerSettingsForm d;
    d.LoadSettings(f.Settings());
    d.show();
    for (int tag = 1; tag <= 3; ++tag) {
        d.SelectPageByTag(tag);
        qmtest::Spin(50);
        ExpectTextsFit(d.pcSettings->currentWidget(), "Settings");
        Save(&d, QStringLiteral("log-settings-%1.png").arg(tag).toLatin1().constData());
    }
}
