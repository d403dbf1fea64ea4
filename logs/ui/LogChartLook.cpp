/*
 * Maps the log manager's settings record onto the chart colour set, and gives the captions of the
 * visual entries. The chart and the legend use short captions. The settings dialog uses longer
 * ones with units, and falls back to the short caption for entries it has no text of its own for.
 */
#include "logs/ui/LogChartLook.h"
#include "link/Translate.h"

TChartColours LogChartColours(const TLogMgrSettings& record)
{
    using S = TLogMgrSettings;
    // The line width is kept in the same VisualColor table as the colours and is converted to int
    // here.
    return TChartColours {record.VisualColor(S::vsChartBackground), record.VisualColor(S::vsGrid), record.VisualColor(S::vsCursor),
                          record.VisualColor(S::vsAxis), int(record.VisualColor(S::vsLineWidth))};
}

QString LogSeriesCaption(int entry)
{
    switch (entry) {
    case TLogMgrSettings::vsRF: return Tr("RF");
    case TLogMgrSettings::vsMpxAverage: return Tr("MPX Avg");
    case TLogMgrSettings::vsMpxPeak: return Tr("MPX Peak");
    case TLogMgrSettings::vsMpxMinimum: return Tr("MPX Min");
    case TLogMgrSettings::vsPilot: return Tr("PILOT Avg");
    case TLogMgrSettings::vsRds: return Tr("RDS Avg");
    case TLogMgrSettings::vsLeftAverage: return Tr("LEFT Avg");
    case TLogMgrSettings::vsRightAverage: return Tr("RIGHT Avg");
    case TLogMgrSettings::vsLeftPeak: return Tr("LEFT Peak");
    case TLogMgrSettings::vsRightPeak: return Tr("RIGHT Peak");
    case TLogMgrSettings::vsLeftMinimum: return Tr("LEFT Min");
    case TLogMgrSettings::vsRightMinimum: return Tr("RIGHT Min");
    case TLogMgrSettings::vsMultipath: return Tr("MULTIPATH");
    case TLogMgrSettings::vsInterruptMarkers: return Tr("Interrupt Markers");
    case TLogMgrSettings::vsFileMarkers: return Tr("File Markers");
    // Any number outside the fifteen entries gives an empty caption.
    default: return QString();
    }
}

QString LogSettingsCaption(int entry)
{
    switch (entry) {
    case TLogMgrSettings::vsRF: return Tr("RF [dBµV]");
    case TLogMgrSettings::vsMpxAverage: return Tr("MPX Average");
    case TLogMgrSettings::vsMpxPeak: return Tr("MPX Peak");
    case TLogMgrSettings::vsMpxMinimum: return Tr("MPX Min");
    case TLogMgrSettings::vsPilot: return Tr("PILOT");
    case TLogMgrSettings::vsRds: return Tr("RDS");
    case TLogMgrSettings::vsLeftAverage: return Tr("LEFT Average [dB]");
    case TLogMgrSettings::vsRightAverage: return Tr("RIGHT Average [dB]");
    case TLogMgrSettings::vsLeftPeak: return Tr("LEFT Peak [dB]");
    case TLogMgrSettings::vsRightPeak: return Tr("RIGHT Peak [dB]");
    case TLogMgrSettings::vsLeftMinimum: return Tr("LEFT Min [dB]");
    case TLogMgrSettings::vsRightMinimum: return Tr("RIGHT Min [dB]");
    case TLogMgrSettings::vsMultipath: return Tr("MULTIPATH [%]");
    // The marker entries fall through to their chart captions, so vsFileMarkers reads "File
    // Markers" in both places, and unknown numbers still give an empty string.
    default: return LogSeriesCaption(entry);
    }
}
