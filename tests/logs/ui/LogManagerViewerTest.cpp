/*
 * Opens the log manager window over a temporary log database that holds one simulated day from one
 * receiver. It checks three things: the shared settings dialog opens at the page matching the tab
 * in front, the other main tabs are off while the Viewer collects, and hiding the window hides the
 * cursor info window as well.
 */
#include "logs/TDMLogMgr.h"
#include "logs/ui/TCursorInfoForm.h"
#include "logs/ui/TDownloaderPage.h"
#include "logs/ui/TLogChartPage.h"
#include "logs/ui/TLogManagerForm.h"
#include "logs/ui/TLogManagerSettingsForm.h"
#include "logs/ui/TLogViewerPage.h"
#include "SimLogStore.h"
#include "registry/TempDatabases.h"
#include "support/ModalScript.h"
#include "support/Ui.h"
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

// The Viewer page inside the window: one settings dialog for every page, opened at the page
// that fits; the other pages are off while logs are collected; hiding takes the cursor info
// window along.
TEST(LogManagerViewer, WindowHostsTheViewer)
{
    TempDatabases tmp;
    tmp.CreateLogDb();
    {
        // The store lives only inside this scope, so it is closed before the form opens the same
        // directory.
        TDMLogMgr dm(TLogDbLocation::Embedded(tmp.Dir()));
        TSimConfig c;
        c.LogDays = 1;
        logtest::StoreSimDays(dm, TSimLogFiles(c), QStringLiteral("ABC12345"), QStringLiteral("Tower"), QDateTime(QDate(2013, 1, 5), QTime(23, 59, 59)));
    }
    TLogManagerForm f(tmp.Dir());
    f.Prepare();
    auto* viewer = qobject_cast<TLogViewerPage*>(f.ViewerPage());
    ASSERT_NE(viewer, nullptr);
    // Two rows: the Any Device entry and the one stored receiver.
    EXPECT_EQ(viewer->lbFilterDevice->count(), 2);
    EXPECT_TRUE(f.Downloader()->btnSettings->isEnabled());

    int opened = 0;
    // Builds a modal-script step that checks the dialog's page tag, counts it and rejects it. The
    // Downloader gives tag 1 and the LOG View tag 3, and tag 1 comes back once the Downloader is
    // in front again.
    auto expectPage = [&](int tag) {
        return [&opened, tag](QWidget* w) {
            auto* d = qobject_cast<TLogManagerSettingsForm*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->ActivePageTag(), tag);
            ++opened;
            d->reject();
        };
    };
    {
        qmtest::ModalScript script({expectPage(1)});
        f.Downloader()->btnSettings->click();
    }
    f.pcMain->setCurrentWidget(viewer);
    viewer->pcViewer->setCurrentWidget(viewer->LogView());
    {
        qmtest::ModalScript script({expectPage(3), expectPage(1)});
        viewer->LogView()->btnSettings->click();
        f.pcMain->setCurrentWidget(f.Downloader()); // the LOG View behind another page
        f.Downloader()->btnSettings->click();
    }
    EXPECT_EQ(opened, 3);

    f.pcMain->setCurrentWidget(viewer);
    viewer->lbFilterDevice->setCurrentRow(1);
    // While collecting, only the Viewer tab (index 1) stays enabled; tabs 0 and 2 come back when
    // collecting ends.
    viewer->AddToPreview();
    EXPECT_TRUE(viewer->Collecting());
    EXPECT_FALSE(f.pcMain->isTabEnabled(0));
    EXPECT_FALSE(f.pcMain->isTabEnabled(2));
    EXPECT_TRUE(f.pcMain->isTabEnabled(1));
    ASSERT_TRUE(qmtest::WaitUntil([&] { return !viewer->Collecting(); }, 60000));
    EXPECT_TRUE(f.pcMain->isTabEnabled(0));
    EXPECT_TRUE(f.pcMain->isTabEnabled(2));

    f.ShowAndFront();
    viewer->LogView()->btnCursorInfo->click();
    EXPECT_TRUE(viewer->CursorInfo()->isVisible());
    f.hide();
    EXPECT_FALSE(viewer->CursorInfo()->isVisible());
}
