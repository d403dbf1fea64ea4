#pragma once
#include "link/TDateTime.h"
#include <QColor>
#include <QSharedPointer>

class QCustomPlot;
class QCPAxisTickerDateTime;
class TFMCollector;
enum class TDevColour;

// Chart keys of the time chart: local wall-clock seconds, shown by a ticker that does not
// shift them again by the time zone.
double ChartKey(TDateTime t);
QSharedPointer<QCPAxisTickerDateTime> MakeTimeTicker(const QString& format = QStringLiteral("hh:mm:ss"));
QColor DevColour(TDevColour c);

// Loads the collector's shown window into every series of the chart carrying the tag, as
// whole arrays, and sets the bottom axis to the window. Nothing without samples. With
// repaint the chart is repainted once, when control returns to the event loop.
void ShowWindow(TFMCollector& collector, QCustomPlot* chart, int tag, bool repaint);

// Replaces every series carrying the tag with one point per distribution bin, coloured
// against the thresholds; mirrored to the left of zero with negative. Nothing without bins.
void ShowDistribution(const TFMCollector& collector, QCustomPlot* chart, int tag, bool repaint, bool negative);
