#pragma once
// Plausible, slowly varying receiver readings: mean-reverting random walks around typical
// broadcast values, with an MPX overshoot now and then.
#include "link/PacketMeasurement.h"
#include "sim/TSimConfig.h"
#include <QList>
#include <random>

class TSimSignal {
public:
    explicit TSimSignal(uint32_t seed);

    // One measurement: on a station (level in dBuV, with or without RDS) or on noise (station
    // nullptr). Deviations are kHz, or percent of 75 kHz in RBDS mode.
    TMeasurementPacket Next(const TSimStation* station, bool hasRds, bool rbds);

    // The station whose carrier covers kHz (within 50 kHz), or nullptr.
    static const TSimStation* StationAt(const QList<TSimStation>& stations, int kHz);

private:
    struct Walk {
        double value;
        double mean;
        double spread; // size of one step
        double pull;   // share of the distance to the mean taken back per step
    };
    double Step(Walk& w);
    double Uniform(double lo, double hi);

    std::mt19937 m_rng;
    Walk m_mpx{70, 70, 1.2, 0.08};
    Walk m_mean{42, 42, 0.8, 0.1};
    Walk m_min{18, 18, 0.8, 0.1};
    Walk m_left{-10, -10, 0.6, 0.1};
    Walk m_right{-10.5, -10.5, 0.6, 0.1};
    Walk m_rf{0, 0, 0.15, 0.05};  // offset from the station level
    Walk m_pilot{6.8, 6.8, 0.03, 0.2};
    Walk m_rds{3.5, 3.5, 0.05, 0.2};
    Walk m_multipath{2, 2, 0.3, 0.1};
    Walk m_quality{97, 97, 0.5, 0.1};
    int m_overshoot = 0; // packets left of an MPX peak above 75 kHz
    unsigned m_count = 0;
};
