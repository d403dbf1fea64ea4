/*
 * Paints a white background and, once its owner has set a paint function, hands that function the
 * widget's area inset by the shadow padding on every side.
 */
#include "logs/ui/TPreviewPane.h"
#include <QPainter>

namespace {
// Room around the paper for its shadow.
constexpr int kPadding = 10;
} // namespace

TPreviewPane::TPreviewPane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Preview"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewPane::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (m_paint)
        m_paint(p, QRectF(rect()).adjusted(kPadding, kPadding, -kPadding, -kPadding));
}
