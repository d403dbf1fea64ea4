/*
 * Resets one page of the log manager settings by copying that page's fields from a freshly
 * constructed TLogMgrSettings into the record, leaving the fields of other pages as they are.
 */
#include "logs/LogMgrSettingsPages.h"

void RestoreLogMgrDefaults(TLogMgrSettings& record, int pageTag)
{
    // A default-constructed record supplies each default value, so the defaults are defined in one
    // place.
    const TLogMgrSettings defaults;
    switch (pageTag) {
    case lpDownloader:
        record.SetSaveGeneralLog(defaults.SaveGeneralLog());
        record.SetSaveDeviceFtpLog(defaults.SaveDeviceFtpLog());
        record.SetSaveFilesLocally(defaults.SaveFilesLocally());
        record.SetKeepFilesOnDevice(defaults.KeepFilesOnDevice());
        break;
    case lpCommonVisuals:
        // The loops cover inclusive ranges of the visual constants, so every setting between the
        // two ends is reset.
        for (int n = TLogMgrSettings::vsChartBackground; n <= TLogMgrSettings::vsLineWidth; ++n)
            record.SetVisualColor(n, defaults.VisualColor(n));
        break;
    case lpViewer:
        for (int n = TLogMgrSettings::vsRF; n <= TLogMgrSettings::vsFileMarkers; ++n) {
            record.SetVisualColor(n, defaults.VisualColor(n));
            record.SetVisualShown(n, defaults.VisualShown(n));
        }
        record.SetCursorFollowsMouse(defaults.CursorFollowsMouse());
        break;
    // Any other tag, 0 included, replaces the whole record.
    default: record = defaults; break;
    }
}
