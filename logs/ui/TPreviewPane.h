#pragma once
#include <QWidget>
#include <functional>

// The print preview's drawing surface: white, with the page painted by its owner.
class TPreviewPane : public QWidget {
    Q_OBJECT
public:
    using TPaint = std::function<void(QPainter& painter, const QRectF& target)>;
    explicit TPreviewPane(QWidget* parent = nullptr);
    void SetPaint(TPaint paint) { m_paint = std::move(paint); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPaint m_paint;
};
