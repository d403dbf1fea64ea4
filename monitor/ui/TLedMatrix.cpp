/*
 * Draws a segmented bar meter in two cached layers. RenderLayout draws the grid and scale into
 * layout_, Render fills the cell colours into buffer_ and lays layout_ over them, and paintEvent
 * copies buffer_. Setters that change geometry, text or layout call InvalidateLayout; those that
 * change only colours or lit cells call Invalidate; either way nothing is drawn before the next
 * paint. SetValue clamps the value to the range, maps it to a cell and lights every cell up to it.
 * The highest cell reached stays lit until the peak timer's next tick.
 */
#include "monitor/ui/TLedMatrix.h"
#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// While disabled, every cell takes this grey, whatever its zone.
const QColor kDisabledCell(170, 170, 170);
// Ticks run from 3 to 9 px beyond the bar, and texts start 10 px beyond it, with 2 px more
// clearance in the vertical layout.
constexpr int kTickFrom = 3;
constexpr int kTickTo = 9;
constexpr int kTextGap = 10;
constexpr int kTextClear = 2;

// Pixel positions round halves to even, as the layout rules were laid out with.
int Rnd(double x)
{
    // std::remainder rounds the quotient to the nearest integer, ties to even, so subtracting it
    // leaves that integer: Rnd(2.5) is 2, Rnd(3.5) is 4, Rnd(-0.5) is 0.
    return int(x - std::remainder(x, 1.0));
}

QColor Halved(const QColor& c)
{
    return QColor(c.red() / 2, c.green() / 2, c.blue() / 2);
}

QString ScaleText(double v, const QString& units, bool withUnits)
{
    // One decimal place: 12.34 with units "V" becomes "12.3 V".
    return withUnits ? QString::asprintf("%3.1f %s", v, qPrintable(units)) : QString::asprintf("%3.1f", v);
}

// Reports whether the member changed, so setters invalidate only on a real change.
template <class T>
bool Assign(T& member, const T& v)
{
    if (member == v)
        return false;
    member = v;
    return true;
}

} // namespace

TLedMatrix::TLedMatrix(QWidget* parent) : QWidget(parent), lit_(size_t(numCells_), false)
{
    // Cell 0 starts lit, matching position_ 0 before any value arrives.
    lit_[0] = true;
    resize(14, 100);
    // The widget is not opaque: without the fader, unlit cells are left transparent in the buffer
    // and the background shows through.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    connect(&peakTimer_, &QTimer::timeout, this, &TLedMatrix::ReleasePeak);
    // The peak release runs from construction, at the default hold time.
    peakTimer_.start(peakHoldMs_);
}

QSize TLedMatrix::sizeHint() const
{
    return size();
}

void TLedMatrix::Invalidate()
{
    current_ = false;
    update();
}

void TLedMatrix::InvalidateLayout()
{
    layoutCurrent_ = false;
    Invalidate();
}

void TLedMatrix::SetGridColor(const QColor& c) { if (Assign(gridColor_, c)) InvalidateLayout(); }
void TLedMatrix::SetGutter(int px) { if (Assign(gutter_, px)) InvalidateLayout(); }
void TLedMatrix::SetUnits(const QString& u) { if (Assign(units_, u)) InvalidateLayout(); }
void TLedMatrix::SetExactSize(bool on) { if (Assign(exactSize_, on)) InvalidateLayout(); }
void TLedMatrix::SetShowScale(bool on) { if (Assign(showScale_, on)) InvalidateLayout(); }
void TLedMatrix::SetShowMiddle(bool on) { if (Assign(showMiddle_, on)) InvalidateLayout(); }
void TLedMatrix::SetShowMiddleUnits(bool on) { if (Assign(showMiddleUnits_, on)) InvalidateLayout(); }
void TLedMatrix::SetCellHeight(int px) { if (Assign(cellHeight_, px)) InvalidateLayout(); }
void TLedMatrix::SetCellWidth(int px) { if (Assign(cellWidth_, px)) InvalidateLayout(); }
void TLedMatrix::SetVertical(bool on) { if (Assign(vertical_, on)) InvalidateLayout(); }
// The fader changes only cell colours, so the grid and scale are kept.
void TLedMatrix::SetColorFader(bool on) { if (Assign(colorFader_, on)) Invalidate(); }
// A new bound changes the value-to-cell mapping, so the lit cells are recomputed.
void TLedMatrix::SetMin(double v) { if (Assign(min_, v)) Reapply(); }
void TLedMatrix::SetMax(double v) { if (Assign(max_, v)) Reapply(); }

void TLedMatrix::SetNumCells(int n)
{
    // Keeping at least one cell means numCells_ - 1 is never negative in the clamps, and lit_
    // always has an index 0.
    n = std::max(1, n);
    if (n == numCells_)
        return;
    numCells_ = n;
    // The peak goes back to 0 so it cannot point past the resized vector.
    lit_.assign(size_t(n), false);
    peak_ = 0;
    Reapply();
}

void TLedMatrix::SetPeakHoldTime(int ms)
{
    if (ms == peakHoldMs_)
        return;
    peakHoldMs_ = ms;
    // With a hold of zero or less, a peak stays lit until the hold time is set positive again or
    // the cell count changes.
    if (ms > 0)
        peakTimer_.start(ms);
    else
        peakTimer_.stop();
}

double TLedMatrix::CellsPerUnit() const
{
    // Equal bounds give 0 cells per unit instead of a division by zero, so every finite value maps
    // to cell 0. The defaults of 10 cells over 0 to 9 give about 1.11 cells per unit.
    return max_ != min_ ? numCells_ / (max_ - min_) : 0.0;
}

int TLedMatrix::CellIndex(double v) const
{
    // Far-off values are clamped before the conversion so the index cannot overflow.
    const double cells = (v - min_) * CellsPerUnit();
    // NaN comes, for example, from an infinite value times zero cells per unit.
    if (std::isnan(cells))
        return 0;
    // With the defaults, value 4.5 gives 5.0 cells and index 5, while 9 gives index 10, which the
    // position setters clamp to 9. The clamp keeps the result within -1 to numCells_ + 1.
    return Rnd(std::clamp(cells, -1.0, double(numCells_) + 1.0));
}

void TLedMatrix::Reapply()
{
    // The lit cells follow the value on the new scale.
    value_ = std::clamp(value_, std::min(min_, max_), std::max(min_, max_));
    // Uses ApplyPosition so the cells are rewritten even when the index is unchanged, as after
    // SetNumCells has cleared them.
    ApplyPosition(CellIndex(value_));
    // The end texts of the scale show min and max, so the layout is redrawn as well.
    InvalidateLayout();
}

void TLedMatrix::SetValue(double v)
{
    // Values arriving while disabled, and NaN, are dropped, leaving the last value and the lit
    // cells as they were.
    if (!isEnabled() || std::isnan(v))
        return;
    value_ = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    SetPosition(CellIndex(value_));
}

void TLedMatrix::SetPosition(int p)
{
    // Compared as stored: a value pinned at full scale is not a change.
    p = std::clamp(p, 0, numCells_ - 1);
    if (p != position_)
        ApplyPosition(p);
}

void TLedMatrix::ApplyPosition(int p)
{
    p = std::clamp(p, 0, numCells_ - 1);
    // Cells 0 through p are lit, so even position 0 lights one cell.
    for (int i = 0; i < numCells_; ++i)
        lit_[size_t(i)] = i <= p;
    // The peak only rises here; ReleasePeak resets it to 0, and the next ApplyPosition raises it
    // to the current position.
    if (peak_ < p)
        peak_ = p;
    lit_[size_t(peak_)] = true;
    position_ = p;
    Invalidate();
}

void TLedMatrix::ReleasePeak()
{
    // Only a peak above the current level goes dark; a peak at the position is part of the lit
    // bar.
    if (position_ < peak_) {
        lit_[size_t(peak_)] = false;
        Invalidate();
    }
    peak_ = 0;
}

void TLedMatrix::SetColorsAt(const QList<double>& thresholds, const QList<QColor>& colours)
{
    // Lists of mismatched length are ignored, and the old zones are kept.
    if (colours.size() != thresholds.size() + 1)
        return;
    thresholds_ = thresholds;
    colours_ = colours;
    Invalidate();
}

void TLedMatrix::SetColorAt(const QColor& colour, double threshold)
{
    // No ordering is checked. CellColor stops at the first threshold whose cell lies above i, so a
    // threshold listed after it has no effect on that cell.
    thresholds_.append(threshold);
    colours_.append(colour);
    Invalidate();
}

void TLedMatrix::SetScalesAt(double value)
{
    marks_.append(value);
    InvalidateLayout();
}

void TLedMatrix::Clear()
{
    thresholds_.clear();
    marks_.clear();
    colours_.resize(1);
    InvalidateLayout();
}

QColor TLedMatrix::CellColor(int i) const
{
    if (!isEnabled())
        return kDisabledCell;
    QColor c = colours_.front();
    // Colour k + 1 applies from threshold k's cell upward. With threshold 6 on the default scale,
    // Rnd(6.67) is 7, so cells 7 to 9 take the second colour and cells 0 to 6 the first.
    for (qsizetype k = 0; k < thresholds_.size(); ++k) {
        if (CellIndex(thresholds_[k]) > i)
            break;
        c = colours_[k + 1];
    }
    return c;
}

QColor TLedMatrix::UnlitColor(int i) const
{
    // An invalid colour tells Render to leave the cell unfilled.
    return colorFader_ ? Halved(CellColor(i)) : QColor();
}

double TLedMatrix::CellLength() const
{
    // A height of 100 over 10 cells gives 10 px per cell; a height of 95 gives 9.5, rounded to 10
    // unless ExactSize keeps the fraction.
    const double length = (vertical_ ? height() : width()) / double(numCells_);
    return exactSize_ ? length : double(Rnd(length));
}

QRect TLedMatrix::CellRect(int i) const
{
    const double len = CellLength();
    if (vertical_) {
        const int h = height();
        // Vertical cells count up from the bottom edge. With len 10 and height 100, cell 0 spans y
        // 90 to 100 and cell 9 spans y 0 to 10.
        const int top = h - Rnd(len + Rnd(i * len));
        const int bottom = h - Rnd(i * len);
        return QRect(0, top, cellWidth_, bottom - top);
    }
    const int left = Rnd(i * len);
    const int right = Rnd(len + Rnd(i * len));
    return QRect(left, 0, right - left, cellHeight_);
}

QRect TLedMatrix::FrameRect() const
{
    const double len = CellLength();
    if (vertical_) {
        // The frame reaches one gutter beyond the far end of the cells, so the far edge band lies
        // outside the last cell.
        const int top = height() - Rnd(numCells_ * len) - gutter_;
        return QRect(0, top, cellWidth_, height() - top);
    }
    return QRect(0, 0, Rnd(numCells_ * len) + gutter_, cellHeight_);
}

QPixmap TLedMatrix::NewLayer() const
{
    // Layers are sized in device pixels and tagged with the ratio, so they paint at logical size
    // while staying sharp on high-density screens.
    const qreal dpr = devicePixelRatioF();
    QPixmap layer((QSizeF(size()) * dpr).toSize());
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    return layer;
}

void TLedMatrix::RenderLayout()
{
    // Grid and scale change only with the layout; value changes reuse them.
    layout_ = NewLayer();
    QPainter p(&layout_);
    if (gutter_ > 0) {
        const QRect frame = FrameRect();
        const int g = gutter_;
        // Four bands of gutter width along the frame's sides form the outer border.
        p.fillRect(QRect(frame.left(), frame.top(), frame.width(), g), gridColor_);
        p.fillRect(QRect(frame.left(), frame.bottom() - g + 1, frame.width(), g), gridColor_);
        p.fillRect(QRect(frame.left(), frame.top(), g, frame.height()), gridColor_);
        p.fillRect(QRect(frame.right() - g + 1, frame.top(), g, frame.height()), gridColor_);
        // The inner lines start at cell 1, because cell 0's start edge is covered by the frame
        // band.
        for (int i = 1; i < numCells_; ++i) {
            const QRect r = CellRect(i);
            // Each cell keeps its start edge (bottom, or left) as the line to its neighbour.
            p.fillRect(vertical_ ? QRect(r.left(), r.bottom() - g + 1, r.width(), g)
                                 : QRect(r.left(), r.top(), g, r.height()),
                       gridColor_);
        }
    }
    if (showScale_)
        DrawScale(p);
    layoutCurrent_ = true;
}

void TLedMatrix::Render()
{
    // A change of screen density also rebuilds the layout, since that layer was made at the old
    // ratio.
    if (!layoutCurrent_ || layout_.devicePixelRatio() != devicePixelRatioF())
        RenderLayout();
    // The buffer is reused and cleared while its size and ratio still match; otherwise a new one
    // is allocated.
    if (buffer_.size() != layout_.size() || buffer_.devicePixelRatio() != layout_.devicePixelRatio())
        buffer_ = NewLayer();
    else
        buffer_.fill(Qt::transparent);

    QPainter p(&buffer_);
    // Neighbouring cells of one colour are filled at once; the grid on top separates them.
    auto shown = [this](int i) { return lit_[size_t(i)] ? CellColor(i) : UnlitColor(i); };
    int from = 0;
    QColor run = shown(0);
    // The loop runs one step past the last cell with an invalid colour, so the final run is always
    // filled. Five lit green cells followed by five dimmed ones take two fills.
    for (int i = 1; i <= numCells_; ++i) {
        const QColor c = i < numCells_ ? shown(i) : QColor();
        if (i < numCells_ && c == run)
            continue;
        if (run.isValid()) // no fader: unlit cells leave the background showing
            p.fillRect(CellRect(from).united(CellRect(i - 1)), run);
        from = i;
        run = c;
    }
    // Large lit cells get a faint highlight on their leading edge, like a lens catching light.
    if (isEnabled() && (vertical_ ? cellWidth_ : cellHeight_) >= 4 && CellLength() >= 4 + gutter_) {
        for (int i = 0; i < numCells_; ++i) {
            if (!lit_[size_t(i)])
                continue;
            const QRect r = CellRect(i);
            const QRect edge = vertical_ ? QRect(r.left(), r.top(), r.width(), 1)
                                         : QRect(r.left() + gutter_, r.top(), 1, r.height());
            p.fillRect(edge, CellColor(i).lighter(135));
        }
    }
    // The layout goes on last so the grid lines and scale lie over the cell fills.
    p.drawPixmap(0, 0, layout_);
    current_ = true;
    ++redraws_;
}

void TLedMatrix::DrawScale(QPainter& p) const
{
    p.setFont(font());
    // Ticks a shade softer than the texts, and texts kept clear of them, so a tick never
    // reads as a minus sign.
    const QColor ink = palette().color(QPalette::WindowText);
    QColor tickInk = ink;
    tickInk.setAlphaF(0.55f);
    const QPen textPen(ink);
    const QPen tickPen(tickInk);
    const QFontMetrics fm(font());
    const int last = numCells_ - 1;
    const double len = CellLength();

    // Texts drawn so far: an intermediate text that would run into one is left out (its tick
    // stays), so crowded scales stay readable.
    QVector<QRect> texts;
    auto drawText = [&](const QRect& box, const QString& text, bool end) {
        // The end labels are drawn first and never give way, so an intermediate label can only
        // yield, to the ends or to earlier intermediates.
        if (!end)
            for (const QRect& other : texts)
                if (other.intersects(box))
                    return;
        texts.append(box);
        p.setPen(textPen);
        p.drawText(box, Qt::AlignCenter, text);
    };
    auto tickVertical = [&](int cell, const QString& text, bool end) {
        const QRect r = CellRect(cell);
        // The tick sits at the middle of the cell's visible part, excluding the grid band at its
        // bottom.
        const int y = (r.top() + r.bottom() + 1 - gutter_) / 2;
        p.setPen(tickPen);
        p.drawLine(cellWidth_ + kTickFrom, y, cellWidth_ + kTickTo, y);
        QRect box(cellWidth_ + kTextGap + kTextClear, y - fm.height() / 2, fm.horizontalAdvance(text) + 2, fm.height());
        // End labels near an edge are moved inside the widget instead of being clipped; the top
        // one goes no higher than its cell's top.
        if (end && box.top() < 0)
            box.moveTop(std::max(0, r.top()));
        if (end && box.bottom() >= height())
            box.moveBottom(height() - 1);
        drawText(box, text, end);
    };
    auto tickHorizontal = [&](int x, const QString& text, Qt::Alignment align) {
        p.setPen(tickPen);
        p.drawLine(x, cellHeight_ + kTickFrom, x, cellHeight_ + kTickTo);
        const int w = fm.horizontalAdvance(text) + 2;
        QRect box(0, cellHeight_ + kTextGap, w, fm.height());
        if (align & Qt::AlignHCenter)
            box.moveLeft(x - w / 2);
        else if (align & Qt::AlignRight)
            box.moveRight(CellRect(last).right());
        drawText(box, text, !(align & Qt::AlignHCenter));
    };
    auto middleOf = [&](int cell) {
        const QRect r = CellRect(cell);
        // The middle of the cell's visible part, skipping the grid band on its left.
        return (r.left() + gutter_ + r.right() + 1) / 2;
    };

    // The end labels always carry the units; intermediate marks carry them only with
    // ShowMiddleUnits.
    const QString first = ScaleText(min_, units_, true);
    const QString end = ScaleText(max_, units_, true);
    if (vertical_) {
        tickVertical(0, first, true);
        tickVertical(last, end, true);
    } else {
        tickHorizontal(middleOf(0), first, Qt::AlignLeft);
        tickHorizontal(middleOf(last), end, Qt::AlignRight);
    }
    if (!showMiddle_)
        return;
    for (double mark : marks_) {
        const int i = CellIndex(mark);
        // Marks outside the cell range get neither a tick nor a text.
        if (i < 0 || i > last)
            continue;
        const QString text = ScaleText(mark, units_, showMiddleUnits_);
        if (vertical_)
            tickVertical(i, text, false);
        else
            tickHorizontal(Rnd(i * len) - Rnd(len / 2), text, Qt::AlignHCenter);
    }
}

void TLedMatrix::paintEvent(QPaintEvent*)
{
    // Rendering also runs again when the screen density has changed since the buffer was made.
    if (!current_ || buffer_.devicePixelRatio() != devicePixelRatioF())
        Render();
    QPainter p(this);
    p.drawPixmap(0, 0, buffer_);
}

void TLedMatrix::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Cell lengths and positions depend on the size, so the grid and scale are redrawn.
    InvalidateLayout();
}

void TLedMatrix::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Enabling changes only the cell colours; a font or palette change alters the scale text and
    // its ink, so the layout is redrawn.
    if (event->type() == QEvent::EnabledChange)
        Invalidate();
    else if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        InvalidateLayout();
}
