#pragma once
#include "registry/TPackedRecord.h"
#include <QColor>
#include <functional>

class QAbstractButton;
class QWidget;
class TLedMatrix;

// A stored 0x00BBGGRR colour; the button-face value becomes the palette's button colour.
QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);

// Whether the control can be seen at all: shown, its window not minimised and exposed on the
// screen. A minimised window still counts as visible to Qt; live views must not redraw it.
bool IsShowing(const QWidget* control);

// Enables or disables every child control, however deep; the control itself stays as it is.
void SetTreeEnabled(QWidget* control, bool on);

// Shows the colour as the button's glyph: the button minus 8 pixels each way unless keepSize
// (then the glyph keeps its present size). A given handler replaces the button's click handler.
void PaintColorSwatch(QAbstractButton* button, const QColor& colour, bool keepSize,
                      const std::function<void()>& onClick = {});

// Lowers Max to a multiple of step (both ends taken as whole numbers) and marks the scale
// every step from Min + step below it; at least one mark.
void SetLedScale(TLedMatrix& meter, int step);

// Threshold zones of a level meter, values in shown units. A band between two limits: black
// below 0, green up to min, yellow up to max, red above; equal limits leave out the yellow.
void SetBandZones(TLedMatrix& meter, double min, double max);
// A floor: black below 0, red up to low, green above (signal strength).
void SetFloorZones(TLedMatrix& meter, double low);

// LED themes of the device record: 0 "Sharp", 1 "Semi-Sharp", 2 "Semi-Clear", 3 "Clear".
enum TLedTheme { ltSharp, ltSemiSharp, ltSemiClear, ltClear };
void ApplyLedTheme(TLedMatrix& meter, int theme);
