// A band scan of a simulated receiver end to end, through the same request, reply checks,
// peak search and baseline comparison the device window uses.
#include "analysis/TBandBaseline.h"
#include "analysis/TBandScan.h"
#include "sim/SimClient.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace simtest;

namespace {

TSimConfig Carriers(QList<TSimStation> others)
{
    TSimConfig c = Receiver("BAND0001");
    c.FrequencyKHz = 90000; // the tuned station is a carrier too
    c.HomeLevelDbuv = 55;
    c.Stations = std::move(others);
    c.NoiseFloorDbuv = 12;
    c.ScanLevelsPerPacket = 125;
    c.ScanIntervalMs = 5;
    return c;
}

// Logs in, runs a full-band scan at the finest step and returns what the analyzer holds.
void Scan(const TSimConfig& config, TBandAnalyzer& analyzer)
{
    SimFleetHolder holder({config});
    ASSERT_TRUE(holder.Start());
    SimClient client;
    uint8_t code = 0;
    ASSERT_TRUE(client.LogIn(holder.fleet->DataPort(0), config.Password, &code));
    ASSERT_EQ(code, 2);
    TBandScan scan;
    const TScanRequest request = MakeScanRequest(87.0, 108.0, 1);
    scan.Begin(request, analyzer);
    client.Clear();
    client.Send(request.Packet);
    size_t seen = 0;
    bool ended = false;
    ASSERT_TRUE(qmtest::WaitUntil([&] {
        for (; seen < client.packets.size(); ++seen)
            if (uint8_t(client.packets[seen].payload[0]) == ScanData)
                ended = scan.Feed(client.packets[seen].payload, analyzer) == TScanFeed::Ended || ended;
        return ended;
    }, 30000));
    EXPECT_EQ(scan.Dropped(), 0);
}

std::vector<int> PeakFrequencies(TBandAnalyzer& a, double reference)
{
    a.SetReferenceLevel(reference);
    a.FindPeaks();
    std::vector<int> out;
    for (const TBandPeak& p : a.Peaks())
        if (p.Visible)
            out.push_back(p.FrequencyKHz);
    return out;
}

void ExpectNear(const std::vector<int>& got, const std::vector<int>& want, int tolerance)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << i;
}

TEST(BandScanSim, ThreeCarriersGiveExactlyThreePeaksRawAndSmoothed)
{
    TBandAnalyzer a;
    Scan(Carriers({{95500, 60, 200}, {104200, 45, 300}}), a);
    ASSERT_EQ(a.PointCount(), 4201); // 87.000 ... 108.000 MHz every 5 kHz
    EXPECT_EQ(a.RawPoints().back().FrequencyKHz, 108000);

    ExpectNear(PeakFrequencies(a, 3000), {90000, 95500, 104200}, 10);
    a.SetSmooth(true);
    ExpectNear(PeakFrequencies(a, 3000), {90000, 95500, 104200}, 10);
    EXPECT_NEAR(a.Peaks()[1].Level, 6000, 60);

    // The same receiver draws the same band again.
    TBandAnalyzer again;
    Scan(Carriers({{95500, 60, 200}, {104200, 45, 300}}), again);
    ASSERT_EQ(again.PointCount(), a.PointCount());
    for (int i = 0; i < a.PointCount(); i += 97)
        EXPECT_EQ(again.RawPoints()[size_t(i)].Level, a.RawPoints()[size_t(i)].Level) << i;
}

TEST(BandScanSim, BaselineListsTheCarrierRemovedAndTheCarrierAdded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = BaselineFile(dir.path(), QStringLiteral("BAND0001"));

    TBandAnalyzer before;
    Scan(Carriers({{95500, 60, 200}, {104200, 45, 300}}), before);
    ASSERT_TRUE(SaveBaseline(file, before.RawPoints()));

    TBandAnalyzer after; // 95.5 switched off, 100.3 on the air
    Scan(Carriers({{100300, 50, 200}, {104200, 45, 300}}), after);
    std::vector<TBandPoint> baseline;
    ASSERT_TRUE(LoadBaseline(file, &baseline));
    ASSERT_EQ(baseline.size(), before.RawPoints().size());

    const auto diff = CompareWithBaseline(baseline, after.RawPoints(), 1000); // 10 dB
    ASSERT_EQ(diff.size(), 2u);
    EXPECT_NEAR(diff[0].FrequencyKHz, 95500, 10);
    EXPECT_FALSE(diff[0].Appeared);
    EXPECT_NEAR(diff[0].BaselineLevel, 6000, 60);
    EXPECT_NEAR(diff[1].FrequencyKHz, 100300, 10);
    EXPECT_TRUE(diff[1].Appeared);
    EXPECT_NEAR(diff[1].Level, 5000, 60);

    // Nothing changed: nothing listed, even with a threshold near the noise.
    EXPECT_TRUE(CompareWithBaseline(baseline, before.RawPoints(), 300).empty());
}

} // namespace
