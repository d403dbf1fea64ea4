#pragma once
// Paints the device tree's cells: tinted odd columns, group rows with their own background,
// grid lines, and the group's device count beside its name.
#include <QStyledItemDelegate>

class TDeviceTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int StaticTextRole = Qt::UserRole + 10;
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
