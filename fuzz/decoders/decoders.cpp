// The live decoding of one device window without its widgets: Measurement packets through the
// decoder into the live readings (collectors, group indicators), RDS packets into the RDS
// texts. Nothing a receiver sends may put NaN, infinity or an impossible value on a meter,
// chart or text. Input: records of an op byte, then (for packets) a length byte and the
// payload, id first.
#include "fuzz/FuzzTarget.h"
#include "analysis/TLiveReadings.h"
#include "link/PacketIds.h"
#include "monitor/TMeasurementDecoder.h"
#include "monitor/TRdsDecoder.h"
#include <cmath>

namespace {

class TStepClock final : public TClock {
public:
    qint64 SteadyMs() const override { return steady; }
    TDateTime Now() const override { return wall; }
    void Advance(qint64 ms)
    {
        steady += ms;
        wall += double(ms) / 86400000.0;
    }
    qint64 steady = 1000;
    TDateTime wall = 45000.5;
};

bool FloatsFinite(const QByteArray& p)
{
    // The fourteen floats from offset 5, little-endian; only these may bring NaN or infinity.
    for (int off = 5; off + 4 <= 57 && off + 4 <= p.size(); off += 4) {
        uint32_t bits = 0;
        for (int i = 3; i >= 0; --i)
            bits = bits << 8 | uint8_t(p[off + i]);
        if ((bits & 0x7F800000u) == 0x7F800000u)
            return false;
    }
    return true;
}

bool AllFinite(const TMeasurement& m)
{
    for (double v : m.Values)
        if (!std::isfinite(v))
            return false;
    return std::isfinite(m.RdsQuality) && std::isfinite(m.Ber);
}

void CheckStats(const TLiveReadings& r)
{
    for (int c = 0; c < MeasChannelCount; ++c) {
        const TChannelStats s = r.Stats(TMeasChannel(c));
        QM_FUZZ_CHECK(std::isfinite(s.Minimum) && std::isfinite(s.Mean) && std::isfinite(s.Maximum));
        QM_FUZZ_CHECK(s.Minimum <= s.Mean + 1e-6 * std::fabs(s.Mean) + 1e-9);
        QM_FUZZ_CHECK(s.Mean <= s.Maximum + 1e-6 * std::fabs(s.Maximum) + 1e-9);
    }
}

void CheckMeasurement(const QByteArray& p, const TMeasurement& m)
{
    // Doubling the peaks cannot overflow a double: only the packet's own floats are non-finite.
    QM_FUZZ_CHECK(AllFinite(m) == FloatsFinite(p));
    QM_FUZZ_CHECK(m.FrequencyKHz >= 0 && m.FrequencyKHz <= 655350 && m.FrequencyKHz % 10 == 0);
    QM_FUZZ_CHECK(m.HasGroups == (p.size() >= 64));
    QM_FUZZ_CHECK(m.HasGroups || (m.GroupsA == 0 && m.GroupsB == 0));
    QM_FUZZ_CHECK(m.DeviceTimeMs() >= 0);
}

int Number(const QString& text, bool& ok) { return text.trimmed().toInt(&ok); }

void CheckRds(const TRdsTexts& t, bool rbds)
{
    QM_FUZZ_CHECK(t.Ps.size() <= 8);
    QM_FUZZ_CHECK(t.RtA.size() <= 64 && t.RtB.size() <= 64);
    QM_FUZZ_CHECK(t.PiLabel == (rbds ? QStringLiteral("CALL") : QStringLiteral("PI")) || t.Pi.isEmpty());
    // Four hexadecimal digits, or call letters: three (KEX), four, or six (CBA-FM).
    if (t.PiLabel == QStringLiteral("CALL"))
        QM_FUZZ_CHECK(t.Pi.isEmpty() || (t.Pi.size() >= 3 && t.Pi.size() <= 6));
    else
        QM_FUZZ_CHECK(t.Pi.isEmpty() || t.Pi.size() == 4);
    bool ok = true;
    if (!t.Di.isEmpty()) {
        const int di = Number(t.Di, ok);
        QM_FUZZ_CHECK(ok && di >= 0 && di <= 15);
    }
    if (t.AfMethod == QStringLiteral("A") || t.AfMethod == QStringLiteral("B")) {
        const int count = Number(t.AfCount, ok);
        QM_FUZZ_CHECK(ok && count >= 0 && count <= 255);
        QM_FUZZ_CHECK(t.AfList.size() <= count);
        for (const QString& af : t.AfList) {
            const double mhz = af.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
            // Codes are shown unchecked: 0..255 reads 87.5..113.0 MHz.
            QM_FUZZ_CHECK(ok && std::isfinite(mhz) && mhz >= 87.5 && mhz <= 113.0);
        }
    }
    const TRDSDateTime& c = t.Clock;
    QM_FUZZ_CHECK(!c.Full.isEmpty() || c == TRDSDateTime{});
    if (!c.Day.isEmpty()) {
        const int hour = Number(c.Hour, ok);
        QM_FUZZ_CHECK(ok && hour >= 0 && hour <= 31);
        const int minute = Number(c.Minute, ok);
        QM_FUZZ_CHECK(ok && minute >= 0 && minute <= 63);
    }
}

// A date inside the span the RDS date formula covers (1900-03-01 .. 2100-02-28) reads as a
// real calendar date.
void CheckClockPacket(const QByteArray& p, const TRdsTexts& t)
{
    if (p.size() < 6 || uint8_t(p[0]) != RdsClockTime)
        return;
    const uint32_t mjd = (uint8_t(p[1]) & 3u) * 32768u + ((uint8_t(p[2]) << 8 | uint8_t(p[3])) >> 1);
    const uint32_t word = (uint8_t(p[3]) & 1u) * 65536u + (uint8_t(p[4]) << 8 | uint8_t(p[5]));
    if (mjd < 15079 || mjd > 88127 || word == 0)
        return;
    bool ok = false;
    const int day = Number(t.Clock.Day, ok);
    QM_FUZZ_CHECK(ok && day >= 1 && day <= 31);
    QM_FUZZ_CHECK(!t.Clock.Month.isEmpty() && !t.Clock.Weekday.isEmpty());
    const int week = Number(t.Clock.Week, ok);
    QM_FUZZ_CHECK(ok && week >= 1 && week <= 53);
    const int year = Number(t.Clock.Year, ok);
    QM_FUZZ_CHECK(ok && year >= 1900 && year <= 2100);
}

} // namespace

QM_FUZZ_TARGET(decoders)
{
    QmFuzz::TInput in(data, size);
    TStepClock clock;
    TLiveReadings readings(clock);
    TMeasurementDecoder measurements;
    TRdsDecoder rds;
    while (!in.Empty()) {
        const uint8_t op = in.U8();
        switch (op % 6) {
        case 0: {
            const QByteArray p = in.Take(in.U8());
            const std::optional<TMeasurementDecoder::TUpdate> u = measurements.Handle(p);
            QM_FUZZ_CHECK(u.has_value() == (p.size() >= 60 && uint8_t(p[0]) == Measurement));
            if (!u)
                break;
            CheckMeasurement(p, u->Values);
            // The window drops a packet with a non-finite reading before anything sees it.
            if (!AllFinite(u->Values))
                break;
            readings.Feed(u->Values, clock.Now());
            readings.UpdateGroups(u->Values);
            CheckStats(readings);
            break;
        }
        case 1: {
            const QByteArray p = in.Take(in.U8());
            const bool rbds = measurements.RbdsMode();
            rds.Handle(p, rbds);
            CheckRds(rds.Texts(), rbds);
            CheckClockPacket(p, rds.Texts());
            break;
        }
        case 2:
            clock.Advance(qint64(in.U16()) * (op >> 3));
            break;
        case 3:
            rds.SetTable(op >> 3);
            CheckRds(rds.Texts(), measurements.RbdsMode());
            break;
        case 4:
            if (measurements.SetDeviationUnit((op & 8) != 0))
                rds.Clear(measurements.RbdsMode());
            break;
        case 5:
            readings.Reset();
            readings.SetWindowSpan(op >> 3);
            CheckStats(readings);
            break;
        }
    }
}
