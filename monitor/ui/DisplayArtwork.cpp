/*
 * Paints the front-panel glyph sheets with QPainter onto black RGB32 images. Digits are built from
 * seven hexagonal segment polygons skewed by Lean; DrawDigit fills unlit segments dark and gathers
 * lit ones into one path for FillLit, which adds a faint halo in the green look. The stereo and
 * RDS sheets instead stroke outlines in one of four colours chosen by LookColour.
 */
#include "monitor/ui/DisplayArtwork.h"
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <array>

namespace {

struct TLook {
    QColor Lit;
    QColor Unlit;
    bool Glow;
};

// Glow adds a translucent outline round lit shapes; the grey look has none.
const TLook kGreen{QColor(70, 255, 100), QColor(14, 44, 20), true};
const TLook kGrey{QColor(150, 150, 150), QColor(40, 40, 40), false};

// Seven-segment geometry inside a 26 x 39 cell, leaning slightly forward.
constexpr double kLeft = 6, kRight = 20, kTop = 4, kMiddle = 19.5, kBottom = 35;
constexpr double kThick = 4, kGap = 0.9, kLean = 0.10;

QPointF Lean(double x, double y)
{
    // Shifts x in proportion to the height above the middle line: by +1.55 at the top (y 4) and by
    // -1.55 at the bottom (y 35), so each digit leans right.
    return QPointF(x + kLean * (kMiddle - y), y);
}

QPolygonF Horizontal(double y, double x1, double x2)
{
    const double h = kThick / 2;
    // Each segment is a six-point shape pointed at both ends and shortened by kGap at each end, so
    // neighbouring segments do not touch.
    return QPolygonF({Lean(x1 + kGap, y), Lean(x1 + kGap + h, y - h), Lean(x2 - kGap - h, y - h),
                      Lean(x2 - kGap, y), Lean(x2 - kGap - h, y + h), Lean(x1 + kGap + h, y + h)});
}

QPolygonF Vertical(double x, double y1, double y2)
{
    const double h = kThick / 2;
    return QPolygonF({Lean(x, y1 + kGap), Lean(x + h, y1 + kGap + h), Lean(x + h, y2 - kGap - h),
                      Lean(x, y2 - kGap), Lean(x - h, y2 - kGap - h), Lean(x - h, y1 + kGap + h)});
}

// Segments a-g in the usual order: top, upper right, lower right, bottom, lower left, upper
// left, middle.
std::array<QPolygonF, 7> Segments()
{
    return {Horizontal(kTop, kLeft, kRight),     Vertical(kRight, kTop, kMiddle),
            Vertical(kRight, kMiddle, kBottom),  Horizontal(kBottom, kLeft, kRight),
            Vertical(kLeft, kMiddle, kBottom),   Vertical(kLeft, kTop, kMiddle),
            Horizontal(kMiddle, kLeft, kRight)};
}

// Bit n set: segment n lit. Index 10 is the blank digit.
constexpr std::array<unsigned, 11> kDigitSegments = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F, 0x00};

void FillLit(QPainter& p, const QPainterPath& shape, const TLook& look)
{
    if (look.Glow) {
        QColor halo = look.Lit;
        // The halo is stroked before the fill, so the fill covers its inner half and only an outer
        // rim of about 1 pixel shows.
        halo.setAlpha(60);
        p.strokePath(shape, QPen(halo, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    p.fillPath(shape, look.Lit);
}

void DrawDigit(QPainter& p, QPointF at, unsigned mask, const TLook& look)
{
    p.save();
    p.translate(at);
    const auto segments = Segments();
    QPainterPath lit;
    for (size_t n = 0; n < segments.size(); ++n) {
        QPainterPath seg;
        seg.addPolygon(segments[n]);
        seg.closeSubpath();
        // Lit segments are collected into one path so that the halo is stroked once around all of
        // them.
        if (mask & (1u << n))
            lit.addPath(seg);
        else
            p.fillPath(seg, look.Unlit);
    }
    FillLit(p, lit, look);
    p.restore();
}

void DrawPoint(QPainter& p, QPointF at, const TLook& look)
{
    QPainterPath dot;
    // A 4 x 4 dot just right of the cell's left edge, its top 2.5 above the digits' bottom line.
    dot.addRoundedRect(QRectF(at.x() + 1, at.y() + kBottom - 2.5, 4, 4), 1, 1);
    FillLit(p, dot, look);
}

QImage BlackImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

// Looks 0-3: off, on, off disabled, on disabled.
QColor LookColour(int look)
{
    switch (look) {
    case 0:
        return QColor(24, 78, 34);
    case 1:
        return kGreen.Lit;
    case 2:
        return QColor(55, 55, 55);
    default:
        return kGrey.Lit;
    }
}

} // namespace

QImage FrequencySheet()
{
    QImage img = BlackImage(312, 78);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int row = 0; row < 2; ++row) {
        const TLook& look = row == 0 ? kGreen : kGrey;
        for (int key = 0; key <= 10; ++key)
            DrawDigit(p, QPointF(28 * key, 39 * row), kDigitSegments[size_t(key)], look);
        DrawPoint(p, QPointF(306, 39 * row), look);
    }
    return img;
}

QImage StereoSheet()
{
    QImage img = BlackImage(25, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int look = 0; look < 4; ++look) {
        p.setPen(QPen(LookColour(look), 1.8));
        p.setBrush(Qt::NoBrush);
        // The ring pairs have centres 8 apart and radius 5.6, so they overlap; the pairs are
        // centred at y 8, 24, 40 and 56.
        const double y = 16 * look + 8;
        p.drawEllipse(QPointF(8.5, y), 5.6, 5.6);
        p.drawEllipse(QPointF(16.5, y), 5.6, 5.6);
    }
    return img;
}

QImage RdsSheet()
{
    QImage img = BlackImage(30, 80);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    font.setBold(true);
    font.setStretch(QFont::SemiCondensed);
    p.setFont(font);
    const int tops[] = {0, 21, 41, 61};
    for (int look = 0; look < 4; ++look) {
        const QRectF box(1.5, tops[look] + 2.5, 27, 15);
        p.setPen(QPen(LookColour(look), 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 3, 3);
        p.drawText(box, Qt::AlignCenter, QStringLiteral("RDS"));
    }
    return img;
}
