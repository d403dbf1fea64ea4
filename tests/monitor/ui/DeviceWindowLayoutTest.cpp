// The device window at its minimum client size: every text of the RDS page, the deviation page
// and the presets is shown whole, neither squeezed, nor cut by its box, nor lying over another.
#include "DeviceFormFixture.h"
#include "support/Ui.h"
#include "monitor/DeviceFormTexts.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/ui/TDeviationPage.h"
#include "monitor/ui/TDualImage1.h"
#include "monitor/ui/TImageList.h"
#include "monitor/ui/TLedMatrix.h"
#include "monitor/ui/TRdsPage.h"
#include "monitor/ui/TTuningPanel.h"
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <algorithm>

using namespace devform;
using qmtest::WaitUntil;

namespace {

// Walks up from w's parent to page and reports whether a scroll area, combo box or spin box lies
// between; LayoutFaults leaves such widgets out of its checks.
bool InsideScrollArea(QWidget* w, QWidget* page)
{
    for (QWidget* p = w->parentWidget(); p && p != page; p = p->parentWidget())
        if (qobject_cast<QAbstractScrollArea*>(p) || qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p))
            return true;
    return false;
}

QString Name(QWidget* w)
{
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w))
        text = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        text = b->text();
    // Class name, object name and quoted text, used in the fault messages.
    return QStringLiteral("%1 %2 \"%3\"").arg(QLatin1String(w->metaObject()->className()), w->objectName(), text);
}

// What keeps the texts of `page` from being read whole.
QStringList LayoutFaults(QWidget* page)
{
    std::vector<QWidget*> leaves;
    // Collects the visible widgets that show text or images: non-empty labels, line edits, combo
    // boxes, buttons, LED matrices and dual images.
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(page) || InsideScrollArea(w, page))
            continue;
        const QLabel* label = qobject_cast<QLabel*>(w);
        if ((label && !label->text().isEmpty()) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)
            || qobject_cast<QAbstractButton*>(w) || qobject_cast<TLedMatrix*>(w) || qobject_cast<TDualImage1*>(w))
            leaves.push_back(w);
    }
    QStringList faults;
    // Rectangle of a widget in page coordinates, so widgets under different parents can be
    // compared.
    const auto on = [&](QWidget* w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); };
    for (QWidget* w : leaves) {
        // A widget is squeezed when it is smaller than its minimum size hint or minimum size; a
        // word-wrapped label may have any width and only needs the height its text takes at its
        // current width.
        QSize need = w->minimumSizeHint().expandedTo(w->minimumSize());
        if (auto* l = qobject_cast<QLabel*>(w); l && l->wordWrap())
            need = QSize(0, l->heightForWidth(l->width()));
        if (w->width() < need.width() || w->height() < need.height())
            faults << QStringLiteral("squeezed %1x%2 < %3x%4: %5")
                          .arg(w->width()).arg(w->height()).arg(need.width()).arg(need.height()).arg(Name(w));
        // Climbs the parents up to page and reports the first one whose rectangle does not hold
        // the widget whole, at most once for each leaf.
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            if (!p->rect().contains(QRect(w->mapTo(p, QPoint(0, 0)), w->size()))) {
                faults << QStringLiteral("cut by %1: %2").arg(Name(p), Name(w));
                break;
            }
            if (p == page)
                break;
        }
        // Comparing pointers with < checks each pair once and never a leaf against itself; a leaf
        // lying inside another leaf is not counted as an overlap.
        for (QWidget* o : leaves)
            if (o < w && on(o).intersects(on(w)) && !o->isAncestorOf(w) && !w->isAncestorOf(o))
                faults << QStringLiteral("overlap: %1 / %2").arg(Name(o), Name(w));
    }
    return faults;
}

// Tick labels of an axis that run into each other.
int CollidingTickLabels(QCPAxis* axis)
{
    // The check treats labels as centred on their ticks, so two neighbours need half their summed
    // widths plus 4 px: labels 30 and 40 px wide need 39 px between ticks.
    const QVector<double> ticks = axis->tickVector();
    const QVector<QString> labels = axis->tickVectorLabels();
    const QFontMetrics fm(axis->tickLabelFont());
    int collisions = 0;
    for (int i = 1; i < ticks.size(); ++i) {
        const double gap = axis->coordToPixel(ticks[i]) - axis->coordToPixel(ticks[i - 1]);
        const double need = (fm.horizontalAdvance(labels[i - 1]) + fm.horizontalAdvance(labels[i])) / 2.0 + 4;
        collisions += gap < need;
    }
    return collisions;
}

class DeviceWindowLayout : public DeviceFormFixture {
protected:
    // Starts a simulated receiver with default settings, creates the device window and shrinks it
    // to its minimum size, which must equal the usual client size.
    void AtMinimumSize()
    {
        StartSim({});
        MakeDevice();
        form->show();
        form->resize(form->minimumSize());
        // Waits until the window is shown on screen before its size is read.
        ASSERT_TRUE(qmtest::WaitExposed(form));
        // The usual client size, widened where the panel's presets and commands need it.
        ASSERT_EQ(form->size(), QSize(std::max(776, form->Panel->minimumSizeHint().width()), 585));
    }
    void Show(QWidget* tab)
    {
        // Switches tab and spins events for 100 ms so the page is laid out before it is measured.
        form->pcMain->setCurrentWidget(tab);
        qmtest::Spin(100);
    }
};

} // namespace

TEST_F(DeviceWindowLayout, RdsPageTextsAreWholeAtTheMinimumSize)
{
    AtMinimumSize();
    Show(form->tabRDS);
    // Fills quality and BER so their labels carry text and take part in the checks.
    form->Rds->ShowQuality(87.5);
    form->Rds->ShowBer(0.0123);
    qmtest::Spin(50);
    const QStringList faults = LayoutFaults(form->Rds);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

    // And when the window is larger.
    form->resize(1000, 760);
    qmtest::Spin(100);
    const QStringList larger = LayoutFaults(form->Rds);
    EXPECT_TRUE(larger.isEmpty()) << larger.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DeviceWindowLayout, DeviationPageInBothViewsAtTheMinimumSize)
{
    AtMinimumSize();
    Show(form->tabMPXDev);
    TDeviationPage* page = form->Deviation;
    // The longest info texts either view shows.
    const TTranslator& tr = TDeviceFormServices::Get().Translate;
    // Uses the longest values, three-digit figures and 123:59:59, so the widest info text is laid
    // out.
    page->lbDeviationInfo->setText(TotalDeviationInfo(75, QStringLiteral("kHz"), 100, QStringLiteral("123:59:59"), tr));
    qmtest::Spin(50);
    QStringList faults = LayoutFaults(page);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    // Replotting updates the ticks and labels that CollidingTickLabels reads.
    page->chMPXDev->replot();
    EXPECT_EQ(CollidingTickLabels(page->chMPXDev->xAxis), 0);

    // Switches to the positive/negative view with its own info text, then re-ranges and replots
    // the chart before both checks run again.
    page->rbPosNeg->click();
    page->lbDeviationInfo->setText(PosNegDeviationInfo(75, 100, -75, 100, QStringLiteral("kHz"), QStringLiteral("123:59:59"), tr));
    page->SetModeRange();
    page->chMPXDev->replot();
    qmtest::Spin(50);
    faults = LayoutFaults(page);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(CollidingTickLabels(page->chMPXDev->xAxis), 0);
}

TEST_F(DeviceWindowLayout, PresetCaptionsOfFifteenCharactersFit)
{
    AtMinimumSize();
    // Fifteen W's, a wide letter, stand for the widest caption a preset may get.
    for (QPushButton* p : form->Panel->pr) {
        p->setText(QStringLiteral("WWWWWWWWWWWWWWW"));
        const int room = p->contentsRect().width() - 6; // the caption's padding
        EXPECT_GE(room, p->fontMetrics().horizontalAdvance(p->text())) << p->objectName().toStdString();
    }
    // The long captions must also leave the panel's other texts whole.
    const QStringList faults = LayoutFaults(form->Panel);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
