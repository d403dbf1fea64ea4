// A band scan as the device window runs it: ScanData replies in any number, order and length
// into the checks and the analyzer, with smoothing, zoom, scrolling and the peak search on the
// way. Input: the scan range (two 16-bit values) and step position, then records of an op byte
// and, for replies, a length byte and the payload (id first).
#include "fuzz/FuzzTarget.h"
#include "analysis/TBandAnalyzer.h"
#include "analysis/TBandScan.h"
#include <cmath>

namespace {

void CheckAnalyzer(const TBandAnalyzer& a, const TScanRequest& request)
{
    int last = -1;
    for (const TBandPoint& p : a.RawPoints()) {
        // Only points of the requested range, in ascending order, reach the chart.
        QM_FUZZ_CHECK(p.FrequencyKHz >= request.StartKHz && p.FrequencyKHz <= request.StopKHz);
        QM_FUZZ_CHECK(p.FrequencyKHz > last);
        last = int(p.FrequencyKHz);
    }
    for (const TBandPoint& p : a.Displayed())
        QM_FUZZ_CHECK(std::isfinite(p.FrequencyKHz) && std::isfinite(p.Level));
    const TAxisRange full = a.FullRange(), view = a.View();
    QM_FUZZ_CHECK(std::isfinite(view.Min) && std::isfinite(view.Max) && view.Width() > 0);
    QM_FUZZ_CHECK(view.Min >= full.Min - 1e-6 && view.Max <= full.Max + 1e-6);
    for (const TBandPeak& p : a.Peaks())
        QM_FUZZ_CHECK(p.Index >= 0 && p.Index < int(a.Displayed().size()));
    double level = 0;
    if (a.MarkerLevel(&level))
        QM_FUZZ_CHECK(std::isfinite(level));
    const int active = a.ActivePeak();
    QM_FUZZ_CHECK(active >= -1 && active < int(a.Peaks().size()));
}

} // namespace

QM_FUZZ_TARGET(band_scan)
{
    QmFuzz::TInput in(data, size);
    const double from = 87.0 + in.U16() % 2100 / 100.0, to = 87.0 + in.U16() % 2100 / 100.0;
    const TScanRequest request = MakeScanRequest(from, to, in.U8() % 5);
    QM_FUZZ_CHECK(request.StartKHz <= request.StopKHz && request.StartKHz % 50 == 0 && request.StopKHz % 50 == 0);
    TBandAnalyzer analyzer;
    TBandScan scan;
    scan.Begin(request, analyzer);
    while (!in.Empty()) {
        const uint8_t op = in.U8();
        switch (op % 6) {
        case 0:
        case 1: {
            const int before = analyzer.PointCount();
            QString why;
            const TScanFeed fed = scan.Feed(in.Take(in.U8()), analyzer, &why);
            QM_FUZZ_CHECK(fed != TScanFeed::Dropped || (analyzer.PointCount() == before && !why.isEmpty()));
            break;
        }
        case 2:
            analyzer.SetSmooth((op & 8) != 0);
            break;
        case 3:
            analyzer.SetZoomMode((op >> 3) & 1);
            analyzer.SetMarker(request.StartKHz + in.U16());
            analyzer.SetZoom(100 + 10 * ((op >> 4) % 9));
            analyzer.ScrollTo(request.StartKHz + in.U16());
            break;
        case 4:
            analyzer.SetReferenceLevel(in.U16());
            analyzer.FindPeaks();
            analyzer.DoubleClick(request.StartKHz + in.U16());
            break;
        case 5:
            if (op & 8)
                scan.End();
            else
                scan.Begin(request, analyzer);
            break;
        }
        CheckAnalyzer(analyzer, request);
    }
}
