#pragma once
#include <QColor>
#include <QList>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <vector>

// The bar meter of the live view: a row or column of square LED cells lit up to the value,
// coloured by zones, unlit cells dimmed, a peak cell that holds for a while, grid lines
// between the cells and a value scale beside the bar. Disabled, every cell is grey and
// values are ignored.
//
// Drawing happens once per visible change into an off-screen pixmap, and only when the meter
// is actually painted; repaints copy the pixmap. A hidden meter therefore costs no drawing.
class TLedMatrix : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultPeakHoldMs = 2000;

    explicit TLedMatrix(QWidget* parent = nullptr);

    QColor GridColor() const { return gridColor_; }
    void SetGridColor(const QColor& c);
    int Gutter() const { return gutter_; }
    void SetGutter(int px);
    int NumCells() const { return numCells_; }
    void SetNumCells(int n);
    double Min() const { return min_; }
    void SetMin(double v);
    double Max() const { return max_; }
    void SetMax(double v);
    QString Units() const { return units_; }
    void SetUnits(const QString& u);
    double Value() const { return value_; }
    void SetValue(double v);
    int Position() const { return position_; }
    void SetPosition(int p);
    bool ExactSize() const { return exactSize_; }
    void SetExactSize(bool on);
    bool ShowScale() const { return showScale_; }
    void SetShowScale(bool on);
    bool ShowMiddle() const { return showMiddle_; }
    void SetShowMiddle(bool on);
    bool ShowMiddleUnits() const { return showMiddleUnits_; }
    void SetShowMiddleUnits(bool on);
    int CellHeight() const { return cellHeight_; }
    void SetCellHeight(int px);
    int CellWidth() const { return cellWidth_; }
    void SetCellWidth(int px);
    bool Vertical() const { return vertical_; }
    void SetVertical(bool on);
    bool ColorFader() const { return colorFader_; }
    void SetColorFader(bool on);
    int PeakHoldTime() const { return peakHoldMs_; }
    void SetPeakHoldTime(int ms); // 0 stops the peak release

    // Zones: colours hold one entry more than thresholds (values, in list order).
    void SetColorsAt(const QList<double>& thresholds, const QList<QColor>& colours);
    void SetColorAt(const QColor& colour, double threshold);
    void SetScalesAt(double value);
    // Drops every threshold and scale mark and every colour but the first.
    void Clear();
    const QList<double>& Thresholds() const { return thresholds_; }
    const QList<double>& ScaleMarks() const { return marks_; }

    double CellsPerUnit() const;
    int CellIndex(double v) const;
    bool CellLit(int i) const { return lit_[size_t(i)]; }
    int PeakIndex() const { return peak_; }
    // The zone colour of a cell (grey while disabled), and what an unlit cell shows: the zone
    // colour at half brightness, or nothing (invalid colour) without the fader.
    QColor CellColor(int i) const;
    QColor UnlitColor(int i) const;
    // Where cell i lies in the control.
    QRect CellRect(int i) const;
    // The rectangle the frame encloses.
    QRect FrameRect() const;

    // The periodic peak release: a peak above the position goes dark and a new peak starts.
    void ReleasePeak();
    // Off-screen redraws so far.
    int RedrawCount() const { return redraws_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Invalidate();
    void InvalidateLayout();
    void Reapply();
    void ApplyPosition(int p);
    void Render();
    void RenderLayout();
    QPixmap NewLayer() const;
    void DrawScale(QPainter& p) const;
    double CellLength() const;

    QColor gridColor_{Qt::black};
    int gutter_ = 1;
    int numCells_ = 10;
    double min_ = 0;
    double max_ = 9;
    QString units_;
    double value_ = 0;
    int position_ = 0;
    bool exactSize_ = false;
    bool showScale_ = true;
    bool showMiddle_ = true;
    bool showMiddleUnits_ = false;
    int cellHeight_ = 10;
    int cellWidth_ = 10;
    bool vertical_ = true;
    bool colorFader_ = true;
    int peakHoldMs_ = DefaultPeakHoldMs;

    std::vector<bool> lit_;
    int peak_ = 0;
    QList<double> thresholds_;
    QList<QColor> colours_{QColor(0, 255, 0)};
    QList<double> marks_;

    QPixmap buffer_;  // what the screen shows
    QPixmap layout_;  // grid and scale, drawn over the cells
    bool current_ = false;
    bool layoutCurrent_ = false;
    int redraws_ = 0;
    QTimer peakTimer_;
};
