#pragma once
#include <QImage>
#include <QWidget>

// The picture control a sprite display is copied into (the device window's imgDisplay). It
// keeps its own picture, so displays only repaint when they change, and frames it like the
// glass of a front panel.
class TDisplayImage : public QWidget {
    Q_OBJECT
public:
    explicit TDisplayImage(QWidget* parent = nullptr, QSize size = QSize(182, 51));

    // Copies an image into the picture at (x, y).
    void DrawAt(int x, int y, const QImage& image);
    const QImage& Picture() const { return picture_; }

    QSize sizeHint() const override { return picture_.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};
