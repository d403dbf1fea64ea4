/*
 * Applies the device window's dark instrument styling to single widgets through palettes, style
 * sheets, fixed-pitch fonts and fixed sizes. Several of these set sizes outright, so a layout
 * cannot stretch the widgets afterwards.
 */
#include "monitor/ui/DeviceFormLook.h"
#include "monitor/ui/TLedMatrix.h"
#include <QFontDatabase>
#include <QLabel>
#include <QPalette>

namespace {
const QColor kPanel(38, 40, 44);
const QColor kPanelText(215, 220, 225);
const QColor kGrid(20, 20, 20);
} // namespace

namespace DeviceFormLook {

void PanelBackground(QWidget* w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, kPanel);
    pal.setColor(QPalette::WindowText, kPanelText);
    w->setPalette(pal);
    // Without auto-fill the palette's Window colour is not painted behind a plain widget.
    w->setAutoFillBackground(true);
}

void MeterCaption(QLabel* label)
{
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
}

void ValueReadout(QLabel* label, int width)
{
    // The fixed font is set first so that the height below is measured in it; the extra 6 pixels
    // leave room for the border.
    FixedFont(label, true);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedWidth(width);
    label->setFixedHeight(label->fontMetrics().height() + 6);
    label->setStyleSheet(QStringLiteral("QLabel { background: black; color: #46ff64; border: 1px solid #5a5f66; }"
                                        "QLabel:disabled { color: #2d5a34; }"));
}

void RdsField(QWidget* field, bool wide)
{
    FixedFont(field, true);
    field->setStyleSheet(QStringLiteral("QLineEdit, QListWidget { background: #101214; color: #ffb428; border: 1px solid #5a5f66;"
                                        " selection-background-color: #3a3f46; }"
                                        "QLineEdit:disabled, QListWidget:disabled { color: #7a5a20; }"));
    if (!wide)
        field->setMaximumWidth(140);
}

void VerticalMeter(TLedMatrix* meter, bool withScale)
{
    meter->SetVertical(true);
    meter->SetExactSize(true);
    meter->SetCellWidth(18);
    meter->SetGridColor(kGrid);
    // 94 pixels leave room for scale texts beside the 18-pixel cells; 20 fits the bar alone.
    const int width = withScale ? 94 : 20;
    meter->setMinimumSize(width, 260);
    meter->setMaximumWidth(width);
    meter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void HorizontalMeter(TLedMatrix* meter, int width, int cellHeight, bool withScale)
{
    meter->SetVertical(false);
    meter->SetExactSize(true);
    meter->SetCellHeight(cellHeight);
    meter->SetShowScale(withScale);
    meter->SetGridColor(kGrid);
    // A scale adds 24 pixels of height for its texts.
    const int height = withScale ? cellHeight + 24 : cellHeight;
    meter->setFixedSize(width, height);
}

void FixedFont(QWidget* w, bool bold)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Courier New is tried first, with the system fixed font's family as the fallback.
    f.setFamilies({QStringLiteral("Courier New"), f.family()});
    // One point above the widget's size, or 10 when the widget's size is set in pixels, where
    // pointSizeF reports -1.
    f.setPointSizeF(w->font().pointSizeF() > 0 ? w->font().pointSizeF() + 1 : 10);
    f.setBold(bold);
    w->setFont(f);
}

} // namespace DeviceFormLook
