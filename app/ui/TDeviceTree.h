#pragma once
// The tree of groups and their devices (vtrDevices). Group nodes are top-level, device nodes
// their children; the tree follows the registry through its OnItemChange event.
#include "app/TCommandRules.h"
#include <QTreeWidget>

class TDev;
class TDevManager;
class TDeviceGroup;

class TDeviceTree : public QTreeWidget {
    Q_OBJECT
public:
    enum TColumn { colGroup, colAlias, colSerial, colIP, colDataPort, colStatusPort, colStatus, colMode, colCount };

    explicit TDeviceTree(QWidget* parent = nullptr);

    void SetRegistry(TDevManager* registry) { m_registry = registry; }
    // The registry's OnItemChange: kinds 0 removed, 1 added, 2 changed device, 3 added, 4 removed group.
    void ItemChange(TDev* dev, int kind, TDeviceGroup* group);
    void RefreshDevice(TDev* dev);
    void RefreshGroup(TDeviceGroup* group);

    QTreeWidgetItem* GroupNode(int32_t groupId) const;
    QTreeWidgetItem* GroupNode(const TDeviceGroup* group) const;
    QTreeWidgetItem* DeviceNode(const TDev* dev) const;
    static TDev* DeviceOf(const QTreeWidgetItem* item);
    static TDeviceGroup* GroupOf(const QTreeWidgetItem* item);
    static int LevelOf(const QTreeWidgetItem* item) { return item ? (item->parent() ? 1 : 0) : -1; }

    // The first selected node and its neighbours, as every command sees them.
    struct TSelection {
        QTreeWidgetItem* Node = nullptr;
        int Level = -1;
        TDev* Dev = nullptr;
        TDeviceGroup* Group = nullptr; // the group node's group, or the device's group
        QTreeWidgetItem* Parent = nullptr;
        QTreeWidgetItem* Prev = nullptr;
        QTreeWidgetItem* Next = nullptr;
    };
    TSelection Selection() const;
    TSelectionInfo SelectionInfo() const;

    void SelectNode(QTreeWidgetItem* item);
    // Moves a node before or after its sibling.
    void MoveNode(QTreeWidgetItem* node, QTreeWidgetItem* sibling, bool after);
    int DeviceCountOf(const TDeviceGroup* group) const;

    // Starting widths; "Alias", "Status" and "Mode" also share the spare width.
    static constexpr int BaseWidths[colCount] = {110, 120, 100, 100, 70, 70, 100, 100};

Q_SIGNALS:
    void NodeContextMenu(QTreeWidgetItem* item, const QPoint& globalPos);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void FillDeviceRow(QTreeWidgetItem* item, TDev* dev);
    void FillGroupRow(QTreeWidgetItem* item);
    void Reveal(QTreeWidgetItem* item);
    void ShareSpareWidth();

    TDevManager* m_registry = nullptr;
};
