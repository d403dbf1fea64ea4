#pragma once
#include "map/ui/TBalloon.h"

class QLabel;

// The Min/Avg/Max pop-up under a value label of the Main page, shown while the mouse rests on
// the label.
class TValueBalloon : public TBalloon {
    Q_OBJECT
public:
    TValueBalloon(QLabel* anchor, const QString& title, QWidget* owner);

    // Writes "Min: " + min, "Avg: " + avg, "Max: " + max.
    void SetValues(const QString& min, const QString& avg, const QString& max);
    QString MinText() const;
    QString AvgText() const;
    QString MaxText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_min;
    QLabel* m_avg;
    QLabel* m_max;
};
