/*
 * Shows one picture from a TImageList, chosen by ShownIndex. The control repaints when the list
 * emits Changed, when the start index or lit flag changes, and when the widget's enabled state
 * changes.
 */
#include "monitor/ui/TDualImage1.h"
#include "monitor/ui/TImageList.h"
#include <QEvent>
#include <QPainter>

TDualImage1::TDualImage1(QWidget* parent) : QWidget(parent)
{
    setFixedSize(30, 30);
}

void TDualImage1::SetStates(TImageList* list)
{
    // Cuts the link to the previous list so its changes stop repainting this control.
    disconnect(changedLink_);
    states_ = list;
    if (list) {
        changedLink_ = connect(list, &TImageList::Changed, this, qOverload<>(&QWidget::update));
        setFixedSize(list->Width(), list->Height());
    } else {
        setFixedSize(30, 30);
    }
    update();
}

void TDualImage1::SetStartIndex(int n)
{
    if (n == startIndex_)
        return;
    startIndex_ = n;
    update();
}

void TDualImage1::SetEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    update();
}

void TDualImage1::paintEvent(QPaintEvent*)
{
    if (!states_)
        return;
    // An index outside the list gives a null pixmap, and then nothing is drawn.
    const QPixmap image = states_->Image(ShownIndex());
    if (image.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, image);
}

void TDualImage1::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}
