#pragma once
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTableWidget>
#include <QVector>
#include <functional>

class QFontMetrics;
class QPainter;


// Cell states handed to the draw hook.
enum TCellState : unsigned { csSelected = 1, csFocused = 2, csFixed = 4 };

// One piece of cell text and where it starts (its top-left corner).
struct TCellTextRun {
    QString Text;
    QPoint At;
};

// A text table that draws itself into a grid: grid row 0 is a header row (the grid's
// horizontal header), grid row r + 1 shows data row r. Texts may hold several lines ("\n"),
// each centred; a line with a tab is split into a left and a right half, each centred in its
// half of the cell. A hook may paint backgrounds and icons and narrow the text's space.
class TCustomTable : public QObject {
    Q_OBJECT
public:
    // stage 0: paint the background and choose the font; stage 1: draw icons and shrink rect
    // to the room left for the text. gridRow 0 is the header row.
    using TDrawCellHook = std::function<void(int stage, int column, QRect& rect, QPainter& painter,
                                             unsigned state, int gridRow)>;

    TCustomTable(int columns, int rows, QObject* parent = nullptr);
    ~TCustomTable() override;

    int ColumnCount() const { return columns_; }
    int RowCount() const { return rows_; }
    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);
    QString Header(int column) const;
    // Ignored for a column beyond the table.
    void SetHeader(int column, const QString& text);
    // Empties every cell; the headers stay.
    void Clear();

    // The previous grid gets its own drawing back; the new one is set up to show the table.
    void AttachGrid(QTableWidget* grid);
    QTableWidget* Grid() const { return grid_; }
    // Height of the header row: two lines of text and some air.
    static int HeaderHeight(const QFontMetrics& fm);

    // Draws one grid cell (gridRow 0: the header) into rect.
    void DrawCell(QPainter& painter, int column, int gridRow, QRect rect, unsigned state);
    // Where the lines of a text go in a cell rectangle.
    static QVector<TCellTextRun> LayoutText(const QString& text, const QRect& rect, const QFontMetrics& fm);

    std::function<void(int column)> OnHeaderClick;
    TDrawCellHook OnDrawCell;

private:
    void Invalidate();
    void Detach();

    int columns_;
    int rows_;
    QStringList cells_;   // column-major: column * rows + row
    QStringList headers_;
    QPointer<QTableWidget> grid_;
};
