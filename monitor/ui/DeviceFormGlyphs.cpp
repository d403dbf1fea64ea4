/*
 * Draws each button picture with QPainter into a 32 x 32 transparent pixmap and wraps it in a
 * QIcon. DeviceGlyph owns the pixmap and painter, while Draw only paints one glyph, so every
 * coordinate below is in that 32-unit square.
 */
#include "monitor/ui/DeviceFormGlyphs.h"
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace {

constexpr int kSize = 32; // drawn large, shown at 16 x 16 and scaled down smoothly

// A glyph value matching no case paints nothing, which leaves a fully transparent icon.
void Draw(QPainter& p, TDeviceGlyph glyph)
{
    const QColor ink(45, 50, 58);
    p.setRenderHint(QPainter::Antialiasing);
    switch (glyph) {
    case dgFreeze: // pause bars
        p.fillRect(QRectF(8, 6, 6, 20), QColor(30, 110, 200));
        p.fillRect(QRectF(18, 6, 6, 20), QColor(30, 110, 200));
        break;
    case dgUnFreeze: { // play triangle
        QPainterPath path;
        path.moveTo(9, 5);
        path.lineTo(26, 16);
        path.lineTo(9, 27);
        path.closeSubpath();
        p.fillPath(path, QColor(20, 150, 60));
        break;
    }
    case dgConnect: { // two plug halves joined, green
        // The cords are drawn with a round-capped pen, then the pen is dropped so the bodies below
        // are filled without an outline.
        p.setPen(QPen(QColor(20, 150, 60), 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 16), QPointF(11, 16));
        p.drawLine(QPointF(21, 16), QPointF(28, 16));
        p.setBrush(QColor(20, 150, 60));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(10, 9, 7, 14), 2, 2);
        // The second body starts at x 16, inside the first one (10 to 17), so the two halves
        // overlap and read as one plug.
        p.drawRoundedRect(QRectF(16, 9, 6, 14), 2, 2);
        break;
    }
    case dgDisconnect: { // plug halves apart, red
        const QColor red(200, 40, 40);
        p.setPen(QPen(red, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 16), QPointF(8, 16));
        p.drawLine(QPointF(24, 16), QPointF(29, 16));
        p.setBrush(red);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(7, 9, 6, 14), 2, 2);
        // Here the bodies end at 13 and start at 19, leaving a 6-pixel gap between the halves.
        p.drawRoundedRect(QRectF(19, 9, 6, 14), 2, 2);
        break;
    }
    case dgStore: { // arrow into a tray
        p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(16, 4), QPointF(16, 18));
        p.drawLine(QPointF(10, 12), QPointF(16, 18));
        p.drawLine(QPointF(22, 12), QPointF(16, 18));
        // An open polyline: the tray's top stays open so the arrow points into it.
        p.drawPolyline(QPolygonF({QPointF(5, 20), QPointF(5, 27), QPointF(27, 27), QPointF(27, 20)}));
        break;
    }
    case dgPrint:
        p.setPen(QPen(ink, 2.5));
        p.setBrush(QColor(235, 235, 235));
        // Drawn back to front: paper sheet, printer body, then the output sheet over the body's
        // lower part.
        p.drawRect(QRectF(9, 4, 14, 8));
        p.setBrush(QColor(120, 126, 136));
        p.drawRoundedRect(QRectF(4, 11, 24, 11), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 18, 14, 10));
        break;
    case dgMap: { // map pin
        QPainterPath pin;
        pin.moveTo(16, 29);
        pin.cubicTo(8, 19, 6, 15, 6, 12);
        // The arc starts at 180 degrees (the left point) and sweeps -180, clockwise over the top
        // to (26, 12), from where the second curve runs back down to the tip.
        pin.arcTo(QRectF(6, 2, 20, 20), 180, -180);
        pin.cubicTo(26, 15, 24, 19, 16, 29);
        p.fillPath(pin, QColor(210, 50, 50));
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(16, 12), 4, 4);
        break;
    }
    case dgListen: { // loudspeaker with waves
        QPainterPath body;
        body.moveTo(4, 12);
        body.lineTo(10, 12);
        body.lineTo(17, 5);
        body.lineTo(17, 27);
        body.lineTo(10, 20);
        body.lineTo(4, 20);
        body.closeSubpath();
        p.fillPath(body, ink);
        p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Arc angles are in sixteenths of a degree: each wave spans -50 to +50 degrees around the
        // rightward direction.
        p.drawArc(QRectF(14, 10, 8, 12), -50 * 16, 100 * 16);
        p.drawArc(QRectF(14, 5, 14, 22), -50 * 16, 100 * 16);
        break;
    }
    case dgSettings: { // three sliders
        p.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 3; ++i) {
            const double y = 8 + 8 * i;
            // Tracks lie at y 8, 16 and 24; the knobs drawn next sit on them at different x
            // positions.
            p.drawLine(QPointF(5, y), QPointF(27, y));
        }
        p.setBrush(QColor(30, 110, 200));
        p.setPen(QPen(ink, 1.5));
        p.drawEllipse(QPointF(20, 8), 3.5, 3.5);
        p.drawEllipse(QPointF(11, 16), 3.5, 3.5);
        p.drawEllipse(QPointF(17, 24), 3.5, 3.5);
        break;
    }
    case dgSet: { // tuning: check mark
        p.setPen(QPen(QColor(20, 150, 60), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(13, 24), QPointF(26, 8)}));
        break;
    }
    }
}

} // namespace

QIcon DeviceGlyph(TDeviceGlyph glyph)
{
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    Draw(p, glyph);
    // Painting ends before the pixmap is handed to the icon.
    p.end();
    return QIcon(pm);
}
