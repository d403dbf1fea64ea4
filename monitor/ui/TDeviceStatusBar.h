#pragma once
#include <QColor>
#include <QTimer>
#include <QWidget>

// The coloured status bar across the bottom of a device window: a bold text on a bar whose
// colours swap every half second while the state asks for attention.
class TDeviceStatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultBlinkMs = 500;

    explicit TDeviceStatusBar(QWidget* parent = nullptr);

    // Restarts the blink phase; blinking starts only when asked for.
    void SetStatus(const QString& text, const QColor& bar, bool blink, const QColor& textColour);
    QString Text() const { return text_; }
    QColor BarColor() const { return bar_; }
    QColor TextColor() const { return textColour_; }
    bool Blinking() const { return timer_.isActive(); }
    bool PhaseOn() const { return phaseOn_; }
    void SetBlinkMs(int ms) { timer_.setInterval(ms); }

    QSize sizeHint() const override { return QSize(200, 23); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor bar_{Qt::cyan};
    QColor textColour_{Qt::black};
    bool phaseOn_ = false;
    QTimer timer_;
};
