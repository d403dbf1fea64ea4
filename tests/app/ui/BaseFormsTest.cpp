/*
 * Widget tests of the shared base windows: a countdown dialog, a stacked progress window, the
 * splash, the base form's show rule, the message box wrapper and the About window. Windows are
 * really shown, and tests wait on the event loop with WaitUntil or Spin. ModalScript answers each
 * modal window that opens with its next step, in the order given, and Remaining reports the steps
 * not used.
 */
#include "app/ui/TAboutForm.h"
#include "app/ui/TBaseForm.h"
#include "app/ui/TIcons.h"
#include "app/ui/TProgressForm.h"
#include "app/ui/TSplash.h"
#include "app/ui/TTimeredForm.h"
#include "support/ModalScript.h"
#include "support/Ui.h"
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

using qmtest::ModalScript;

TEST(BaseForms, CountdownWindowAnswersItselfWithOK)
{
    TTimeredForm f;
    // A short tick and a countdown of 10 end well inside the 30 s wait below, at which point the
    // dialog accepts itself.
    f.SetTickInterval(300);
    f.SetCountdown(10);
    f.SetText(QStringLiteral("Closing soon"));
    f.show();
    // After one tick the OK caption shows the remaining count in brackets.
    EXPECT_TRUE(qmtest::WaitUntil([&] { return f.btnOK->text() == QStringLiteral("OK [9]"); }, 10000));
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(qmtest::WaitUntil([&] { return !f.isVisible(); }, 30000));
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    EXPECT_EQ(f.Countdown(), 0);
    EXPECT_FALSE(f.btnCancel->isVisible());
}

TEST(BaseForms, ProgressWindowStacksItsPartsAndOnlyItsOwnerHidesIt)
{
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    TProgressForm p;
    // Memo, bar and cancel are stacked from the top with 8 pixels before each part and after the
    // last, and the info label is left out.
    p.SetParts(TProgressForm::ppMemo | TProgressForm::ppBar | TProgressForm::ppCancel); // 14
    EXPECT_FALSE(p.InfoLabel->isVisibleTo(&p));
    EXPECT_EQ(p.infoMemo->y(), 8);
    EXPECT_EQ(p.ProgressBar->y(), p.infoMemo->geometry().bottom() + 1 + 8);
    EXPECT_EQ(p.btnCancel->y(), p.ProgressBar->geometry().bottom() + 1 + 8);
    EXPECT_EQ(p.height(), p.btnCancel->geometry().bottom() + 1 + 8);
    EXPECT_EQ(p.width(), 386);

    // ShowModalLike shows the window and disables the owner.
    p.ShowModalLike(&owner);
    EXPECT_TRUE(p.isVisible());
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_FALSE(p.Cancelled());
    // Neither close nor Escape hides it, Cancel only sets the Cancelled flag, and only
    // HideProgress hides it and enables the owner again.
    p.close();
    qmtest::Key(&p, Qt::Key_Escape);
    qmtest::Spin(50);
    EXPECT_TRUE(p.isVisible());
    p.btnCancel->click();
    EXPECT_TRUE(p.Cancelled());
    p.HideProgress();
    EXPECT_FALSE(p.isVisible());
    EXPECT_TRUE(owner.isEnabled());

    // Changing the parts stacks them again, with cancel directly under the memo, and leaves the
    // memo empty.
    p.SetParts(TProgressForm::ppMemo | TProgressForm::ppCancel); // 10
    EXPECT_EQ(p.btnCancel->y(), p.infoMemo->geometry().bottom() + 1 + 8);
    EXPECT_TRUE(p.infoMemo->toPlainText().isEmpty());
}

TEST(BaseForms, SplashRepaintsOnlyForANewText)
{
    InitResources();
    TSplash s;
    // The about picture sets the splash to 450 by 330.
    s.SetPicture(TSplash::AboutPicture());
    EXPECT_EQ(s.size(), QSize(450, 330));
    s.SetText(QStringLiteral("Starting"));
    // Setting the same text again requests no repaint, and a different text requests exactly one.
    const int repaints = s.RepaintRequests();
    s.SetText(QStringLiteral("Starting"));
    EXPECT_EQ(s.RepaintRequests(), repaints);
    s.SetText(QStringLiteral("Load Groups"));
    EXPECT_EQ(s.RepaintRequests(), repaints + 1);
    QLabel* version = s.AddVersionLabel();
    // The version label is built from QM_VERSION with a fixed suffix.
    EXPECT_EQ(version->text(), QStringLiteral("Software Version: ") + QLatin1String(QM_VERSION) + QStringLiteral(".0 [ML]"));
    s.ShowSplash();
    EXPECT_TRUE(s.isVisible());
    // HideAfter hides the splash later, not at once.
    s.HideAfter(100);
    EXPECT_TRUE(s.isVisible());
    EXPECT_TRUE(qmtest::WaitUntil([&] { return !s.isVisible(); }, 10000));
}

TEST(BaseForms, ShowAndFrontWaitsWhileAModalWindowIsOpen)
{
    TBaseForm window;
    bool shownDuringModal = true;
    // The only step runs while the dialog below is in exec, where ShowAndFront must not show the
    // window.
    ModalScript script({[&](QWidget* modal) {
        window.ShowAndFront();
        shownDuringModal = window.isVisible();
        ModalScript::Reject(modal);
    }});
    QDialog modal;
    modal.exec();
    EXPECT_EQ(script.Remaining(), 0);
    EXPECT_FALSE(shownDuringModal);
    // With the modal dialog closed, the same call shows it.
    window.ShowAndFront();
    EXPECT_TRUE(window.isVisible());
}

TEST(BaseForms, MessageBoxShowsKindButtonsAndDefault)
{
    ModalScript script({[](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Confirm"));
        EXPECT_NE(box->button(QMessageBox::Ok), nullptr);
        EXPECT_EQ(box->button(QMessageBox::Yes), nullptr);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
        ModalScript::Press(w, QMessageBox::Cancel);
    }});
    // mkConfirmation gives a question icon titled Confirm, the mbOK | mbCancel mask gives OK and
    // Cancel but no Yes, mbCancel becomes the default, and the pressed button's value is returned.
    EXPECT_EQ(TBaseForm::MessageBox(QStringLiteral("Sure?"), mkConfirmation, mbOK | mbCancel, mbCancel), mbCancel);
    EXPECT_EQ(script.Remaining(), 0);
}

TEST(BaseForms, AboutWindowShowsVendorAndVersion)
{
    InitResources();
    TAboutForm about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(about.size(), QSize(450, 330));
    EXPECT_TRUE(about.VersionLabel->text().startsWith(QStringLiteral("Software Version: ")));
    EXPECT_FALSE(about.lbWeb->text().isEmpty());
    EXPECT_TRUE(about.btnOK->isDefault());
}
