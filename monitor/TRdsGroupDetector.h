#pragma once
#include <QtGlobal>
#include <array>
#include <cstdint>

// Indicators of the RDS groups 0A-15A and 0B-15B a receiver reports seeing. A report lights a
// group at once; it goes dark only with a report lacking it at least HoldMs after it was
// last seen, so a group sent now and then does not flicker.
class TRdsGroupDetector {
public:
    static constexpr int GroupCount = 16;

    // nowMs: any steady millisecond clock. Returns true when an indicator changed.
    bool Update(uint16_t groupsA, uint16_t groupsB, qint64 nowMs);
    // All indicators off (measurements reset).
    void Reset();

    bool Lit(int group, bool versionB) const;
    uint16_t LitMask(bool versionB) const { return lit_[versionB ? 1 : 0]; }

    void SetHoldMs(int ms) { holdMs_ = ms; }
    int HoldMs() const { return holdMs_; }

private:
    int holdMs_ = 500;
    std::array<uint16_t, 2> lit_{};
    std::array<std::array<qint64, GroupCount>, 2> lastSeen_{};
};
