/*
 * Shows download jobs as rows of a tree, each keyed by a job string kept under a private item role
 * in the device column. This lets the visible caption differ from the key. Lookups by key scan the
 * rows in order. The message list is capped at kMaxMessages lines, dropping the oldest. The Cancel
 * buttons are enabled from the row count and selection, refreshed after each add, remove or clear
 * and on every selection change.
 */
#include "logs/ui/TDownloaderPage.h"
#include "link/Translate.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The role under which each row's job key is stored. It is read back by Row, SelectedJob and Jobs.
constexpr int kJobRole = Qt::UserRole + 1;
// The program runs for months on a schedule; the oldest messages make way.
constexpr int kMaxMessages = 10000;
} // namespace

TDownloaderPage::TDownloaderPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tsDownloader"));
    lvDownloads = new QTreeWidget(this);
    lvDownloads->setObjectName(QStringLiteral("lvDownloads"));
    lvDownloads->setRootIsDecorated(false);
    lvDownloads->setUniformRowHeights(true);
    lvDownloads->setSelectionMode(QAbstractItemView::SingleSelection);
    lvDownloads->setHeaderLabels({Tr("Device"), Tr("Action"), Tr("Result"), Tr("Progress")});
    QHeaderView* header = lvDownloads->header();
    header->setStretchLastSection(true);
    header->resizeSection(colDevice, 170);
    header->resizeSection(colAction, 130);
    header->resizeSection(colResult, 230);

    lbMessages = new QListWidget(this);
    lbMessages->setObjectName(QStringLiteral("lbMessages"));
    lbMessages->setUniformItemSizes(true);

    btnCancelAll = new QPushButton(Tr("Cancel All"), this);
    btnCancelAll->setObjectName(QStringLiteral("btnCancelAll"));
    btnCancelSelected = new QPushButton(Tr("Cancel Selected"), this);
    btnCancelSelected->setObjectName(QStringLiteral("btnCancelSelected"));
    btnSettings = new QPushButton(Tr("Settings"), this);
    btnSettings->setObjectName(QStringLiteral("btnSettings"));

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    split->addWidget(lvDownloads);
    auto* messages = new QWidget(split);
    auto* messagesLayout = new QVBoxLayout(messages);
    messagesLayout->setContentsMargins(0, 0, 0, 0);
    messagesLayout->addWidget(new QLabel(Tr("Messages"), messages));
    messagesLayout->addWidget(lbMessages);
    split->addWidget(messages);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSettings);
    buttons->addStretch(1);
    buttons->addWidget(btnCancelSelected);
    buttons->addWidget(btnCancelAll);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    connect(btnCancelAll, &QPushButton::clicked, this, &TDownloaderPage::CancelAllClicked);
    connect(btnCancelSelected, &QPushButton::clicked, this, &TDownloaderPage::CancelSelectedClicked);
    connect(btnSettings, &QPushButton::clicked, this, &TDownloaderPage::SettingsClicked);
    connect(lvDownloads, &QTreeWidget::itemSelectionChanged, this, &TDownloaderPage::UpdateButtons);
    UpdateButtons();
}

// Scans linearly and returns the first row whose key matches, or nullptr.
QTreeWidgetItem* TDownloaderPage::Row(const QString& job) const
{
    for (int i = 0; i < lvDownloads->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvDownloads->topLevelItem(i);
        if (item->data(colDevice, kJobRole).toString() == job)
            return item;
    }
    return nullptr;
}

// There is no duplicate check. A second AddRow for the same job adds another row, and Row keeps
// finding the first one.
void TDownloaderPage::AddRow(const QString& job, const QString& caption)
{
    auto* item = new QTreeWidgetItem(lvDownloads, {caption});
    item->setData(colDevice, kJobRole, job);
    item->setToolTip(colDevice, caption);
    UpdateButtons();
}

// An unknown job is ignored silently.
void TDownloaderPage::SetRow(const QString& job, const QString& action, const QString& result)
{
    QTreeWidgetItem* item = Row(job);
    if (!item)
        return;
    item->setText(colAction, action);
    item->setText(colResult, result);
    item->setToolTip(colResult, result);
}

// An empty action column marks a row never ticked, so SetRow runs only once per row through this
// path.
void TDownloaderPage::SetProgress(const QString& job, const QString& line, const QString& action, const QString& result)
{
    QTreeWidgetItem* item = Row(job);
    if (!item)
        return;
    // A row that has not been ticked yet gets its action and result along with the line.
    if (item->text(colAction).isEmpty())
        SetRow(job, action, result);
    item->setText(colProgress, line);
    item->setToolTip(colProgress, line);
}

// Row returns nullptr for an unknown job, and deleting nullptr does nothing. Deleting an item
// takes it out of the tree.
void TDownloaderPage::RemoveRow(const QString& job)
{
    delete Row(job);
    UpdateButtons();
}

int TDownloaderPage::RowCount() const
{
    return lvDownloads->topLevelItemCount();
}

// The list is in SingleSelection mode, so at most one item is selected.
QString TDownloaderPage::SelectedJob() const
{
    const QList<QTreeWidgetItem*> selected = lvDownloads->selectedItems();
    if (selected.isEmpty())
        return QString();
    return selected.first()->data(colDevice, kJobRole).toString();
}

QStringList TDownloaderPage::Jobs() const
{
    QStringList jobs;
    for (int i = 0; i < lvDownloads->topLevelItemCount(); ++i)
        jobs << lvDownloads->topLevelItem(i)->data(colDevice, kJobRole).toString();
    return jobs;
}

void TDownloaderPage::ClearRows()
{
    lvDownloads->clear();
    UpdateButtons();
}

// atEnd is read before trimming, because takeItem(0) shifts the current row and count. No current
// row (-1) counts as being at the end. For example, with 10000 lines and row 9999 current, the
// first line goes, the new one is added, and row 9999 becomes current again.
void TDownloaderPage::AddMessage(const QString& line)
{
    const bool atEnd = lbMessages->currentRow() < 0 || lbMessages->currentRow() == lbMessages->count() - 1;
    if (lbMessages->count() >= kMaxMessages)
        delete lbMessages->takeItem(0);
    lbMessages->addItem(line);
    // Follow the newest line unless the operator is reading an older one.
    if (atEnd) {
        lbMessages->setCurrentRow(lbMessages->count() - 1);
        lbMessages->scrollToBottom();
    }
}

// Cancel Selected needs a selection, and Cancel All needs at least one row.
void TDownloaderPage::UpdateButtons()
{
    btnCancelSelected->setEnabled(!lvDownloads->selectedItems().isEmpty());
    btnCancelAll->setEnabled(lvDownloads->topLevelItemCount() > 0);
}
