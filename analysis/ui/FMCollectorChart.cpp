/*
 * Turns collector data into QCustomPlot series. ChartKey converts day-count TDateTime values into
 * second keys, which a date-time ticker set to UTC shows without adding a zone shift. ShowWindow
 * loads the collector's extracted time window into every graph carrying a tag and fits the bottom
 * axis to it. ShowDistribution loads one point per bin with threshold colours. Both return without
 * a chart and optionally queue a single repaint.
 */
#include "analysis/ui/FMCollectorChart.h"
#include "analysis/TFMCollector.h"
#include "analysis/ui/TDistributionGraph.h"
#include "monitor/ui/ChartHelpers.h"
#include "monitor/ui/QCustomPlot.h"

namespace {

constexpr double kUnixEpochDays = 25569.0; // 1970-01-01 counted from 1899-12-30
constexpr double kSecondsPerDay = 86400.0;

// Calls f for each QCPGraph whose chart tag equals tag; other plottables are skipped.
template <class F>
void ForTagged(QCustomPlot* chart, int tag, F&& f)
{
    for (int i = 0; i < chart->plottableCount(); ++i)
        if (auto* graph = qobject_cast<QCPGraph*>(chart->plottable(i)); graph && ChartTag(graph) == tag)
            f(graph);
}

} // namespace

double ChartKey(TDateTime t)
{
    // For example, day 25570.5, which is noon on 1970-01-02, gives 1.5 × 86400 = 129600 seconds.
    return (t - kUnixEpochDays) * kSecondsPerDay;
}

QSharedPointer<QCPAxisTickerDateTime> MakeTimeTicker(const QString& format)
{
    QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
    ticker->setDateTimeFormat(format);
    ticker->setDateTimeSpec(Qt::UTC); // keys already are local wall-clock seconds
    return ticker;
}

QColor DevColour(TDevColour c)
{
    switch (c) {
    case TDevColour::Green:
        return QColor(0, 128, 0);
    case TDevColour::Yellow:
        return QColor(255, 255, 0);
    case TDevColour::Red:
        break;
    }
    // Red, and any value outside the three enum cases, falls through to red.
    return QColor(255, 0, 0);
}

void ShowWindow(TFMCollector& collector, QCustomPlot* chart, int tag, bool repaint)
{
    // ExtractWindow has to succeed before the window accessors are read; on failure the graphs
    // keep their old data.
    if (!chart || !collector.ExtractWindow())
        return;
    const QVector<double>& times = collector.WindowTimes();
    QVector<double> keys(times.size());
    for (qsizetype i = 0; i < times.size(); ++i)
        keys[i] = ChartKey(times[i]);
    // The keys are converted once and shared by every tagged graph; true marks them as already
    // sorted.
    ForTagged(chart, tag, [&](QCPGraph* g) { g->setData(keys, collector.WindowValues(), true); });
    chart->xAxis->setRange(ChartKey(collector.WindowStart()), ChartKey(collector.WindowEnd()));
    if (repaint)
        chart->replot(QCustomPlot::rpQueuedReplot);
}

void ShowDistribution(const TFMCollector& collector, QCustomPlot* chart, int tag, bool repaint, bool negative)
{
    if (!chart || collector.Bins().empty())
        return;
    const TDistributionPoints points = collector.Distribution(negative);
    QVector<QColor> colours(points.Colours.size());
    for (qsizetype i = 0; i < colours.size(); ++i)
        colours[i] = DevColour(points.Colours[i]);
    ForTagged(chart, tag, [&](QCPGraph* g) {
        // Graphs of the distribution type take per-point colours; plain graphs get X and Y only.
        if (auto* area = qobject_cast<TDistributionGraph*>(g))
            area->SetPoints(points.X, points.Y, colours);
        else
            g->setData(points.X, points.Y);
    });
    if (repaint)
        chart->replot(QCustomPlot::rpQueuedReplot);
}
