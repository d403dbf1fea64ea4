/*
 * Paints the map area's placeholder: a white fill, the translated "No Map Image" in bold red
 * centred in the box, and a one-pixel black frame.
 */
#include "app/ui/TNoMapView.h"
#include "app/Translate.h"
#include <QPainter>

TNoMapView::TNoMapView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pbMap"));
    setMinimumSize(100, 80);
}

void TNoMapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0xFF, 0, 0));
    const QString text = Tr("No Map Image");
    const QFontMetrics fm(f);
    // The baseline is the top of the vertically centred line plus the font's ascent.
    p.drawText((width() - fm.horizontalAdvance(text)) / 2, (height() - fm.height()) / 2 + fm.ascent(), text);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
