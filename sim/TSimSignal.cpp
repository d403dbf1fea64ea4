/*
 * Produces the simulated measurement values from seeded random walks that drift around their
 * means, so one seed always gives the same sequence. StationAt picks the tuned station, and Next
 * builds one measurement packet from it: on a station the walks give the levels and occasional
 * deviation peaks, while off a station mostly flat noise is drawn. Every call advances a packet
 * counter that paces the RDS group bits.
 */
#include "sim/TSimSignal.h"
#include <algorithm>
#include <cmath>

TSimSignal::TSimSignal(uint32_t seed) : m_rng(seed) {}

double TSimSignal::Uniform(double lo, double hi)
{
    return std::uniform_real_distribution<double>(lo, hi)(m_rng);
}

double TSimSignal::Step(Walk& w)
{
    // Adds uniform noise within the spread plus a pull toward the mean, e.g. value 10, mean 20,
    // pull 0.1 gives 11 plus noise.
    w.value += Uniform(-w.spread, w.spread) + (w.mean - w.value) * w.pull;
    return w.value;
}

const TSimStation* TSimSignal::StationAt(const QList<TSimStation>& stations, int kHz)
{
    // The first station within 50 kHz wins.
    for (const TSimStation& s : stations)
        if (std::abs(s.FrequencyKHz - kHz) < 50)
            return &s;
    return nullptr;
}

TMeasurementPacket TSimSignal::Next(const TSimStation* station, bool hasRds, bool rbds)
{
    ++m_count;
    TMeasurementPacket m;
    // The RF walk advances on every call, on a station or not, so the level stays continuous
    // across tuning.
    const double rf = Step(m_rf);
    if (station) {
        double mpx = Step(m_mpx);
        // Loud passages push the peaks past 75 kHz for a few packets now and then.
        if (m_overshoot == 0 && Uniform(0, 1) < 0.02)
            m_overshoot = 2 + int(Uniform(0, 4));
        if (m_overshoot > 0) {
            --m_overshoot;
            mpx += Uniform(6, 11);
        }
        m.Mpx = float(mpx);
        // The receiver reports half of each peak.
        m.MpxPositive = float(mpx * Uniform(0.96, 1.02) / 2);
        m.MpxNegative = float(mpx * Uniform(0.94, 1.0) / 2);
        m.MpxMean = float(Step(m_mean));
        m.MpxMinimum = float(std::max(0.0, Step(m_min)));
        m.Left = float(Step(m_left));
        m.Right = float(Step(m_right));
        m.Rf = float(station->LevelDbuv + rf);
        m.Pilot = float(Step(m_pilot));
        m.Rds = hasRds ? float(Step(m_rds)) : float(Uniform(0, 0.2));
        m.Multipath = float(std::clamp(Step(m_multipath), 0.0, 100.0));
        m.RdsQuality = hasRds ? float(std::clamp(Step(m_quality), 0.0, 100.0)) : 0.0f;
        m.Ber = hasRds ? float(std::max(0.0, Uniform(0, 0.002))) : 0.5f;
        m.Indicators = TMeasurementPacket::MakeIndicators(true, hasRds);
        // Groups 0A and 2A all the time, 4A (clock time) about once a minute.
        m.GroupsA = hasRds ? uint16_t(0x0005 | (m_count % 600 == 0 ? 0x0010 : 0)) : 0;
    } else {
        m.Mpx = float(Uniform(2, 8));
        m.MpxPositive = float(Uniform(1, 4));
        m.MpxNegative = float(Uniform(1, 4));
        m.MpxMean = float(Uniform(1, 3));
        m.MpxMinimum = float(Uniform(0, 1));
        m.Left = float(Uniform(-45, -38));
        m.Right = float(Uniform(-45, -38));
        m.Rf = float(10 + rf + Uniform(-1.5, 1.5));
        m.Pilot = float(Uniform(0, 0.3));
        m.Rds = float(Uniform(0, 0.2));
        m.Multipath = 0;
        m.RdsQuality = 0;
        m.Ber = 0.5f;
    }
    if (rbds) {
        // RBDS mode reports the deviation values in percent of 75 kHz instead of kHz.
        const float pct = float(100.0 / 75.0);
        for (float* v : {&m.Mpx, &m.MpxPositive, &m.MpxNegative, &m.MpxMean, &m.MpxMinimum, &m.Pilot, &m.Rds})
            *v *= pct;
    }
    return m;
}
