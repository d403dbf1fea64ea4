/*
 * Keeps an off-screen RGB32 picture. DrawAt writes into it and schedules a repaint of that area
 * only, and paintEvent copies out the exposed part, then draws a two-tone bezel over the edges.
 */
#include "monitor/ui/TDisplayImage.h"
#include <QPaintEvent>
#include <QPainter>

TDisplayImage::TDisplayImage(QWidget* parent, QSize size)
    : QWidget(parent), picture_(size, QImage::Format_RGB32)
{
    picture_.fill(Qt::black);
    setFixedSize(size);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TDisplayImage::DrawAt(int x, int y, const QImage& image)
{
    QPainter p(&picture_);
    // Source mode replaces the pixels under the image instead of blending with them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(x, y, image);
    update(QRect(QPoint(x, y), image.size()));
}

void TDisplayImage::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // Copies just the exposed rectangle, which after DrawAt is the image's area.
    p.drawImage(event->rect(), picture_, event->rect());
    // Bezel: a dark rim with a faint highlight along the lower edge.
    p.setPen(QColor(70, 70, 70));
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(QColor(150, 150, 150));
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
}
