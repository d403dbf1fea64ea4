#pragma once
// The borderless picture window shown at start-up: stays on top, never takes the focus, and
// draws a status text over its picture.
#include <QDialog>
#include <QPixmap>
#include <QTimer>

class QLabel;

class TSplash : public QDialog {
    Q_OBJECT
public:
    explicit TSplash(QWidget* owner = nullptr);
    ~TSplash() override;

    void SetPicture(const QPixmap& picture);
    QPixmap Picture() const { return m_bitmap; }
    void SetText(const QString& text);
    QString Text() const { return m_text; }
    void SetTextPosition(int y);
    void ShowSplash();
    // 0 hides at once; otherwise the window hides itself once, ms later.
    void HideAfter(int ms);
    // The white, centred "Software Version: a.b.c.d [ML]" label at the bottom edge.
    QLabel* AddVersionLabel();

    // How many repaints the text and position setters asked for.
    int RepaintRequests() const { return m_repaints; }

    // The program's splash and About picture.
    static QPixmap AboutPicture();
    static QString VersionText();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void FitToPicture();

    QPixmap m_bitmap;
    QString m_text;
    int m_textY = 0;
    QColor m_textColor = Qt::white;
    QTimer m_hideTimer;
    int m_repaints = 0;
};
