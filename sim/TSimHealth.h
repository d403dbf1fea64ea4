#pragma once
// The receiver's own health as its status block reports it: a storage card that fills as the
// receiver logs and empties when formatted (a format may take a while), a temperature that
// drifts slowly around its mean, a fan that follows the temperature and may be set to warn or
// fail.
#include "link/PacketMaintenance.h"
#include "sim/TSimConfig.h"
#include <random>

class TSimHealth {
public:
    TSimHealth(const TSimConfig& config, uint32_t seed);

    // Brings the model to now (ms of the fleet clock); steps are taken once a second.
    void Advance(int64_t now);
    // Starts a format; the card reads as unmounted until FormatSeconds have passed.
    void StartFormat(int64_t now);
    bool Formatting() const { return m_formatUntil >= 0; }

    uint32_t SpaceTotal() const { return m_total; }
    uint32_t SpaceFree() const { return m_free; }
    float Temperature() const { return float(m_temperature); }
    // The status fields this model owns, written into s.
    void Fill(TDeviceStatusPacket& s) const;

private:
    const TSimConfig& m_config;
    std::mt19937 m_rng;
    uint32_t m_total;
    uint32_t m_free;
    double m_temperature;
    double m_drift = 0;
    double m_written = 0; // log bytes not yet taken from the card
    int64_t m_at = -1;
    int64_t m_formatUntil = -1;
};
