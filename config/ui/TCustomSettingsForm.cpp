/*
 * A base settings dialog: a tree on the left lists the pages of a tab widget whose tab bar is
 * hidden, with OK, Default and Cancel below and an error balloon for failed checks. Tree items are
 * tied to pages only by caption text, with "&&" read as "&", and each page carries a numeric tag
 * given by AddPage. m_syncing stops the tree and tab handlers from re-triggering each other while
 * one moves the other. Subclasses add pages, rebuild the tree after hiding tabs, and supply
 * Validate and RestoreDefaults; accept closes the dialog only when Validate passes.
 */
#include "config/ui/TCustomSettingsForm.h"
#include "link/Translate.h"
#include "map/ui/TBalloon.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The name of the dynamic property that holds each page's tag.
const char* const kTagProperty = "settingsPageTag";
} // namespace

TCustomSettingsForm::TCustomSettingsForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    tvPages = new QTreeWidget(this);
    tvPages->setObjectName(QStringLiteral("tvPages"));
    tvPages->setHeaderHidden(true);
    tvPages->setRootIsDecorated(false);
    tvPages->setIndentation(19);
    tvPages->setFixedWidth(150);
    tvPages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvPages->setSelectionMode(QAbstractItemView::SingleSelection);

    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    pcPages->tabBar()->hide(); // the tree is the navigation
    pcPages->setDocumentMode(true);

    btnOK = new QPushButton(Tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnDefault = new QPushButton(Tr("Default"), this);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    btnDefault->setAutoDefault(false);
    btnCancel = new QPushButton(Tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    // The widths are minimums; a wider size hint, such as one from a longer translated caption,
    // wins.
    for (auto [b, w] : {std::pair{btnOK, 75}, std::pair{btnDefault, 85}, std::pair{btnCancel, 75}}) {
        b->setMinimumWidth(std::max(w, b->sizeHint().width()));
        b->setMinimumHeight(25);
    }

    auto* body = new QHBoxLayout;
    body->setSpacing(6);
    body->addWidget(tvPages);
    body->addWidget(pcPages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnDefault);
    buttons->addWidget(btnCancel);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 8, 8);
    root->addLayout(body, 1);
    root->addLayout(buttons);
    setTabOrder(tvPages, pcPages);
    setTabOrder(pcPages, btnOK);
    setTabOrder(btnOK, btnDefault);
    setTabOrder(btnDefault, btnCancel);

    // The balloon stays hidden until ShowError fills in its caption, text and anchor.
    ErrorBalloon = new TBalloon(this);
    ErrorBalloon->setObjectName(QStringLiteral("ErrorBalloon"));
    ErrorBalloon->SetIcon(QStringLiteral("ERROR"));
    ErrorBalloon->SetCaption(Tr("ERROR"));
    ErrorBalloon->SetHorzAnchor(1);
    ErrorBalloon->SetVertAnchor(2);
    ErrorBalloon->HideAfter = 5000;
    ErrorText = new QLabel(ErrorBalloon);
    ErrorText->setObjectName(QStringLiteral("ErrorText"));
    ErrorBalloon->AddControl(ErrorText);
    ErrorBalloon->hide();

    connect(btnOK, &QPushButton::clicked, this, &TCustomSettingsForm::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TCustomSettingsForm::reject);
    // Default passes the visible page's tag, or -1 when there are no pages.
    connect(btnDefault, &QPushButton::clicked, this, [this] { RestoreDefaults(pcPages->count() ? ActiveTag() : -1); });
    connect(tvPages, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { TreeSelected(item); });
    connect(pcPages, &QTabWidget::currentChanged, this, &TCustomSettingsForm::PageChanged);
}

// The base dialog has no defaults to restore.
void TCustomSettingsForm::RestoreDefaults(int) {}

// For example "Save && Load" becomes "Save & Load". Tree texts and every lookup use this form, so
// they match the tab captions.
QString TCustomSettingsForm::PlainCaption(const QString& caption)
{
    QString c = caption;
    return c.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QWidget* TCustomSettingsForm::AddPage(const QString& caption)
{
    auto* page = new QWidget;
    // Tags start at 1 in the order pages are added, so the 0 that PageTag returns for a missing
    // page or property never matches a real page.
    page->setProperty(kTagProperty, pcPages->count() + 1);
    pcPages->addTab(page, caption);
    return page;
}

int TCustomSettingsForm::PageTag(const QWidget* page) { return page ? page->property(kTagProperty).toInt() : 0; }

// -1 means the tab widget has no current page.
int TCustomSettingsForm::ActiveTag() const { return pcPages->currentWidget() ? PageTag(pcPages->currentWidget()) : -1; }

QWidget* TCustomSettingsForm::PageByTag(int tag) const
{
    for (int i = 0; i < pcPages->count(); ++i)
        if (PageTag(pcPages->widget(i)) == tag)
            return pcPages->widget(i);
    return nullptr;
}

void TCustomSettingsForm::RebuildTree()
{
    // The flag keeps signals raised while the tree is emptied and refilled from switching tabs.
    // The PageChanged call afterwards selects the node of the current tab.
    m_syncing = true;
    tvPages->clear();
    for (int i = 0; i < pcPages->count(); ++i)
        if (pcPages->isTabVisible(i))
            tvPages->addTopLevelItem(new QTreeWidgetItem(QStringList(PlainCaption(pcPages->tabText(i)))));
    m_syncing = false;
    PageChanged(pcPages->currentIndex());
}

void TCustomSettingsForm::SelectPageByCaption(const QString& caption)
{
    const QString want = PlainCaption(caption);
    for (int i = 0; i < tvPages->topLevelItemCount(); ++i) {
        // Matching here ignores case; the first node that matches is selected.
        if (tvPages->topLevelItem(i)->text(0).compare(want, Qt::CaseInsensitive) == 0) {
            tvPages->setCurrentItem(tvPages->topLevelItem(i));
            return;
        }
    }
}

void TCustomSettingsForm::SelectPageByTag(int tag)
{
    // Selecting through the tree makes its currentItemChanged switch the tab. A page whose tab is
    // hidden has no node, so nothing changes.
    if (QWidget* page = PageByTag(tag))
        SelectPageByCaption(pcPages->tabText(pcPages->indexOf(page)));
}

void TCustomSettingsForm::RemovePageNode(const QString& caption)
{
    const QString want = PlainCaption(caption);
    for (int i = 0; i < tvPages->topLevelItemCount(); ++i) {
        if (tvPages->topLevelItem(i)->text(0).compare(want, Qt::CaseInsensitive) == 0) {
            // takeTopLevelItem only detaches the item, so it is deleted here. Only the first match
            // is removed.
            delete tvPages->takeTopLevelItem(i);
            return;
        }
    }
}

void TCustomSettingsForm::TreeSelected(QTreeWidgetItem* item)
{
    if (m_syncing || !item)
        return;
    m_syncing = true;
    // Every tab whose caption matches is made current in turn, so with duplicate captions the last
    // one wins.
    for (int i = 0; i < pcPages->count(); ++i)
        if (PlainCaption(pcPages->tabText(i)) == item->text(0))
            pcPages->setCurrentIndex(i);
    m_syncing = false;
}

void TCustomSettingsForm::PageChanged(int index)
{
    // An index of -1 comes from a tab widget with no pages.
    if (m_syncing || index < 0)
        return;
    m_syncing = true;
    const QString caption = PlainCaption(pcPages->tabText(index));
    for (int i = 0; i < tvPages->topLevelItemCount(); ++i)
        if (tvPages->topLevelItem(i)->text(0) == caption)
            tvPages->setCurrentItem(tvPages->topLevelItem(i));
    m_syncing = false;
}

void TCustomSettingsForm::ShowError(QWidget* field, const QString& title, const QString& text)
{
    // Every tab widget between the field and the dialog shows the tab that holds it.
    for (QWidget* w = field ? field->parentWidget() : nullptr; w && w != this; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(field))
                    tabs->setCurrentIndex(i);
    // Focus is set after the tabs have switched, so the field is on a visible page.
    if (field)
        field->setFocus();
    ErrorBalloon->SetCaption(title);
    ErrorText->setText(text);
    ErrorBalloon->SetAnchorControl(field);
    ErrorBalloon->show();
}

void TCustomSettingsForm::accept()
{
    // A balloon left from an earlier failure is hidden before checking again; a false Validate
    // keeps the dialog open.
    ErrorBalloon->hide();
    if (!Validate())
        return;
    QDialog::accept();
}
