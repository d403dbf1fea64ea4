/*
 * Shows the device groups as top-level rows and their devices as child rows, each row holding a
 * pointer to its group or device in a user role of column 0. ItemChange follows the registry's
 * changes by adding, moving, refreshing or deleting rows and keeps each group's device count
 * beside its name; the count comes from the registry set by SetRegistry. Selection sums up the
 * selected row with its parent and siblings for the command rules, MoveNode reorders rows, and
 * every resize hands the spare width to three columns.
 */
#include "app/ui/TDeviceTree.h"
#include "app/ui/TDeviceTreeDelegate.h"
#include "app/TCommandRules.h"
#include "app/TProbeRules.h"
#include "link/Translate.h"
#include "link/TConnStatus.h"
#include "registry/TDev.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceGroup.h"
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QScrollBar>

namespace {
enum TRole { roleDevice = Qt::UserRole + 1, roleGroup };

TDev* AsDevice(const QVariant& v)
{
    // A row that carries no value under this role yields 0, so asking a group row for its device,
    // or a device row for its group, gives nullptr.
    return reinterpret_cast<TDev*>(v.value<quintptr>());
}

TDeviceGroup* AsGroup(const QVariant& v)
{
    return reinterpret_cast<TDeviceGroup*>(v.value<quintptr>());
}
} // namespace

TDeviceTree::TDeviceTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("vtrDevices"));
    setColumnCount(colCount);
    static const char* const captions[colCount] = {N_("Group"), N_("Alias"), N_("Serial"), N_("IP"), N_("Data Port"), N_("Status Port"), N_("Status"), N_("Mode")};
    QStringList labels;
    for (const char* c : captions)
        labels << Tr(c);
    setHeaderLabels(labels);
    header()->setSectionsMovable(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = 0; c < colCount; ++c)
        setColumnWidth(c, BaseWidths[c]);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false); // the settings decide what a double-click does
    // The delegate is parented to the tree and freed with it.
    setItemDelegate(new TDeviceTreeDelegate(this));
}

TDev* TDeviceTree::DeviceOf(const QTreeWidgetItem* item)
{
    return item ? AsDevice(item->data(0, roleDevice)) : nullptr;
}

TDeviceGroup* TDeviceTree::GroupOf(const QTreeWidgetItem* item)
{
    return item ? AsGroup(item->data(0, roleGroup)) : nullptr;
}

QTreeWidgetItem* TDeviceTree::GroupNode(int32_t groupId) const
{
    // Only top-level rows are searched, since groups are never nested.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        TDeviceGroup* g = GroupOf(topLevelItem(i));
        if (g && g->ID == groupId)
            return topLevelItem(i);
    }
    return nullptr;
}

QTreeWidgetItem* TDeviceTree::GroupNode(const TDeviceGroup* group) const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (GroupOf(topLevelItem(i)) == group)
            return topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem* TDeviceTree::DeviceNode(const TDev* dev) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* g = topLevelItem(i);
        for (int j = 0; j < g->childCount(); ++j)
            if (DeviceOf(g->child(j)) == dev)
                return g->child(j);
    }
    return nullptr;
}

int TDeviceTree::DeviceCountOf(const TDeviceGroup* group) const
{
    if (!m_registry || !group)
        return 0;
    int n = 0;
    // Counts the registry's devices whose configuration names this group; devices without a
    // configuration are not counted, and a missing registry or group gives 0.
    for (int i = 0; i < m_registry->Count(); ++i) {
        const TDeviceConfig* c = m_registry->Devices(i)->Config();
        n += c && c->GroupID() == group->ID ? 1 : 0;
    }
    return n;
}

void TDeviceTree::FillGroupRow(QTreeWidgetItem* item)
{
    TDeviceGroup* g = GroupOf(item);
    if (!g)
        return;
    item->setText(colGroup, g->Name);
    // The count is drawn beside the name as the node's static text.
    item->setData(colGroup, TDeviceTreeDelegate::StaticTextRole, QStringLiteral("[%1]").arg(DeviceCountOf(g)));
    QFont f = font();
    f.setBold(true);
    // Every column of a group row is bold, though the delegate draws the count in normal weight.
    for (int c = 0; c < colCount; ++c)
        item->setFont(c, f);
}

void TDeviceTree::FillDeviceRow(QTreeWidgetItem* item, TDev* dev)
{
    const TDeviceConfig* c = dev->Config();
    // Without a configuration the row keeps whatever it showed before.
    if (!c)
        return;
    item->setText(colAlias, c->Alias());
    item->setText(colSerial, c->Serial());
    item->setText(colIP, IPText(c->IP()));
    item->setText(colDataPort, QString::number(c->DataPort()));
    item->setText(colStatusPort, QString::number(c->StatusPort()));
    item->setText(colStatus, Tr(ConnStatusText(dev->Status())));
    // The status cell takes a light shade of the device's marker colour: green up, red down.
    const uint32_t marker = MarkerColor(dev->Status());
    item->setBackground(colStatus, marker == 0x0000FF00 ? QBrush(QColor(0xC8, 0xF0, 0xC8))
                                   : marker == 0x000000FF ? QBrush(QColor(0xF8, 0xC8, 0xC8))
                                                          : QBrush());
    // Mode 1 reads as Logger; any other value as Monitor.
    item->setText(colMode, c->Mode() == 1 ? Tr("Logger") : Tr("Monitor"));
}

void TDeviceTree::RefreshDevice(TDev* dev)
{
    if (QTreeWidgetItem* item = DeviceNode(dev))
        FillDeviceRow(item, dev);
}

void TDeviceTree::RefreshGroup(TDeviceGroup* group)
{
    if (QTreeWidgetItem* item = GroupNode(group))
        FillGroupRow(item);
}

void TDeviceTree::Reveal(QTreeWidgetItem* item)
{
    // Expanding the parent first makes the row visible before it is selected and scrolled to the
    // middle.
    if (item->parent())
        item->parent()->setExpanded(true);
    SelectNode(item);
    scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

void TDeviceTree::SelectNode(QTreeWidgetItem* item)
{
    setCurrentItem(item);
    // setCurrentItem alone does not always select under single selection, so the row is selected
    // explicitly.
    if (item)
        item->setSelected(true);
}

void TDeviceTree::ItemChange(TDev* dev, int kind, TDeviceGroup* group)
{
    switch (kind) {
    case icDeviceAdded: {
        QTreeWidgetItem* gnode = dev->Config() ? GroupNode(dev->Config()->GroupID()) : nullptr;
        // A device is added only when its group row exists and it has no row yet, so a repeated
        // event adds nothing.
        if (!gnode || DeviceNode(dev))
            break;
        auto* node = new QTreeWidgetItem;
        node->setData(0, roleDevice, QVariant::fromValue(reinterpret_cast<quintptr>(dev)));
        FillDeviceRow(node, dev);
        gnode->addChild(node);
        // The group's count is refreshed after the row is added.
        FillGroupRow(gnode);
        Reveal(node);
        break;
    }
    case icDeviceChanged: {
        QTreeWidgetItem* node = DeviceNode(dev);
        QTreeWidgetItem* gnode = dev->Config() ? GroupNode(dev->Config()->GroupID()) : nullptr;
        // The device's row is always a child, so oldParent below is a group row.
        if (!node || !gnode)
            break;
        QTreeWidgetItem* oldParent = node->parent();
        if (oldParent != gnode) {
            // A device that changed group goes to the end of its new group.
            oldParent->removeChild(node);
            gnode->addChild(node);
            // The old group's count is refreshed too, so both groups show the move.
            FillGroupRow(oldParent);
        }
        FillDeviceRow(node, dev);
        FillGroupRow(gnode);
        Reveal(node);
        break;
    }
    case icDeviceRemoved: {
        QTreeWidgetItem* node = DeviceNode(dev);
        if (!node)
            break;
        QTreeWidgetItem* gnode = node->parent();
        // Deleting the row also drops its selection; the parent is taken first because it is
        // needed afterwards.
        delete node;
        // The registry still counts the device while it announces the removal.
        if (gnode) {
            FillGroupRow(gnode);
            // The count is replaced by the number of rows left, which already excludes the removed
            // device; for example three rows before the removal show [2].
            gnode->setData(colGroup, TDeviceTreeDelegate::StaticTextRole, QStringLiteral("[%1]").arg(gnode->childCount()));
        }
        break;
    }
    case icGroupAdded: {
        if (!group || GroupNode(group))
            break;
        auto* node = new QTreeWidgetItem;
        node->setData(0, roleGroup, QVariant::fromValue(reinterpret_cast<quintptr>(group)));
        addTopLevelItem(node);
        // A group row has only its name and count: let them use the whole row.
        node->setFirstColumnSpanned(true);
        FillGroupRow(node);
        break;
    }
    case icGroupRemoved:
        // Deleting a group row deletes its device rows with it; a group without a row gives
        // nullptr and nothing happens.
        delete GroupNode(group);
        break;
    default:
        break;
    }
}

TDeviceTree::TSelection TDeviceTree::Selection() const
{
    TSelection s;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Under single selection at most one row is selected; with none, Level stays -1 and every
    // pointer nullptr.
    s.Node = selected.isEmpty() ? nullptr : selected.first();
    if (!s.Node)
        return s;
    s.Level = LevelOf(s.Node);
    s.Parent = s.Node->parent();
    if (s.Level == 1) {
        s.Dev = DeviceOf(s.Node);
        s.Group = GroupOf(s.Parent);
    } else {
        s.Group = GroupOf(s.Node);
    }
    // Siblings are looked up among the parent's children for a device and among the top-level rows
    // for a group.
    const int index = s.Parent ? s.Parent->indexOfChild(s.Node) : indexOfTopLevelItem(s.Node);
    const int count = s.Parent ? s.Parent->childCount() : topLevelItemCount();
    auto at = [&](int i) { return s.Parent ? s.Parent->child(i) : topLevelItem(i); };
    s.Prev = index > 0 ? at(index - 1) : nullptr;
    s.Next = index + 1 < count ? at(index + 1) : nullptr;
    return s;
}

TSelectionInfo TDeviceTree::SelectionInfo() const
{
    const TSelection s = Selection();
    TSelectionInfo info;
    info.Level = s.Level;
    info.HasPrevSibling = s.Prev != nullptr;
    info.HasNextSibling = s.Next != nullptr;
    if (s.Dev) {
        // A device with no configuration counts as unlocked.
        info.DeviceLocked = s.Dev->Config() && s.Dev->Config()->Locked();
        info.DeviceConnected = s.Dev->IsConnected();
    }
    return info;
}

void TDeviceTree::MoveNode(QTreeWidgetItem* node, QTreeWidgetItem* sibling, bool after)
{
    QTreeWidgetItem* parent = node->parent();
    // The expanded state is read before the move and set again afterwards, so a moved group keeps
    // its rows open or closed.
    const bool expanded = node->isExpanded();
    if (parent) {
        parent->removeChild(node);
        // The sibling's index is read after the removal, so it is right in both directions: a node
        // at 1 moved after a sibling at 2 sees the sibling at 1 and goes to 2.
        parent->insertChild(parent->indexOfChild(sibling) + (after ? 1 : 0), node);
    } else {
        takeTopLevelItem(indexOfTopLevelItem(node));
        insertTopLevelItem(indexOfTopLevelItem(sibling) + (after ? 1 : 0), node);
        // The view forgets a taken row's span; a group row spans the whole row again.
        node->setFirstColumnSpanned(true);
        FillGroupRow(node);
    }
    node->setExpanded(expanded);
    SelectNode(node);
}

void TDeviceTree::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    ShareSpareWidth();
}

void TDeviceTree::ShareSpareWidth()
{
    // "Alias", "Status" and "Mode" share what the view has beyond the columns' widths.
    static constexpr int shared[] = {colAlias, colStatus, colMode};
    // Fixed columns count with their current widths, which the user may have changed by dragging.
    int fixed = 0;
    for (int c = 0; c < colCount; ++c)
        if (c != colAlias && c != colStatus && c != colMode)
            fixed += columnWidth(c);
    int base = 0;
    for (int c : shared)
        base += BaseWidths[c];
    const int room = viewport()->width() - fixed;
    // When the shared columns would get no more than their base widths, they are reset to those
    // widths.
    if (room <= base) {
        for (int c : shared)
            setColumnWidth(c, BaseWidths[c]);
        return;
    }
    int given = 0;
    for (int i = 0; i < 3; ++i) {
        const int c = shared[i];
        // The first two columns get shares in proportion to their base widths and the last takes
        // the remainder, so rounding leaves no gap; with room 640 and base 120 + 100 + 100 = 320,
        // Alias gets 240, Status 200 and Mode 200.
        const int w = i < 2 ? room * BaseWidths[c] / base : room - given;
        setColumnWidth(c, w);
        given += w;
    }
}

void TDeviceTree::contextMenuEvent(QContextMenuEvent* event)
{
    // The event position is in the tree's own coordinates, while itemAt expects viewport
    // coordinates.
    QTreeWidgetItem* item = itemAt(viewport()->mapFrom(this, event->pos()));
    if (item)
        SelectNode(item);
    // The signal also fires over empty space, with a null item.
    Q_EMIT NodeContextMenu(item, event->globalPos());
}
