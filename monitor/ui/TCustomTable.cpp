/*
 * Keeps header texts and column-major cell texts, and paints them into an attached QTableWidget.
 * It swaps the grid's item delegate and horizontal header for the two local classes, both of which
 * call back into DrawCell. A dynamic property on the grid records which table set it up, so Detach
 * only undoes its own setup. Setters store text and call Invalidate to queue repaints. DrawCell
 * paints a default look, runs the OnDrawCell hook at stage 0 and stage 1, then places the text
 * with LayoutText.
 */
#include "monitor/ui/TCustomTable.h"
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

// Lets the table draw the grid's header sections.
class TTableHeader final : public QHeaderView {
public:
    // Sections are clickable so that sectionClicked fires; AttachGrid connects that signal to
    // OnHeaderClick.
    TTableHeader(TCustomTable* table, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), table_(table)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
    }

    // Reports the same height that AttachGrid later fixes, so the layout and the fixed size agree.
    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        s.setHeight(TCustomTable::HeaderHeight(fontMetrics()));
        return s;
    }

protected:
    // Each header section is drawn as grid row 0 with the csFixed state. The QPointer leaves
    // sections blank once the table is gone.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (table_)
            table_->DrawCell(*painter, logicalIndex, 0, rect, csFixed);
    }

private:
    QPointer<TCustomTable> table_;
};

// Lets the table draw the grid's data cells.
class TTableDelegate final : public QStyledItemDelegate {
public:
    TTableDelegate(TCustomTable* table, QObject* parent) : QStyledItemDelegate(parent), table_(table) {}

    // Turns the view's selection and focus flags into csSelected and csFocused. It shifts the
    // model row by one because grid row 0 is the header. save and restore keep the font set here
    // from carrying over to the next cell.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!table_)
            return;
        unsigned state = 0;
        if (option.state & QStyle::State_Selected)
            state |= csSelected;
        if (option.state & QStyle::State_HasFocus)
            state |= csFocused;
        painter->save();
        painter->setFont(option.font);
        table_->DrawCell(*painter, index.column(), index.row() + 1, option.rect, state);
        painter->restore();
    }

private:
    QPointer<TCustomTable> table_;
};

// Name of the grid property that holds the table attached to it.
constexpr const char* kAttachedMark = "qmCustomTable";

} // namespace

// Negative sizes clamp to 0. Storage starts as columns × rows empty strings, for example 12
// strings for 3 columns and 4 rows.
TCustomTable::TCustomTable(int columns, int rows, QObject* parent)
    : QObject(parent), columns_(std::max(0, columns)), rows_(std::max(0, rows))
{
    for (int i = 0; i < columns_ * rows_; ++i)
        cells_.append(QString());
    for (int i = 0; i < columns_; ++i)
        headers_.append(QString());
}

TCustomTable::~TCustomTable()
{
    // Hands the grid its stock delegate and header back, if this table is still the one attached.
    Detach();
}

QString TCustomTable::Cell(int column, int row) const
{
    // Out-of-range coordinates give an empty string. Otherwise the index is column-major: column
    // 2, row 1 of a 4-row table reads entry 2*4+1 = 9.
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_)
        return {};
    return cells_[column * rows_ + row];
}

void TCustomTable::SetCell(int column, int row, const QString& text)
{
    // Writes outside the table are dropped silently and repaint nothing.
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_)
        return;
    cells_[column * rows_ + row] = text;
    Invalidate();
}

QString TCustomTable::Header(int column) const
{
    return column >= 0 && column < columns_ ? headers_[column] : QString();
}

void TCustomTable::SetHeader(int column, const QString& text)
{
    if (column < 0 || column >= columns_)
        return;
    headers_[column] = text;
    Invalidate();
}

void TCustomTable::Clear()
{
    // Headers are left untouched; only the data texts are emptied.
    for (QString& c : cells_)
        c.clear();
    Invalidate();
}

void TCustomTable::Invalidate()
{
    // Does nothing with no grid. Both viewports are updated because TTableHeader draws the header
    // row outside the grid's main viewport.
    if (!grid_)
        return;
    grid_->viewport()->update();
    grid_->horizontalHeader()->viewport()->update();
}

int TCustomTable::HeaderHeight(const QFontMetrics& fm)
{
    // "Wg" covers both an ascender and a descender, so each of the two lines gets its full height,
    // plus 10 px.
    return 2 * fm.boundingRect(QStringLiteral("Wg")).height() + 10;
}

void TCustomTable::Detach()
{
    // Acts only if the grid's property still names this table; a grid that another table has since
    // claimed is left as it is.
    if (!grid_ || grid_->property(kAttachedMark).value<QObject*>() != this)
        return;
    QTableWidget* old = grid_;
    QAbstractItemDelegate* delegate = old->itemDelegate();
    // The stock delegate is installed before the old one is deleted, so the view never holds a
    // deleted delegate.
    old->setItemDelegate(new QStyledItemDelegate(old));
    delete delegate;
    old->setHorizontalHeader(new QHeaderView(Qt::Horizontal, old)); // deletes ours
    old->setProperty(kAttachedMark, QVariant());
    grid_ = nullptr;
}

void TCustomTable::AttachGrid(QTableWidget* grid)
{
    // Any earlier grid is handed back first. A null grid just leaves the table detached.
    Detach();
    grid_ = grid;
    if (!grid)
        return;
    grid->setProperty(kAttachedMark, QVariant::fromValue<QObject*>(this));
    QAbstractItemDelegate* oldDelegate = grid->itemDelegate();
    grid->setItemDelegate(new TTableDelegate(this, grid));
    // The previous delegate is deleted only when the grid owns it; a delegate parented elsewhere
    // is left to its owner.
    if (oldDelegate && oldDelegate->parent() == grid)
        delete oldDelegate;
    auto* header = new TTableHeader(this, grid);
    grid->setHorizontalHeader(header);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        // Clicks on columns beyond the table, or with no hook set, are ignored.
        if (column >= 0 && column < columns_ && OnHeaderClick)
            OnHeaderClick(column);
    });
    // The grid gets exactly the table's size. Its header row is the horizontal header, so the
    // vertical header is hidden. Whole-row selection and no editing apply because the texts come
    // from this object, not from grid items.
    grid->verticalHeader()->hide();
    grid->setColumnCount(columns_);
    grid->setRowCount(rows_);
    grid->setShowGrid(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalScrollBar()->setTracking(true);
    header->setFixedHeight(HeaderHeight(header->fontMetrics()));
    Invalidate();
}

// Splits on "\n" and drops one trailing empty line. Each line is fm.height()+3 high, and the block
// is centred vertically: for rect y 0 and height 40, with h 15 and 2 lines, the tops are 5 and 20.
// Only the first tab splits a line; any later tabs stay in the right-hand text.
QVector<TCellTextRun> TCustomTable::LayoutText(const QString& text, const QRect& rect, const QFontMetrics& fm)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast(); // a trailing line break adds no line; an empty text has none
    QVector<TCellTextRun> runs;
    if (lines.isEmpty())
        return runs;
    const int h = fm.height() + 3;
    const int n = int(lines.size());
    const int left = rect.x();
    const int width = rect.width();
    const int right = left + width;
    // Start x that centres s between from and to. It can fall left of from when s is wider than
    // the span.
    auto centred = [&](const QString& s, int from, int to) { return from + (to - from - fm.horizontalAdvance(s)) / 2; };
    for (int j = 0; j < n; ++j) {
        const int top = rect.y() + (rect.height() - n * h) / 2 + j * h;
        const QString& line = lines[j];
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0) {
            // With width 100 and an advance of 40, the offset is 30. An offset below 1, meaning
            // text as wide as or wider than the cell, is pinned to left+1 so the text starts at
            // the left edge.
            const int offset = (width - fm.horizontalAdvance(line)) / 2;
            runs.append({line, QPoint(offset < 1 ? left + 1 : left + offset, top)});
            continue;
        }
        const QString a = line.left(tab);
        const QString b = line.mid(tab + 1);
        // The left half runs from left+2 to the middle-2, the right half from the middle+2 to
        // right-2.
        runs.append({a, QPoint(centred(a, left + 2, right - width / 2 - 2), top)});
        runs.append({b, QPoint(centred(b, left + width / 2 + 2, right - 2), top)});
    }
    return runs;
}

// rect is taken by value, so any narrowing by the hook at stage 1 lasts only for this call. The
// palette comes from the grid, or from the application when no grid is attached.
void TCustomTable::DrawCell(QPainter& painter, int column, int gridRow, QRect rect, unsigned state)
{
    painter.save();
    // Default look, which the hook may paint over: a raised header, selected rows highlighted.
    const QPalette pal = grid_ ? grid_->palette() : QApplication::palette();
    if (gridRow == 0) {
        // The header face is a vertical gradient from a lighter to a darker Button colour.
        // Mid-coloured lines on the right and bottom edges separate the sections.
        QLinearGradient face(rect.topLeft(), rect.bottomLeft());
        face.setColorAt(0, pal.color(QPalette::Button).lighter(112));
        face.setColorAt(1, pal.color(QPalette::Button).darker(106));
        painter.fillRect(rect, face);
        painter.setPen(pal.color(QPalette::Mid));
        painter.drawLine(rect.topRight(), rect.bottomRight());
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    } else {
        painter.fillRect(rect, pal.color((state & csSelected) ? QPalette::Highlight : QPalette::Base));
    }
    // The pen is set before the hook runs, so stage 0 can still change the text colour along with
    // the font.
    painter.setPen(pal.color(gridRow > 0 && (state & csSelected) ? QPalette::HighlightedText : QPalette::Text));
    if (OnDrawCell)
        OnDrawCell(0, column, rect, painter, state, gridRow);

    // Data cells read data row gridRow-1.
    const QString text = gridRow == 0 ? Header(column) : Cell(column, gridRow - 1);
    if (OnDrawCell)
        OnDrawCell(1, column, rect, painter, state, gridRow);
    const QFontMetrics fm(painter.font());
    painter.setBrush(Qt::NoBrush);
    // Text is clipped to the rect left after stage 1, so it never spills over icons or into
    // neighbouring cells.
    painter.setClipRect(rect, Qt::IntersectClip);
    const int lineHeight = fm.height() + 3;
    for (const TCellTextRun& run : LayoutText(text, rect, fm))
        painter.drawText(QRect(run.At, QSize(fm.horizontalAdvance(run.Text) + 1, lineHeight)),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, run.Text);
    painter.restore();
}
