#pragma once
// Texts of the band scan chart built from numbers: cursor and balloon values, axis labels,
// the caption, and the lines of the list of changes against the baseline.
#include "analysis/TBandBaseline.h"
#include "monitor/TTranslator.h"
#include <QString>

QString BandFrequencyText(double kHz);            // "%3.2f MHz"
QString BandLevelText(double level);              // "%.2f dBµV" of hundredths
QString BandBottomAxisLabel(double kHz);          // "%.1f MHz"
QString BandLeftAxisLabel(double level);          // "%.0f" of hundredths; "0" reads "dBµV"
// "Ref Level: ..., Marker Freq: ..." and ", Marker Level: ..." when the marker has a level.
QString BandCaption(double reference, double markerKHz, const double* markerLevel, const TTranslator& tr = Tr);
// "95.50 MHz gone -48.0 dB" / "100.30 MHz new +38.0 dB"
QString BandDifferenceText(const TBandDifference& d, const TTranslator& tr = Tr);
