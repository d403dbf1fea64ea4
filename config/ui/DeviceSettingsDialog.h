#pragma once
// The device window's "Settings" button: checks and commits the scheduler's pending edits, opens
// the settings dialog on the device's record (and, for a Logger receiver, on its own settings),
// and on OK applies the record, uploads what changed on the receiver and saves the record.
class TDeviceForm;
class TDeviceSettingsForm;

void OpenDeviceSettings(TDeviceForm& form);
// Sets the dialog up as OpenDeviceSettings shows it (for pictures and tests); false when the
// scheduler's check keeps it closed.
bool PrepareDeviceSettings(TDeviceForm& form, TDeviceSettingsForm& dialog);
// What OK does after the dialog has closed.
void ApplyDeviceSettings(TDeviceForm& form, const TDeviceSettingsForm& dialog);
