#pragma once
// The band scan chart: the spectrum as a filled area, the reference-level and marker cursors
// with their label boxes, a balloon on every peak above the reference (the operator may drag
// them aside; the arrow stays on the peak), marks of the changes against the baseline, and the
// scroll bar of a zoomed axis. What it shows lives in a TBandAnalyzer; this only draws it and
// turns the mouse into analyzer calls.
#include "analysis/TBandAnalyzer.h"
#include "analysis/TBandBaseline.h"
#include "monitor/TTranslator.h"
#include <QColor>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <vector>

class QCPGraph;
class QCPItemStraightLine;
class QCPPainter;
class QCustomPlot;
class QMouseEvent;
class QScrollBar;

struct TBandLook {
    bool Border = true;
    QColor BorderColour = Qt::black;
    bool Fill = true;
    QColor FillColour = QColor(0, 128, 255);
    QColor BalloonBorder = Qt::black;
    QColor BalloonText = Qt::black;
    QColor BalloonInactive = QColor(255, 255, 225);
    QColor BalloonActive = QColor(128, 255, 128);
    QColor Cursor = QColor(0, 128, 0);
    bool ShowBalloons = true;
    bool ValuesOnCursors = true;
    bool ShowDateTime = true;
};

class TBandChart : public QWidget {
    Q_OBJECT
public:
    TBandChart(TBandAnalyzer& analyzer, const TTranslator& tr, QWidget* parent = nullptr);

    void SetLook(const TBandLook& look);
    const TBandLook& Look() const { return m_look; }
    // The displayed series changed as a whole (smoothing, a new scan).
    void Rebuild();
    // Points arrived since the last call; cheap, no drawing.
    void Append();
    // The axis follows the analyzer's view; the scroll bar shows when zoomed.
    void ApplyView();
    void SetDifferences(std::vector<TBandDifference> differences);
    void SetReferenceLevel(double level);
    // Draws now when the chart can be seen.
    void Replot();

    QCustomPlot* chBandAnalyze;
    QScrollBar* sbBand;
    QCPGraph* srBand;
    QCPItemStraightLine* Marker;
    QCPItemStraightLine* Reference;

    // Boxes of the balloons drawn last, by peak index (for dragging and tests).
    const QMap<int, QRectF>& BalloonBoxes() const { return m_boxes; }

Q_SIGNALS:
    void TuneRequested(int kHz);
    void Drawn(QCustomPlot* chart);

private:
    void AfterDraw(QCPPainter* p);
    void DrawBalloons(QCPPainter* p);
    void DrawDifferences(QCPPainter* p);
    void MousePress(QMouseEvent* e);
    void MouseMove(QMouseEvent* e);
    void MouseRelease(QMouseEvent* e);
    void MouseDoubleClick(QMouseEvent* e);
    void ScrollBarMoved(int position);
    void PlaceCursors();
    QString T(const char* english) const { return m_tr(english); }

    enum class TDrag { None, Marker, Reference, Balloon, Pan };

    TBandAnalyzer& m_analyzer;
    TTranslator m_tr;
    TBandLook m_look;
    std::vector<TBandDifference> m_differences;
    int m_appended = 0;
    // Balloons dragged aside: centre offset from the peak's point, pixels, by peak index.
    QMap<int, QPointF> m_moved;
    QMap<int, QRectF> m_boxes;
    TDrag m_drag = TDrag::None;
    int m_dragPeak = -1;
    QPointF m_dragFrom;
    double m_panFrom = 0;
    bool m_settingBar = false;
};
