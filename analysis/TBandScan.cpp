/*
 * Builds the StartScan request and then vets each ScanData reply against it. Begin copies the
 * request and primes the analyzer. Feed checks that a scan is expected, the reply's shape, its
 * range and its order before adding points, then moves m_next past the last point. End stops
 * acceptance, and every refusal goes through Drop, which counts it.
 */
#include "analysis/TBandScan.h"
#include "link/PacketCommands.h"
#include "link/PacketMeasurement.h"
#include "monitor/FrequencyRule.h"
#include <algorithm>

TScanRequest MakeScanRequest(double fromMHz, double toMHz, int stepPosition, const TTranslator& tr)
{
    TScanRequest r;
    // The receiver counts in 10 kHz units; the 50 kHz raster keeps both ends exact.
    int start = MHzToKHz(0, fromMHz) / 10, stop = MHzToKHz(0, toMHz) / 10;
    if (stop < start)
        std::swap(start, stop);
    r.StartKHz = start * 10;
    r.StopKHz = stop * 10;
    // Example: position 2 gives 10 kHz, while 0 or 4 give 5 kHz.
    r.StepKHz = (stepPosition >= 1 && stepPosition <= 3 ? stepPosition : 1) * 5;
    r.Title = tr("Scan Range: ") + QString::asprintf("%3.2f", r.StartKHz / 1000.0) + QStringLiteral(" - ") +
              QString::asprintf("%3.2f", r.StopKHz / 1000.0) +
              QString::asprintf(tr(" MHz, Scan Step: %d kHz").toUtf8().constData(), r.StepKHz);
    r.Packet = TStartScanPacket{r.StepKHz, r.StartKHz, r.StopKHz}.Build();
    return r;
}

void TBandScan::Begin(const TScanRequest& request, TBandAnalyzer& analyzer)
{
    m_request = request;
    m_expecting = true;
    m_running = false;
    m_next = request.StartKHz;
    m_dropped = 0;
    // Clearing first removes the old points, peaks and title before the new range and title are
    // set.
    analyzer.Clear();
    analyzer.SetStartFrequency(request.StartKHz);
    analyzer.SetStopFrequency(request.StopKHz);
    analyzer.SetTitle(request.Title);
}

void TBandScan::End()
{
    m_expecting = false;
    m_running = false;
}

TScanFeed TBandScan::Drop(QString* why, const QString& reason)
{
    ++m_dropped;
    if (why)
        *why = reason;
    return TScanFeed::Dropped;
}

TScanFeed TBandScan::Feed(const QByteArray& payload, TBandAnalyzer& analyzer, QString* why)
{
    if (!m_expecting)
        return Drop(why, QStringLiteral("no scan under way"));
    const auto scan = TScanDataPacket::Parse(payload);
    if (!scan)
        return Drop(why, QStringLiteral("malformed"));
    const int count = int(scan->Levels.size());
    // The payload must be 5 bytes plus two per level, so 10 levels need 25 bytes.
    if (count == 0 || payload.size() != 5 + 2 * count)
        return Drop(why, QStringLiteral("point count %1 does not match %2 bytes").arg(count).arg(payload.size()));
    const int step = m_request.StepKHz;
    const int first = scan->FirstKHz;
    // Example: first 87000, 10 levels and step 5 put the last point at 87045.
    const int last = first + (count - 1) * step;
    if (first < m_request.StartKHz || last > m_request.StopKHz)
        return Drop(why, QStringLiteral("%1-%2 kHz outside %3-%4 kHz").arg(first).arg(last).arg(m_request.StartKHz).arg(m_request.StopKHz));
    // m_next lies one step past the previous reply's last point, so repeated or overlapping
    // replies are refused; a gap is accepted.
    if (first < m_next)
        return Drop(why, QStringLiteral("%1 kHz already received").arg(first));
    m_running = true;
    int f = first;
    for (uint16_t level : scan->Levels) {
        analyzer.AddPoint(f, level);
        f += step;
    }
    m_next = f;
    // Example: stop 108000 and step 5 with a last point at 108000 leave f = 108005, which is above
    // stop, so the scan ends.
    if (f > FmBandHighKHz - 1 || f > m_request.StopKHz) {
        m_expecting = false;
        return TScanFeed::Ended;
    }
    return TScanFeed::Added;
}
