#pragma once
// The map area while no map is attached: a white box saying "No Map Image".
#include <QWidget>

class TNoMapView : public QWidget {
    Q_OBJECT
public:
    explicit TNoMapView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
