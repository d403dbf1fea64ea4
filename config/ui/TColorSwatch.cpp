/*
 * A button that shows a stored TColor as its icon and replaces it with a colour picked in
 * QColorDialog, emitting Changed only then.
 */
#include "config/ui/TColorSwatch.h"
#include "monitor/ui/WidgetHelpers.h"
#include <QColorDialog>

TColorSwatch::TColorSwatch(QWidget* parent)
    : QToolButton(parent)
{
    setIconSize(QSize(36, 14));
    setMinimumSize(46, 22);
    connect(this, &QToolButton::clicked, this, &TColorSwatch::Pick);
    Repaint();
}

void TColorSwatch::SetColor(TColor c)
{
    m_color = c;
    Repaint();
}

QColor TColorSwatch::ShownColor() const { return ToQColor(m_color); }

void TColorSwatch::Pick()
{
    const QColor picked = QColorDialog::getColor(ShownColor(), this);
    // Cancelling the dialog gives an invalid colour, so the colour is kept and Changed is not
    // emitted.
    if (!picked.isValid())
        return;
    SetColor(FromQColor(picked));
    Q_EMIT Changed();
}

void TColorSwatch::Repaint() { PaintColorSwatch(this, ShownColor(), true); }
