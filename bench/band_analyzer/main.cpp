// Cost of the "Band Analyzer" page's chart redraw with a full-band scan at the finest step
// (87-108 MHz every 5 kHz, 4201 points), against a bare QCustomPlot area chart of the same
// points and size, both in the same run; and the longest single piece of main-thread work of
// the scan itself (one ScanData reply, the repaint during the scan, the end of the scan).
// Usage: QT_QPA_PLATFORM=offscreen bench_band_analyzer [redraws] [runs]
#include "analysis/ui/TBandAnalyzerPage.h"
#include "analysis/ui/TBandChart.h"
#include "bench/common/Timing.h"
#include "link/PacketMeasurement.h"
#include "monitor/ui/QCustomPlot.h"
#include "sim/TSimBand.h"
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using bench::Clock;
using bench::Median;
using bench::Seconds;

namespace {

constexpr int kWidth = 760, kHeight = 300;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int redraws = argc > 1 ? std::atoi(argv[1]) : 100;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

    // The demo receiver's band.
    const QList<TSimStation> band = {{98500, 62, 200}, {88100, 48, 180}, {91300, 55, 220}, {94700, 40, 200},
                                     {101100, 58, 260}, {104600, 51, 200}, {106900, 35, 150}};
    std::vector<QByteArray> replies;
    for (int f = 87000; f <= 108000;) {
        TScanDataPacket p;
        p.FirstKHz = f;
        for (; f <= 108000 && int(p.Levels.size()) < TScanDataPacket::MaxLevels; f += 5)
            p.Levels.push_back(TSimBand::Level(band, f, 12, 1));
        replies.push_back(p.Build());
    }

    TBandAnalyzerPage page(Tr);
    page.resize(kWidth + 190, kHeight + 70);
    page.show();
    QCustomPlot* chart = page.Chart();
    chart->setFixedSize(kWidth, kHeight);
    app.processEvents();

    // The scan as the window handles it, one reply at a time.
    double longest = 0;
    const char* longestWhat = "";
    const auto timed = [&](const char* what, auto&& work) {
        const auto t0 = Clock::now();
        work();
        const double s = Seconds(t0, Clock::now());
        if (s > longest) {
            longest = s;
            longestWhat = what;
        }
    };
    page.StartScan();
    for (size_t i = 0; i < replies.size(); ++i) {
        timed("one ScanData reply", [&] { page.ScanData(replies[i]); });
        if (i == replies.size() / 2)
            timed("the repaint during the scan", [&] { chart->replot(QCustomPlot::rpImmediateRefresh); });
    }
    timed("the end of the scan", [&] {
        page.EndOfScan();
        chart->replot(QCustomPlot::rpImmediateRefresh);
    });
    const int points = page.Analyzer().PointCount();
    int peaks = 0;
    for (const TBandPeak& p : page.Analyzer().Peaks())
        peaks += p.Visible;

    // The bare chart: the same points as a filled area, same size, nothing else.
    QCustomPlot bare;
    bare.setFixedSize(kWidth, kHeight);
    QCPGraph* g = bare.addGraph();
    g->setBrush(QColor(0, 128, 255));
    g->setPen(QPen(Qt::black));
    QVector<double> keys, values;
    for (const TBandPoint& p : page.Analyzer().Displayed()) {
        keys.push_back(p.FrequencyKHz);
        values.push_back(p.Level);
    }
    g->setData(keys, values, true);
    bare.xAxis->setRange(87000, 108000);
    bare.yAxis->setRange(0, 10000);
    bare.show();
    app.processEvents();

    std::vector<double> pageTimes, bareTimes;
    for (int r = 0; r < runs; ++r) {
        auto t0 = Clock::now();
        for (int i = 0; i < redraws; ++i)
            bare.replot(QCustomPlot::rpImmediateRefresh);
        bareTimes.push_back(Seconds(t0, Clock::now()) / redraws);
        t0 = Clock::now();
        for (int i = 0; i < redraws; ++i)
            chart->replot(QCustomPlot::rpImmediateRefresh);
        pageTimes.push_back(Seconds(t0, Clock::now()) / redraws);
    }
    const double bareMs = Median(bareTimes) * 1e3;
    const double pageMs = Median(pageTimes) * 1e3;
    std::printf("full-band scan, 5 kHz step: %d points, %d peaks above the reference, %dx%d chart\n", points, peaks, kWidth,
                kHeight);
    std::printf("bare QCustomPlot area redraw %.2f ms, band analyzer page redraw %.2f ms, ratio %.2f (goal < 2)\n", bareMs,
                pageMs, pageMs / bareMs);
    std::printf("longest main-thread handling during the scan: %.2f ms (%s)\n", longest * 1e3, longestWhat);
    return points == 4201 ? 0 : 1;
}
