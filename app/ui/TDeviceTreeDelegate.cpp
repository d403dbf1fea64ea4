/*
 * Paints each cell of the device tree in layers: the group-row and odd-column backgrounds first,
 * then the standard cell, then the group's device count after the text, and last the grid lines on
 * the bottom and right edges. Rows get at least 22 pixels of height.
 */
#include "app/ui/TDeviceTreeDelegate.h"
#include <QPainter>

namespace {
// 0x00BBGGRR colours of the tree.
const QColor kOddColumn(0xF9, 0xF9, 0xF9);
const QColor kGroupRow(0xF0, 0xFF, 0xFF);
const QColor kGrid(0xE0, 0xE0, 0xE0);
} // namespace

void TDeviceTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Rows with no parent index are the group rows.
    const bool groupRow = !index.parent().isValid();
    if (groupRow)
        painter->fillRect(option.rect, kGroupRow);
    // On odd columns this tint is painted over the group-row background.
    if (index.column() % 2 == 1)
        painter->fillRect(option.rect, kOddColumn);

    QStyleOptionViewItem opt(option);
    const QString extra = index.data(StaticTextRole).toString();
    QStyledItemDelegate::paint(painter, opt, index);
    if (!extra.isEmpty()) {
        // The copy is filled from the index only now, to get the cell's text and font for
        // measuring where the text ends.
        initStyleOption(&opt, index);
        const QFontMetrics fm(opt.font);
        const QRect textRect = opt.rect.adjusted(4, 0, 0, 0);
        // The count starts 6 pixels after the text's width, counted from 4 pixels inside the cell.
        const int x = textRect.left() + fm.horizontalAdvance(opt.text) + 6;
        painter->save();
        QFont f = opt.font;
        f.setBold(false);
        painter->setFont(f);
        // Selected rows draw the count in the highlight text colour so it stays readable; others
        // in grey.
        painter->setPen(opt.state & QStyle::State_Selected ? opt.palette.color(QPalette::HighlightedText) : QColor(0x60, 0x60, 0x60));
        painter->drawText(QRect(x, opt.rect.top(), opt.rect.right() - x, opt.rect.height()), Qt::AlignVCenter | Qt::AlignLeft, extra);
        painter->restore();
    }
    painter->save();
    painter->setPen(kGrid);
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
}

QSize TDeviceTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(std::max(s.height(), 22));
    return s;
}
