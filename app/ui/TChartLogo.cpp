/*
 * Draws the program's logo in the top right corner of a chart rectangle, either as the 32 pixel
 * icon or as the icon plus the name scaled into a 70 pixel wide rectangle; any other tag draws
 * nothing.
 */
#include "app/ui/TChartLogo.h"
#include "app/ui/TIcons.h"
#include <QPainter>

namespace {
// The vector logo's own proportions; it is stretched to 70 pixels wide.
constexpr int kWideW = 70;
constexpr int kWideH = 25;

void DrawWide(QPainter& p, const QRect& r)
{
    p.save();
    p.translate(r.topLeft());
    // Drawing happens in the 70 x 25 logo space: the icon takes the 25 x 25 square at the left and
    // the name fills the rest.
    p.scale(r.width() / double(kWideW), r.height() / double(kWideH));
    AppIcon().paint(&p, QRect(0, 0, kWideH, kWideH));
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0, 0, 128));
    p.drawText(QRect(kWideH + 2, 0, kWideW - kWideH - 2, kWideH), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("QM7100"));
    p.restore();
}
} // namespace

void PaintChartLogo(QPainter& painter, const QRect& chart, int tag)
{
    if (tag == 0) {
        const QPixmap logo = AppIcon().pixmap(32, 32);
        painter.drawPixmap(chart.right() - logo.width() - 10, chart.top() + 10, logo);
    } else if (tag == 1) {
        // The height keeps the logo's proportions at 70 pixels wide, rounded: (25 * 70 + 35) / 70
        // = 25, so the scale stays 1.
        const int h = (kWideH * 70 + kWideW / 2) / kWideW;
        DrawWide(painter, QRect(chart.right() - 70 - 5, chart.top() + 5, 70, h));
    }
}
