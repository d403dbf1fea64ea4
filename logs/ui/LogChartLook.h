#pragma once
// What the log chart and the settings dialog's preview share: the record's chart colours and
// the captions of the fifteen measurement entries.
#include "logs/TLogMgrSettings.h"
#include "monitor/ui/ChartHelpers.h"
#include <QString>

TChartColours LogChartColours(const TLogMgrSettings& record);

// Caption of visual entry 1..15 on the LOG View page ("RF", "MPX Avg", ... "File Markers") and
// in the printed legend.
QString LogSeriesCaption(int entry);
// Caption of visual entry 1..15 in the settings dialog ("RF [dBµV]", "MPX Average", ...).
QString LogSettingsCaption(int entry);
