#pragma once
// The band as the simulated receiver's scan sees it: every carrier a parabola in dB around its
// frequency over a noise floor. The noise depends only on the receiver's seed and the
// frequency, so the same scan of the same band gives the same picture every time.
#include "sim/TSimConfig.h"
#include <QList>
#include <cstdint>

namespace TSimBand {

// Half the noise's peak-to-peak size, dB.
constexpr double NoiseDb = 1.5;
// A carrier stands this far below its top at half its width from the centre.
constexpr double WidthDropDb = 12.0;

// Level at kHz in hundredths of a dBuV (0-12000).
uint16_t Level(const QList<TSimStation>& stations, int kHz, double noiseFloorDbuv, uint32_t seed);

} // namespace TSimBand
