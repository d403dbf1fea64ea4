/*
 * Builds the two pages of the settings dialog and moves values between its controls and a
 * TCommonSettings record. The language list is filled from the locale directory in the member
 * initialiser, before the pages are built, because the General page reads it. LoadSettings and
 * StoreSettings share the placement code: 0 means the map on the right, and anything else means
 * the bottom. The combo indices are stored as the double-click codes that NodeDoubleClicked
 * switches on.
 */
#include "app/ui/TSettingsForm.h"
#include "link/Translate.h"
#include "registry/TCommonSettings.h"
#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// A small sketch of the main window: the tree as a list, the map as a framed landscape.
QPixmap PlacementPicture(bool mapRight)
{
    // The right layout draws the tree as a 32-pixel column with the map beside it; the bottom
    // layout draws it as a 24-pixel strip above the map.
    const QSize size(96, 72);
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QColor(0x70, 0x70, 0x70));
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    const QRect tree = mapRight ? QRect(3, 3, 32, size.height() - 7) : QRect(3, 3, size.width() - 7, 24);
    const QRect map = mapRight ? QRect(38, 3, size.width() - 42, size.height() - 7) : QRect(3, 30, size.width() - 7, size.height() - 34);
    p.fillRect(tree, QColor(0xf0, 0xf0, 0xf0));
    p.drawRect(tree);
    // Fake list rows, 2 pixels high and 5 apart, stop before the tree's bottom edge.
    for (int y = tree.top() + 4; y + 2 < tree.bottom(); y += 5)
        p.fillRect(tree.left() + 3, y, tree.width() * 2 / 3, 2, QColor(0x40, 0x40, 0x90));
    p.fillRect(map, QColor(0xc8, 0xe6, 0xc0));
    p.drawRect(map);
    p.setBrush(QColor(0x00, 0xff, 0xff));
    // Three cyan markers sit at fractions of the map rectangle; in the right layout (map at 38,3,
    // size 54x65) the first lands at about 51,26.
    for (const QPointF f : {QPointF(0.3, 0.4), QPointF(0.7, 0.3), QPointF(0.55, 0.75)})
        p.drawRect(QRectF(map.left() + f.x() * map.width() - 3, map.top() + f.y() * map.height() - 3, 6, 6));
    return pm;
}
} // namespace

TSettingsForm::TSettingsForm(const QString& localeDir, QWidget* owner)
    : TCustomSettingsForm(owner), m_languages(LanguageChoices(localeDir))
{
    setWindowTitle(Tr("Settings"));
    BuildGeneral(AddPage(Tr("General")));
    BuildMap(AddPage(Tr("Map")));
    RebuildTree();
    SelectPage(0);
}

void TSettingsForm::BuildGeneral(QWidget* page)
{
    cbDeviceDblClick = new QComboBox(page);
    cbDeviceDblClick->setObjectName(QStringLiteral("cbDeviceDblClick"));
    // The item order is the stored code: 0 Edit, 1 View, 2 View & Connect.
    cbDeviceDblClick->addItems({Tr("Edit"), Tr("View"), Tr("View & Connect")});
    cbGroupDblClick = new QComboBox(page);
    cbGroupDblClick->setObjectName(QStringLiteral("cbGroupDblClick"));
    // 0 collapse/expand, 1 edit, 2 connect, 3 download, in the order NodeDoubleClicked reads them.
    cbGroupDblClick->addItems({Tr("Collapse / Expand"), Tr("Edit"), Tr("Connect"), Tr("Download")});
    cbLanguages = new QComboBox(page);
    cbLanguages->setObjectName(QStringLiteral("cbLanguages"));
    cbLanguages->addItems(m_languages.Names);
    cbLanguages->setCurrentIndex(m_languages.IndexOf(CurrentLanguage()));

    auto* form = new QVBoxLayout(page);
    for (const auto& [caption, box] : {std::pair{N_("Perform on Device Double-Click"), cbDeviceDblClick},
                                       std::pair{N_("Perform on Group Double-Click"), cbGroupDblClick},
                                       std::pair{N_("Language"), cbLanguages}}) {
        // Each caption is translated when its label is made, and the buddy lets the label's
        // shortcut focus its box.
        auto* label = new QLabel(Tr(caption), page);
        label->setBuddy(box);
        form->addWidget(label);
        form->addWidget(box);
        form->addSpacing(6);
    }
    form->addStretch(1);
}

void TSettingsForm::BuildMap(QWidget* page)
{
    rbMapBottom = new QRadioButton(Tr("Bottom"), page);
    rbMapBottom->setObjectName(QStringLiteral("rbMapBottom"));
    rbMapRight = new QRadioButton(Tr("Right"), page);
    rbMapRight->setObjectName(QStringLiteral("rbMapRight"));
    cbMapHideNames = new QCheckBox(Tr("Hide Names"), page);
    cbMapHideNames->setObjectName(QStringLiteral("cbMapHideNames"));

    auto* grid = new QGridLayout(page);
    int column = 0;
    // Column 0 shows the bottom layout and column 1 the right one, each picture above its button.
    for (const auto& [button, right] : {std::pair{rbMapBottom, false}, std::pair{rbMapRight, true}}) {
        auto* picture = new QLabel(page);
        picture->setPixmap(PlacementPicture(right));
        grid->addWidget(picture, 0, column, Qt::AlignHCenter);
        grid->addWidget(button, 1, column, Qt::AlignHCenter);
        ++column;
    }
    // Hide Names spans both columns, and the stretched row below keeps everything at the top.
    grid->addWidget(cbMapHideNames, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
}

void TSettingsForm::SelectPage(int page)
{
    SelectPageByTag(page + 1); // the base numbers its pages from 1
}

void TSettingsForm::LoadSettings(const TCommonSettings& s)
{
    // Placement 0 checks Right and any other value checks Bottom; the language combo is not
    // touched here.
    rbMapRight->setChecked(s.MapPlacement() == 0);
    rbMapBottom->setChecked(s.MapPlacement() != 0);
    cbDeviceDblClick->setCurrentIndex(s.DeviceDblClick());
    cbGroupDblClick->setCurrentIndex(s.GroupDblClick());
    cbMapHideNames->setChecked(s.HideNames());
}

void TSettingsForm::StoreSettings(TCommonSettings& s) const
{
    s.SetMapPlacement(rbMapRight->isChecked() ? 0 : 1);
    // An unselected combo reports -1, which is stored as 0.
    s.SetDeviceDblClick(std::max(0, cbDeviceDblClick->currentIndex()));
    s.SetGroupDblClick(std::max(0, cbGroupDblClick->currentIndex()));
    s.SetHideNames(cbMapHideNames->isChecked());
    // The code is cut to five characters; "pt_BR", for example, fits whole.
    s.SetLang(SelectedLanguage().left(5));
}

void TSettingsForm::RestoreDefaults(int)
{
    // A fresh record supplies the defaults, and LoadSettings leaves the language selection as it
    // is.
    LoadSettings(TCommonSettings());
}

QString TSettingsForm::SelectedLanguage() const
{
    // An index outside the code list, such as -1, yields "en".
    return m_languages.Codes.value(cbLanguages->currentIndex(), QStringLiteral("en"));
}

QString LanguageChangeMessage(const QString& chosen, const QString& current)
{
    // Example: choosing "de" while "de_DE" is in use gives no message; choosing "en" while "fr" is
    // in use does.
    if (chosen == current.left(2))
        return QString();
    return Tr("New Language will take effect when program is restarted.");
}
