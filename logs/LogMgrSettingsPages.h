#pragma once
// The pages of the log manager's settings dialog, by tag, and what "Default" resets on each.
#include "logs/TLogMgrSettings.h"

enum TLogMgrSettingsPage { lpDownloader = 1, lpCommonVisuals = 2, lpViewer = 3 };

// Puts the defaults into the fields of one page: the downloader switches; the colours of the
// chart background, grid, cursor and axis and the line width (their shown flags stay); the
// fifteen measurement colours and flags with "Cursor Follow Mouse". Any other tag: the whole
// record.
void RestoreLogMgrDefaults(TLogMgrSettings& record, int pageTag);
