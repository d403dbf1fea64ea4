/*
 * Models a receiver's storage card, temperature and fan from its configuration and a seeded random
 * generator. Advance moves the model forward in whole one-second steps of the fleet clock, taking
 * free space at the configured log rate and ending a format once its time is up. StartFormat first
 * brings the model up to now. Fill copies the current state into a status packet.
 */
#include "sim/TSimHealth.h"
#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kMiB = 1024u * 1024;
constexpr int kStepMs = 1000;
constexpr double kDriftLimit = 3.0; // degrees either side of the mean

} // namespace

// Sizes are in bytes, capped at the uint32 range: 4096 MB would be 4294967296 bytes and reads as
// 4294967295. Free space never starts above the total.
TSimHealth::TSimHealth(const TSimConfig& config, uint32_t seed)
    : m_config(config), m_rng(seed), m_total(uint32_t(std::min<qint64>(qint64(config.StorageMB) * kMiB, 0xFFFFFFFFu))),
      m_free(std::min(m_total, uint32_t(std::min<qint64>(qint64(config.StorageFreeMB) * kMiB, 0xFFFFFFFFu)))),
      m_temperature(config.TemperatureC)
{
}

void TSimHealth::Advance(int64_t now)
{
    // The first call only sets the starting point, so no steps are taken for time before it.
    if (m_at < 0)
        m_at = now;
    const auto formatDone = [this](int64_t t) {
        if (m_formatUntil >= 0 && t >= m_formatUntil) {
            m_formatUntil = -1;
            m_free = m_total;
            m_written = 0;
        }
    };
    std::normal_distribution<double> step(0.0, 0.08);
    // A gap of 2500 ms takes two steps and leaves 500 ms for the next call.
    while (now - m_at >= kStepMs) {
        m_at += kStepMs;
        // A mean-reverting walk: the room warms and cools, never far from the mean.
        m_drift = std::clamp(m_drift * 0.98 + step(m_rng), -kDriftLimit, kDriftLimit);
        m_temperature = m_config.TemperatureC + m_drift;
        if (m_formatUntil < 0) {
            // Bytes that do not fit in the free space stay in m_written. Nothing is taken while a
            // format runs.
            m_written += m_config.LogBytesPerSecond;
            const uint32_t used = uint32_t(std::min<double>(m_written, m_free));
            m_free -= used;
            m_written -= used;
        }
        formatDone(m_at);
    }
    // A format that ends between whole steps is noticed at now itself.
    formatDone(now);
}

void TSimHealth::StartFormat(int64_t now)
{
    Advance(now);
    // A format time of zero or less empties the card at once.
    if (m_config.FormatSeconds <= 0) {
        m_free = m_total;
        m_written = 0;
        return;
    }
    m_formatUntil = now + int64_t(m_config.FormatSeconds) * 1000;
}

void TSimHealth::Fill(TDeviceStatusPacket& s) const
{
    s.SpaceTotal = Formatting() ? 0 : m_total;
    s.SpaceFree = Formatting() ? 0 : m_free;
    s.StorageState = Formatting() ? 1 : 0;
    s.StorageFull = !Formatting() && m_free == 0 ? 1 : 0;
    // Rounded to two decimals. The fan runs at 1800 rpm at 30 degrees plus 60 per degree, clamped
    // to 600..6000, so 35 degrees gives 2100.
    s.Temperature = float(std::round(m_temperature * 100) / 100);
    // Warmer air, faster fan; a failed fan stands still.
    const bool failed = m_config.Fan == TSimFan::Fail;
    s.FanSpeed = failed ? 0 : uint16_t(std::clamp(1800.0 + (m_temperature - 30.0) * 60.0, 600.0, 6000.0));
    s.FanFlags = 0;
    // FanFlags holds 4 whenever a fan is configured, plus 1 for a warning and 2 for a failure.
    if (m_config.Fan != TSimFan::None)
        s.FanFlags |= 4;
    if (m_config.Fan == TSimFan::Warning)
        s.FanFlags |= 1;
    if (failed)
        s.FanFlags |= 2;
}
