#pragma once
// The speech-bubble pop-up: a borderless, rounded window with a tail whose tip touches an
// anchor (a control's edge or a screen point), an icon and bold title, then the owner's
// controls stacked below. It never takes the focus, stays on top and hides after HideAfter
// ms, when clicked, or when the program loses activation.
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <vector>

class QLabel;

class TBalloon : public QWidget {
    Q_OBJECT
public:
    explicit TBalloon(QWidget* owner = nullptr);
    ~TBalloon() override;

    void SetAnchorControl(QWidget* control);
    void SetHorzAnchor(int mode); // 0 left, 1 centre, 2 right edge of the anchor control
    void SetVertAnchor(int mode); // 0 top, 1 middle, 2 bottom edge
    void SetAnchorX(int x);
    void SetAnchorY(int y);
    void AddControl(QWidget* control);
    // Loads the program's icon of that name ("INFO", "ERROR", "WARNING"); unknown names keep
    // the current icon.
    void SetIcon(const QString& name);

    // Takes effect at the next Layout or show.
    void SetCaption(const QString& caption) { m_caption = caption; }
    QString Caption() const { return m_caption; }
    bool HideOnDeactivate = true;
    int HideAfter = 0; // ms; 0 = never

    void Layout();

    QWidget* AnchorControl() const { return m_anchor; }
    QPoint AnchorPoint() const { return m_anchorPoint; }
    int TailPosition() const { return m_tail; }
    QRegion Shape() const { return m_shape; }
    QLabel* TitleLabel() const { return m_title; }
    QLabel* IconLabel() const { return m_icon; }
    bool HideTimerActive() const { return m_hideTimer.isActive(); }

    // Fixed geometry, in pixels.
    static constexpr int TailHeight = 15;
    static constexpr int TailWidth = 15;
    static constexpr int TailOffset = 15;
    static constexpr int Margin = 10;
    static constexpr int CornerRadius = 5;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void HideNow();

    QPointer<QWidget> m_anchor;
    int m_horz = 1;
    int m_vert = 0;
    int m_tail = 0;
    QPoint m_anchorPoint;
    QString m_caption;
    QLabel* m_title = nullptr;
    QLabel* m_icon = nullptr;
    std::vector<QPointer<QWidget>> m_controls;
    QTimer m_hideTimer;
    QRegion m_shape;
    QPainterPath m_outline;
    bool m_inLayout = false;
};
