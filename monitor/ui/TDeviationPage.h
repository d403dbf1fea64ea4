#pragma once
#include "monitor/TTranslator.h"
#include <QString>
#include <QWidget>

class QCPItemStraightLine;
class QCPPainter;
class QCustomPlot;
class QLabel;
class QMouseEvent;
class QRadioButton;
class TDistributionGraph;

// The "MPX Deviation" page: the distribution of the MPX deviation against its thresholds,
// either of the total deviation or of the positive and negative peaks side by side, with a
// draggable cursor per series that reads off the share of samples at or above its deviation.
class TDeviationPage : public QWidget {
    Q_OBJECT
public:
    // The three series and their cursors, by chart tag - 1.
    enum TSide { sdTotal, sdPos, sdNeg };

    TDeviationPage(const TTranslator& tr, QWidget* parent = nullptr);

    bool PosNeg() const;
    // Shows the series and cursors of the checked mode only.
    void ApplyMode();
    // The deviation unit shown on the bottom axis and in the labels.
    void SetUnit(const QString& unitText);
    // Where cursors that stand on no point go (lower threshold, shown units).
    void SetLowerThreshold(double lower) { m_lower = lower; }
    void SetBanner(bool show, bool blinkOn);
    // The bottom axis of the mode: 0..130 for the total, -130..130 for Pos/Neg.
    void SetModeRange();

    TDistributionGraph* Series(TSide s) const;
    QCPItemStraightLine* Cursor(TSide s) const;
    double CursorKey(TSide s) const;
    // Moves the cursor to the point of its series nearest to key.
    void MoveCursor(TSide s, double key);
    // Cursors that stand on no point of their series go to the threshold (before a replot).
    void SettleCursors();
    // The series' share at the cursor; false when the cursor stands on no point.
    bool ValueAtCursor(TSide s, double& value) const;

    QCustomPlot* chMPXDev;
    TDistributionGraph* srMPXDev;
    TDistributionGraph* srMPXDevPos;
    TDistributionGraph* srMPXDevNeg;
    QCPItemStraightLine* MPXToolV;
    QCPItemStraightLine* MPXToolVP;
    QCPItemStraightLine* MPXToolVN;
    QRadioButton* rbTotal;
    QRadioButton* rbPosNeg;
    QLabel* lbDeviationInfo;

Q_SIGNALS:
    void ModeClicked();
    void Drawn(QCustomPlot* chart);

private:
    void AfterDraw(QCPPainter* p);
    // As many bottom-axis ticks as their labels leave room for.
    void FitTicks();
    // Puts the cursor on the default deviation unless it stands on a point of its series.
    void SettleCursor(TSide s, double fallback);
    void DrawSideLabel(QCPPainter* p, TSide s, int lineRight, bool alignRight);
    void MousePress(QMouseEvent* e);
    void MouseMove(QMouseEvent* e);

    TTranslator m_tr;
    QString m_unit = QStringLiteral("kHz");
    double m_lower = 0;
    bool m_banner = false;
    bool m_blinkOn = false;
    int m_dragging = -1;
};
