/*
 * Paints a bold line of text on a coloured bar. A timer flips phaseOn_, and each paint swaps the
 * bar and text colours while the phase is on, so blinking is only colour inversion with no hiding
 * of the text.
 */
#include "monitor/ui/TDeviceStatusBar.h"
#include <QPainter>

TDeviceStatusBar::TDeviceStatusBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(23);
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer_.setInterval(DefaultBlinkMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        phaseOn_ = !phaseOn_;
        update();
    });
}

void TDeviceStatusBar::SetStatus(const QString& text, const QColor& bar, bool blink, const QColor& textColour)
{
    // Stopping the timer and clearing the phase first makes each new status start in its normal
    // colours, even if the old one was halfway through a blink.
    timer_.stop();
    text_ = text;
    bar_ = bar;
    textColour_ = textColour;
    phaseOn_ = false;
    update();
    if (blink)
        timer_.start();
}

void TDeviceStatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor fill = phaseOn_ ? textColour_ : bar_;
    const QColor ink = phaseOn_ ? bar_ : textColour_;
    p.fillRect(rect(), fill);
    p.setPen(ink);
    // The outline uses the text colour, so it swaps with the fill.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(rect().adjusted(10, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}
