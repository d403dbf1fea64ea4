/*
 * Checks TMeasurementDecoder, its channel table and TRdsGroupDetector. RawMeasurement writes a
 * Measurement packet byte by byte, so field decoding is checked against a layout built without
 * TMeasurementPacket. The other tests use that builder to drive the decoder's stored change flags
 * and deviation unit. They also compare the channel table with the packet offsets and step the
 * group detector through timestamps to check its hold time.
 */
#include "link/PacketMeasurement.h"
#include "monitor/TMeasurementDecoder.h"
#include "monitor/TRdsGroupDetector.h"
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// A Measurement laid out by hand, independent of the packet builder.
QByteArray RawMeasurement(int size)
{
    QByteArray p(size, '\0');
    // Byte 0 is the packet id, 14 here; the decoder rejects 15, as tested below.
    p[0] = char(14);
    // The uptime is big-endian, while the 13 floats that follow are little-endian, so each field
    // is written with its own byte order.
    qToBigEndian<quint32>(0x00010203u, p.data() + 1);
    const float floats[13] = {40.0f, 37.5f, 10.25f, 30.0f, 1.5f, -3.0f, -4.5f,
                              61.0f, 6.8f,  3.5f,   12.5f, 98.0f, 0.0125f};
    // The floats fill bytes 5 to 56, four bytes each.
    for (int i = 0; i < 13; ++i)
        qToLittleEndian<float>(floats[i], p.data() + 5 + 4 * i);
    // The frequency is stored in 10 kHz units, so 9810 decodes as 98100 kHz.
    qToBigEndian<quint16>(9810, p.data() + 57);
    // 0x05 sets bits 0 and 2, so the stereo and RDS flags both decode as true.
    p[59] = char(0x05);
    // The A and B group masks occupy bytes 60-63 and exist only in the 64-byte form.
    if (size >= 64) {
        qToBigEndian<quint16>(0x8001, p.data() + 60);
        qToBigEndian<quint16>(0x0002, p.data() + 62);
    }
    return p;
}

TEST(TMeasurementDecoderTest, DecodesEveryFieldAndDoublesPeaks)
{
    const auto m = TMeasurementDecoder::Decode(RawMeasurement(64));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Uptime, 0x00010203u);
    // The uptime counts 10 ms steps, so DeviceTimeMs is the uptime times 10.
    EXPECT_EQ(m->DeviceTimeMs(), qint64(0x00010203) * 10);
    EXPECT_EQ(m->FrequencyKHz, 98100);
    EXPECT_DOUBLE_EQ(m->Value(mcMpx), 40.0);
    EXPECT_DOUBLE_EQ(m->Value(mcMpxPositive), 75.0); // 37.5 on the wire
    EXPECT_DOUBLE_EQ(m->Value(mcMpxNegative), 20.5);
    EXPECT_DOUBLE_EQ(m->Value(mcMpxMean), 30.0);
    EXPECT_DOUBLE_EQ(m->Value(mcMpxMinimum), 1.5);
    EXPECT_DOUBLE_EQ(m->Value(mcLeft), -3.0);
    EXPECT_DOUBLE_EQ(m->Value(mcRight), -4.5);
    EXPECT_DOUBLE_EQ(m->Value(mcRf), 61.0);
    // 6.8 stored as a float differs from the double 6.8, so the expectation converts the float
    // literal in the same way; Ber below does likewise.
    EXPECT_DOUBLE_EQ(m->Value(mcPilot), 6.8f);
    EXPECT_DOUBLE_EQ(m->Value(mcRds), 3.5);
    EXPECT_DOUBLE_EQ(m->Value(mcMultipath), 12.5);
    EXPECT_DOUBLE_EQ(m->RdsQuality, 98.0);
    EXPECT_DOUBLE_EQ(m->Ber, 0.0125f);
    EXPECT_TRUE(m->Stereo);
    EXPECT_TRUE(m->RdsFlag);
    EXPECT_TRUE(m->HasGroups);
    EXPECT_EQ(m->GroupsA, 0x8001);
    EXPECT_EQ(m->GroupsB, 0x0002);
}

TEST(TMeasurementDecoderTest, LengthsAndIndicatorBits)
{
    // 59 bytes is one short of the 60-byte minimum that the decoder accepts.
    EXPECT_FALSE(TMeasurementDecoder::Decode(RawMeasurement(64).left(59)));
    EXPECT_FALSE(TMeasurementDecoder::Decode(QByteArray()));
    QByteArray wrongId = RawMeasurement(60);
    wrongId[0] = char(15);
    EXPECT_FALSE(TMeasurementDecoder::Decode(wrongId));

    for (int size : {60, 62}) { // group words only in the full 64-byte form
        const auto m = TMeasurementDecoder::Decode(RawMeasurement(size));
        ASSERT_TRUE(m) << size;
        EXPECT_FALSE(m->HasGroups);
        EXPECT_EQ(m->GroupsA, 0);
    }

    // Stereo requires the low two bits to be exactly 01, so 0x03 and 0x07 are mono and 0xFD is
    // stereo. The RDS flag reads bit 2 alone.
    struct {
        uint8_t Byte;
        bool Stereo, Rds;
    } const bits[] = {{0x00, false, false}, {0x01, true, false}, {0x02, false, false},
                      {0x03, false, false}, {0x04, false, true}, {0x07, false, true},
                      {0xFD, true, true}};
    for (const auto& b : bits) {
        QByteArray p = RawMeasurement(60);
        p[59] = char(b.Byte);
        const auto m = TMeasurementDecoder::Decode(p);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->Stereo, b.Stereo) << int(b.Byte);
        EXPECT_EQ(m->RdsFlag, b.Rds) << int(b.Byte);
    }
}

// Handle keeps the last frequency and indicators and flags whatever differs. The first packet
// flags both, and an identical repeat flags nothing.
TEST(TMeasurementDecoderTest, ReportsFrequencyAndIndicatorChanges)
{
    TMeasurementDecoder d;
    TMeasurementPacket p;
    p.FrequencyKHz = 98100;
    p.Indicators = TMeasurementPacket::MakeIndicators(true, false);
    auto u = d.Handle(p.Build());
    ASSERT_TRUE(u);
    EXPECT_EQ(u->Changed, unsigned(TMeasurementDecoder::mfFrequency | TMeasurementDecoder::mfIndicators));
    EXPECT_EQ(d.Handle(p.Build())->Changed, 0u);

    p.FrequencyKHz = 98110; // one 10 kHz step
    EXPECT_EQ(d.Handle(p.Build())->Changed, unsigned(TMeasurementDecoder::mfFrequency));
    EXPECT_EQ(d.LastFrequencyKHz(), 98110);
    p.Indicators = TMeasurementPacket::MakeIndicators(true, true);
    EXPECT_EQ(d.Handle(p.Build())->Changed, unsigned(TMeasurementDecoder::mfIndicators));

    // A 40-byte packet fails to decode and leaves the stored state untouched.
    EXPECT_FALSE(d.Handle(p.Build().left(40)));
    EXPECT_EQ(d.LastFrequencyKHz(), 98110); // a dropped packet changes nothing
    // Forget drops the stored values, so the same packet counts as changed again.
    d.Forget();
    EXPECT_NE(d.Handle(p.Build())->Changed, 0u);
}

// SetDeviationUnit(true) selects kHz and false selects percent; each call returns whether anything
// changed. The decoder's RBDS mode goes with the percent unit.
TEST(TMeasurementDecoderTest, DeviationUnitFollowsReceiverMode)
{
    TMeasurementDecoder d;
    EXPECT_FALSE(d.RbdsMode());
    EXPECT_EQ(d.UnitText(), "kHz");
    EXPECT_DOUBLE_EQ(d.DeviationScale(), 1.0);
    EXPECT_FALSE(d.SetDeviationUnit(true)); // already kHz
    EXPECT_TRUE(d.SetDeviationUnit(false));
    EXPECT_TRUE(d.RbdsMode());
    EXPECT_EQ(d.UnitText(), "%");
    // In percent mode the scale is 0.75, since 100 / 0.75 = 133.33.
    EXPECT_NEAR(100.0 / d.DeviationScale(), 133.33, 0.01); // MPX meters' span
    EXPECT_FALSE(d.SetDeviationUnit(false));
    EXPECT_TRUE(d.SetDeviationUnit(true));
    EXPECT_EQ(d.UnitText(), "kHz");
}

// Each channel's tag is its index plus one, and its offset matches the packet layout. Only the two
// peak channels are doubled, and only the first three channels, up to the negative peak, keep a
// distribution.
TEST(TMeasChannelTest, TableMatchesPacketLayout)
{
    namespace O = MeasurementOffset;
    const int offsets[MeasChannelCount] = {O::Mpx,  O::MpxPositive, O::MpxNegative, O::MpxMean,
                                           O::MpxMinimum, O::Left, O::Right, O::Rf,
                                           O::Multipath, O::Pilot, O::Rds};
    for (int c = 0; c < MeasChannelCount; ++c) {
        const TMeasChannelInfo& info = MeasChannelInfo(TMeasChannel(c));
        EXPECT_EQ(info.Tag, c + 1);
        EXPECT_EQ(info.Offset, offsets[c]);
        EXPECT_EQ(info.Doubled, c == mcMpxPositive || c == mcMpxNegative);
        EXPECT_EQ(info.KeepsDistribution, c <= mcMpxNegative);
    }
    EXPECT_STREQ(MeasChannelInfo(mcMultipath).Caption, "MULTIPATH");
    EXPECT_STREQ(MeasChannelInfo(mcMpxMean).Caption, "");
    // RF, left and multipath have fixed units, while the negative peak takes whatever deviation
    // unit it is given.
    EXPECT_EQ(MeasChannelUnit(mcRf, "kHz"), "dBµV");
    EXPECT_EQ(MeasChannelUnit(mcLeft, "kHz"), "dB");
    EXPECT_EQ(MeasChannelUnit(mcMultipath, "kHz"), "%");
    EXPECT_EQ(MeasChannelUnit(mcPilot, "%"), "%");
    EXPECT_EQ(MeasChannelUnit(mcMpxNegative, "kHz"), "kHz");
}

// Update takes the A and B group masks, with bit n standing for group n, plus a time in
// milliseconds. It returns whether the set of lit groups changed, and a group stays lit for 500 ms
// after it was last reported.
TEST(TRdsGroupDetectorTest, HoldsEachGroupForHalfASecond)
{
    TRdsGroupDetector g;
    EXPECT_TRUE(g.Update(1 << 2, 0, 10000));  // 2A reported once
    EXPECT_TRUE(g.Lit(2, false));
    EXPECT_FALSE(g.Lit(2, true));
    EXPECT_FALSE(g.Update(0, 0, 10300));
    EXPECT_FALSE(g.Update(0, 0, 10500));      // exactly the hold time: still lit
    EXPECT_TRUE(g.Lit(2, false));
    // 501 ms after the last report the hold has run out, so 2A goes dark and Update reports the
    // change.
    EXPECT_TRUE(g.Update(0, 0, 10501));       // the next packet without it
    EXPECT_FALSE(g.Lit(2, false));

    // Bits 15 and 0 of the A mask and bit 0 of the B mask light 15A, 0A and 0B.
    EXPECT_TRUE(g.Update(0x8001, 0x0001, 20000));
    EXPECT_EQ(g.LitMask(false), 0x8001);
    EXPECT_EQ(g.LitMask(true), 0x0001);
    EXPECT_FALSE(g.Update(0x0001, 0, 20400)); // 15A and 0B held
    // At 600 ms only 0A, reported again at 20400, is still held, so 15A and 0B expire.
    EXPECT_TRUE(g.Update(0x0001, 0, 20600));  // 0A still reported, the others drop
    EXPECT_EQ(g.LitMask(false), 0x0001);
    EXPECT_EQ(g.LitMask(true), 0);

    g.Reset();
    EXPECT_EQ(g.LitMask(false), 0);
    // Index 16 lies outside the 16 mask bits and reads as unlit.
    EXPECT_FALSE(g.Lit(16, false));
}

} // namespace
