// Cost of the LED meter's off-screen redraw per value change, against a plain repaint that only
// copies the finished picture, both measured in the same run on the Main page's 130-cell meter.
// Usage: QT_QPA_PLATFORM=offscreen bench_live_widgets [repaints] [runs]
#include "bench/common/Timing.h"
#include "monitor/ui/TLedMatrix.h"
#include "monitor/ui/WidgetHelpers.h"
#include <QApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using bench::Clock;
using bench::Median;
using bench::Seconds;

int main(int argc, char** argv)
{
    // When the caller has not chosen a Qt platform plugin, the offscreen one is set before
    // QApplication is built, so the bench runs without a display; a value the caller set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repaints = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;

    TLedMatrix meter;
    meter.resize(84, 390);
    meter.SetNumCells(130);
    meter.SetMax(130);
    meter.SetUnits("kHz");
    SetLedScale(meter, 10);
    meter.SetColorsAt({0, 75, 80}, {Qt::black, Qt::green, Qt::yellow, Qt::red});
    meter.SetPeakHoldTime(0);
    // The target takes the meter's own size, so every render below paints the whole widget into
    // memory.
    QImage target(meter.size(), QImage::Format_ARGB32_Premultiplied);

    std::vector<double> copyOnly;
    std::vector<double> redraw;
    // Each run times both loops back to back, so both medians come from the same conditions.
    for (int r = 0; r < runs; ++r) {
        auto t0 = Clock::now();
        // Nothing changes between these renders, so this loop times the repaint alone.
        for (int i = 0; i < repaints; ++i)
            meter.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
        auto t1 = Clock::now();
        copyOnly.push_back(Seconds(t0, t1) / repaints);

        const int before = meter.RedrawCount();
        t0 = Clock::now();
        for (int i = 0; i < repaints; ++i) {
            // Values run 20, 57, 94, 31, ... (step 37 modulo 100), always within 20..119 and below
            // the maximum of 130; two consecutive values differ by 37 or 63, never 0.
            meter.SetValue(20 + (i * 37) % 100); // a different cell every time
            meter.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
        }
        t1 = Clock::now();
        redraw.push_back(Seconds(t0, t1) / repaints);
        // The per-change figure is only valid if each change caused exactly one redraw; otherwise
        // the bench exits with 1 and prints no timing.
        if (meter.RedrawCount() - before != repaints) {
            std::fprintf(stderr, "expected one redraw per change, got %d for %d\n", meter.RedrawCount() - before, repaints);
            return 1;
        }
    }
    // Each sample is already a per-render time; the median over runs keeps one slow run from
    // setting the result.
    const double copy = Median(copyOnly);
    const double full = Median(redraw);
    std::printf("LED meter (130 cells, scale): repaint copying the picture %.1f us, value change with redraw %.1f us\n",
                copy * 1e6, full * 1e6);
    std::printf("redraw / copy-only repaint: %.1f\n", full / copy);
    return 0;
}
