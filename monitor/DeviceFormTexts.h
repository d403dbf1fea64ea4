#pragma once
// Texts the device window builds from numbers: preset captions, the window span, the deviation
// chart's information line and cursor labels, the status log's time column.
#include "link/TDateTime.h"
#include "monitor/TMeasurement.h"
#include "monitor/TTranslator.h"
#include "registry/TDeviceConfig.h"
#include <QString>

// "%3.2f" of the frequency in MHz right-aligned in 6 characters, a space, the alias.
QString PresetCaption(int kHz, const QString& alias);
// "%d min"
QString WindowSpanText(int minutes, const TTranslator& tr = Tr);
// Time since the first sample, "hh:nn:ss"; hours run on past a day.
QString MeasureTimeText(qint64 ms);
// "Total: ±%.1f %s - Overshoot:%.1f%s, Measure Time:%s "
QString TotalDeviationInfo(double threshold, const QString& unit, double share, const QString& measureTime,
                           const TTranslator& tr = Tr);
// "Pos: ... , Neg: ... , Measure Time:%s "; negThreshold is given as the negative number shown.
QString PosNegDeviationInfo(double posThreshold, double posShare, double negThreshold, double negShare,
                            const QString& unit, const QString& measureTime, const TTranslator& tr = Tr);
// Cursor labels of the deviation chart: " %.1f %s - %.1f%s ", with a "Pos: " or "Neg: " prefix.
enum class TCursorSide { Total, Pos, Neg };
QString DeviationCursorText(TCursorSide side, double deviation, const QString& unit, double share,
                            const TTranslator& tr = Tr);
// The status tree's date-time column, "dd.mm.yy hh:nn:ss".
QString StatusLogTimeText(TDateTime t);

// The eleven series of the time chart, in the order of their colour buttons and check boxes.
struct TSpectrumSeries {
    TMeasChannel Channel; // chart tag = channel + 1
    TTrace Trace;         // colour and visibility in the device record
    const char* Caption;  // "MPX Neg", ... ; the unit follows in brackets
};
constexpr int SpectrumSeriesCount = 11;
const TSpectrumSeries& SpectrumSeries(int row);
// "MPX Neg [kHz]" with the deviation unit for the deviation channels.
QString SpectrumSeriesCaption(int row, const QString& unitText, const TTranslator& tr = Tr);
