// The Maintenance page at the device window's minimum size: every text fits its label and
// nothing needs scrolling. Saves maintenance.png into $QM_SHOT_DIR when set.
#include "config/ui/TMaintenanceForm.h"
#include "monitor/ui/DeviceFormFixture.h"
#include "monitor/ui/TTuningPanel.h"
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

using namespace devform;
using qmtest::WaitUntil;

namespace {

// Uses the plain device window fixture, without the settings part, and only the Maintenance page
// is measured.
TEST_F(DeviceFormFixture, MaintenancePagePictureAtTheMinimumSize)
{
    TSimConfig c;
    QString error;
    // Failing paths make the Fail texts and the error icon appear, so their widths are checked at
    // the minimum size too.
    ASSERT_TRUE(c.Apply("test_fail", "primary:535,gsm3", &error));
    c.StatusIntervalMs = 300;
    StartSim(c);
    MakeDevice();
    form->resize(form->minimumSize());
    ShowAndConnect();
    ASSERT_TRUE(WaitLive());
    TMaintenanceForm* p = form->Maintenance;
    form->pcMain->setCurrentWidget(form->tabMaintenance);
    ASSERT_TRUE(WaitUntil([&] { return p->lbMAC->text() != "MAC: ?\?-?\?-?\?-?\?-?\?-?\?" && !p->lbDeviceDate->text().isEmpty(); }, kWaitMs));
    p->btnRequestTest->click();
    ASSERT_TRUE(WaitUntil([&] { return p->lbPrimaryEmail->text() == "Primary Email: Fail"; }, kWaitMs));
    qmtest::Spin(500);
    // The usual client size, widened where the panel's presets and commands need it.
    EXPECT_EQ(form->size(), QSize(std::max(776, form->Panel->minimumSizeHint().width()), 585));

    const auto* scroll = p->findChild<QScrollArea*>("sbMaintenance");
    ASSERT_NE(scroll, nullptr);
    // A scroll bar maximum of 0 means the whole page fits without scrolling.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "the page scrolls at the minimum size";
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    for (QLabel* label : p->findChildren<QLabel*>()) {
        // Word-wrapped labels are skipped because they can be narrower than their one-line size
        // hint; hidden and empty labels show nothing to measure.
        if (!label->isVisibleTo(p) || label->text().isEmpty() || label->wordWrap())
            continue;
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString() << ": " << label->text().toStdString();
    }
    for (QPushButton* button : p->findChildren<QPushButton*>())
        if (button->isVisibleTo(p))
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->objectName().toStdString();

    const QByteArray env = qgetenv("QM_SHOT_DIR");
    // Without QM_SHOT_DIR, the picture goes to a shots folder under the program's directory.
    const QString dir = env.isEmpty() ? programDir.filePath("shots") : QString::fromLocal8Bit(env);
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(form->grab().save(QDir(dir).filePath("maintenance.png")));
}

} // namespace
