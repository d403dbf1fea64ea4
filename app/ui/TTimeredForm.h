#pragma once
// A message window that answers itself: OK counts down once a second and the window closes
// with OK when the count reaches zero.
#include <QDialog>
#include <QTimer>

class QLabel;
class QPushButton;

class TTimeredForm : public QDialog {
    Q_OBJECT
public:
    explicit TTimeredForm(QWidget* owner = nullptr);

    void SetText(const QString& text);
    void SetCountdown(int seconds) { m_countdown = seconds; }
    int Countdown() const { return m_countdown; }
    void SetCancelVisible(bool visible);
    // The tick is 1000 ms; tests shorten it.
    void SetTickInterval(int ms) { m_timer.setInterval(ms); }

    QLabel* lbInfo = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Tick();

    QTimer m_timer;
    int m_countdown = 0;
};
