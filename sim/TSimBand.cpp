/*
 * Builds a scan level from a seeded noise floor and the strongest station parabola at that
 * frequency, in hundredths of a dBuV.
 */
#include "sim/TSimBand.h"
#include <algorithm>

namespace TSimBand {

namespace {

// A well-mixed 64-bit hash (splitmix64's finaliser) mapped to [-1, 1).
double Noise(uint32_t seed, int kHz, uint32_t salt)
{
    uint64_t z = (uint64_t(seed) << 32 | uint32_t(kHz)) ^ (uint64_t(salt) * 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits over 2^52 span [0, 2), so subtracting 1 gives [-1, 1).
    return double(z >> 11) / double(1ull << 52) - 1.0;
}

} // namespace

uint16_t Level(const QList<TSimStation>& stations, int kHz, double noiseFloorDbuv, uint32_t seed)
{
    double level = noiseFloorDbuv + NoiseDb * Noise(seed, kHz, 1);
    for (const TSimStation& s : stations) {
        const double half = std::max(1, s.WidthKHz) / 2.0;
        // Distance in half-widths: a 200 kHz wide station at 98500 seen at 98600 gives d = 1,
        // which puts it 12 dB down.
        const double d = double(kHz - s.FrequencyKHz) / half;
        level = std::max(level, s.LevelDbuv - WidthDropDb * d * d + 0.05 * Noise(seed, kHz, 2));
    }
    return uint16_t(std::clamp(level, 0.0, 120.0) * 100.0 + 0.5);
}

} // namespace TSimBand
