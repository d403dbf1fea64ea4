#pragma once
#include <QString>

// FM band limits in kHz; every frequency the program sends lies on a 50 kHz raster inside them.
constexpr int FmBandLowKHz = 87000;
constexpr int FmBandHighKHz = 108000;

// Snaps down to the 50 kHz raster (kind 1: further down to 100 kHz) and limits to the band.
int SnapFrequency(int kHz, int kind);
// MHz rounded to whole kHz (halves to even), then snapped like SnapFrequency.
int MHzToKHz(int kind, double MHz);

QString FrequencyFormat(int decimals);        // "%3.2f" for 2
QString FrequencyDisplayFormat(int decimals); // "#.00" for 2

// RDS alternative-frequency code to MHz: code 1 is 87.6 MHz. Codes are not range-checked.
inline double AfCodeToMHz(int code)
{
    return (code + 875) / 10.0;
}
