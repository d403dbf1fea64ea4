/*
 * Helpers for the monitor's widgets: colour conversion between the stored colour type and Qt, and
 * a visibility test that also looks at the window. Further helpers enable or disable a control's
 * children recursively and paint colour swatches on buttons. The LED meter helpers set scale
 * marks, threshold colour zones and themes.
 */
#include "monitor/ui/WidgetHelpers.h"
#include "monitor/ui/TLedMatrix.h"
#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QWindow>
#include <cmath>

QColor ToQColor(TColor c)
{
    return QColor::fromRgba(ColorToArgb(c, QApplication::palette().color(QPalette::Button).rgba()));
}

TColor FromQColor(const QColor& c)
{
    return ArgbToColor(c.rgba());
}

bool IsShowing(const QWidget* control)
{
    if (!control || !control->isVisible())
        return false;
    const QWidget* top = control->window();
    if (top->isMinimized())
        return false;
    const QWindow* handle = top->windowHandle();
    // A widget without a native window yet counts as showing once the tests above pass.
    return !handle || handle->isExposed();
}

void SetTreeEnabled(QWidget* control, bool on)
{
    if (!control)
        return;
    for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->setEnabled(on);
        // Recursing on direct children reaches every descendant exactly once.
        SetTreeEnabled(child, on);
    }
}

void PaintColorSwatch(QAbstractButton* button, const QColor& colour, bool keepSize,
                      const std::function<void()>& onClick)
{
    if (!button)
        return;
    QSize size = button->iconSize();
    if (!keepSize) {
        size = button->size() - QSize(8, 8);
        size = size.expandedTo(QSize(1, 1));
        button->setIconSize(size);
    }
    QPixmap glyph(size);
    // QColor(rgb()) drops the alpha, so the swatch is opaque; an invalid colour paints black.
    glyph.fill(colour.isValid() ? QColor(colour.rgb()) : QColor(Qt::black));
    button->setIcon(QIcon(glyph));
    if (onClick) {
        // Earlier clicked connections are all removed, so repeated calls do not stack handlers.
        QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(button, &QAbstractButton::clicked, button, [onClick] { onClick(); });
    }
}

void SetLedScale(TLedMatrix& meter, int step)
{
    if (step <= 0)
        return;
    const int maxWhole = int(std::trunc(meter.Max()));
    const int minWhole = int(std::trunc(meter.Min()));
    // Example: Max 97.3, Min 0, step 10 gives maxWhole 97 and top 90, with marks at 10, 20 … 80.
    // The do loop marks Min + step even when it is not below top.
    const int top = maxWhole - maxWhole % step;
    meter.SetMax(top);
    int v = minWhole + step;
    do {
        meter.SetScalesAt(v);
        v += step;
    } while (v < top);
}

void SetBandZones(TLedMatrix& meter, double min, double max)
{
    const QColor black(0, 0, 0), green(0, 255, 0), yellow(255, 255, 0), red(255, 0, 0);
    // There is one more colour than thresholds: black below 0, then one colour for each interval
    // above.
    if (min == max)
        meter.SetColorsAt({0, min}, {black, green, red});
    else
        meter.SetColorsAt({0, min, max}, {black, green, yellow, red});
}

void SetFloorZones(TLedMatrix& meter, double low)
{
    meter.SetColorsAt({0, low}, {QColor(0, 0, 0), QColor(255, 0, 0), QColor(0, 255, 0)});
}

void ApplyLedTheme(TLedMatrix& meter, int theme)
{
    if (theme < ltSharp || theme > ltClear)
        return; // an unknown theme leaves the meter as it is
    // Sharp and Semi-Clear get a gutter of 1, Sharp and Semi-Sharp the colour fader; theme 2 gives
    // a gutter without fading.
    meter.SetGutter(theme == ltSharp || theme == ltSemiClear ? 1 : 0);
    meter.SetColorFader(theme == ltSharp || theme == ltSemiSharp);
}
