/*
 * Draws the scheduler's icons at 16 x 16 with QPainter and adds them to a new image list in the
 * order of TSchedulerIcon: limit on and off, then on and off for e-mail, phone and network. Each
 * notification icon is one drawing function painted either in its own colours or in the shared
 * greys, so each pair has the same shape.
 */
#include "config/ui/SchedulerIcons.h"
#include "monitor/ui/TImageList.h"
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

// Both the pixmaps and the image list use this size. The drawing coordinates assume a 16 x 16
// canvas, and .5 offsets put 1 px outlines on pixel centres so they stay sharp.
constexpr int kSize = 16;

// The "off" look is the same drawing in pale grey, so a cleared check reads as absent.
QPixmap Icon(const std::function<void(QPainter&, const QColor& ink, const QColor& fill)>& draw, const QColor& ink,
             const QColor& fill, bool on)
{
    QPixmap pm(kSize, kSize);
    // The pixmap starts transparent, so only the drawn shapes cover whatever lies behind the icon.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (on)
        draw(p, ink, fill);
    else
        draw(p, QColor(150, 150, 150), QColor(225, 225, 225));
    return pm;
}

// A rounded box with a tick (on) or a dash (off).
QPixmap Limit(bool on)
{
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(on ? QColor(0, 110, 0) : QColor(150, 150, 150), 1.0));
    p.setBrush(on ? QColor(70, 200, 70) : QColor(225, 225, 225));
    // A 13 px box from 1.5 leaves a margin of about a pixel inside the 16 px canvas, with corner
    // radius 3.
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    QPen mark(on ? Qt::white : QColor(150, 150, 150), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(mark);
    p.setBrush(Qt::NoBrush);
    if (on)
        p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5)}));
    else
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
    return pm;
}

void Envelope(QPainter& p, const QColor& ink, const QColor& fill)
{
    p.setPen(QPen(ink, 1.0));
    p.setBrush(fill);
    const QRectF body(1.5, 3.5, 13, 9);
    p.drawRect(body);
    p.setBrush(Qt::NoBrush);
    // The flap runs from both top corners of the body to the centre point (8, 9).
    p.drawPolyline(QPolygonF({body.topLeft(), QPointF(8, 9), body.topRight()}));
}

void Phone(QPainter& p, const QColor& ink, const QColor& fill)
{
    p.setPen(QPen(ink, 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(4.5, 0.5, 7, 15), 1.5, 1.5);
    p.setBrush(Qt::white);
    // The screen is painted white in both looks, so only the case and keys turn grey.
    p.drawRect(QRectF(5.5, 2.5, 5, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // The keypad is 2 rows of 3 small keys, spaced 2 px across and 2.5 px down below the screen.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(5.5 + col * 2, 10 + row * 2.5, 1, 1.2));
}

// Three linked nodes: a manager and two agents.
void Network(QPainter& p, const QColor& ink, const QColor& fill)
{
    // The links are drawn first, so the filled node circles cover their ends.
    p.setPen(QPen(ink, 1.2));
    p.drawLine(QPointF(8, 4), QPointF(3.5, 12));
    p.drawLine(QPointF(8, 4), QPointF(12.5, 12));
    p.drawLine(QPointF(3.5, 12), QPointF(12.5, 12));
    p.setPen(QPen(ink, 1.0));
    p.setBrush(fill);
    for (const QPointF c : {QPointF(8, 4), QPointF(3.5, 12), QPointF(12.5, 12)})
        p.drawEllipse(c, 3, 3);
}

} // namespace

TImageList* MakeSchedulerIcons(QObject* parent)
{
    auto* list = new TImageList(kSize, kSize, parent);
    // The order of Add calls must match TSchedulerIcon, from siLimitOn at index 0 to siSnmpOff at
    // index 7.
    list->Add(Limit(true));
    list->Add(Limit(false));
    const QColor mailInk(150, 80, 0), mailFill(255, 200, 90);
    const QColor gsmInk(0, 60, 140), gsmFill(60, 140, 230);
    const QColor snmpInk(90, 30, 120), snmpFill(180, 120, 220);
    // Looping over true then false puts each On look just before its Off look.
    for (const bool on : {true, false})
        list->Add(Icon(Envelope, mailInk, mailFill, on));
    for (const bool on : {true, false})
        list->Add(Icon(Phone, gsmInk, gsmFill, on));
    for (const bool on : {true, false})
        list->Add(Icon(Network, snmpInk, snmpFill, on));
    return list;
}
