#pragma once
// The device window's instrument look, in one place: dark meter panels, black readouts with
// green digits, meter and chart proportions.
class QLabel;
class QWidget;
class QAbstractButton;
class TLedMatrix;

namespace DeviceFormLook {

// Dark panel behind meters and displays.
void PanelBackground(QWidget* w);
// Bold light caption above a meter.
void MeterCaption(QLabel* label);
// A value readout: black field, green digits, fixed width.
void ValueReadout(QLabel* label, int width = 62);
// A read-only field of the RDS page: a dark field with amber text in a fixed-pitch font.
void RdsField(QWidget* field, bool wide = false);
// Tall bar meter of the Main page; with a scale the texts need room beside the bar.
void VerticalMeter(TLedMatrix* meter, bool withScale);
// Thin horizontal bar meter (the two under the pages, the RDS quality meter).
void HorizontalMeter(TLedMatrix* meter, int width, int cellHeight, bool withScale);
// A fixed-pitch font ("Courier New" where the system has it).
void FixedFont(QWidget* w, bool bold = false);

} // namespace DeviceFormLook
