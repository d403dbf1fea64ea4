/*
 * Loads the program's SVG icons from its resources and builds multi-size icons by drawing a base
 * picture with an optional badge picture over it. The application icon and the tray animation
 * frames come straight from their own SVG files.
 */
#include "app/ui/TIcons.h"
#include <QPainter>
#include <QSvgRenderer>

void InitResources()
{
    Q_INIT_RESOURCE(qm7100);
}

namespace {
void Render(QPainter& p, const QString& name, int size)
{
    QSvgRenderer r(QStringLiteral(":/icons/%1.svg").arg(name));
    // A missing or unreadable SVG draws nothing, leaving the pixmap transparent.
    if (r.isValid())
        r.render(&p, QRectF(0, 0, size, size));
}

QPixmap Compose(const char* base, const char* badge, int size)
{
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    Render(p, QLatin1String(base), size);
    if (badge)
        Render(p, QStringLiteral("badge_%1").arg(QLatin1String(badge)), size);
    return pix;
}
} // namespace

QIcon Icon(const char* base, const char* badge)
{
    QIcon icon;
    // Four sizes are drawn so each place that shows the icon gets a pixmap close to its own size.
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(Compose(base, badge, size));
    return icon;
}

QIcon AppIcon()
{
    return QIcon(QStringLiteral(":/icons/qm7100.svg"));
}

QList<QIcon> TrayFrames()
{
    QList<QIcon> frames;
    // Frames come from tray0 to tray3.
    for (int i = 0; i < 4; ++i)
        frames << QIcon(QStringLiteral(":/icons/tray%1.svg").arg(i));
    return frames;
}
