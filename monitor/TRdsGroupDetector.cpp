/*
 * Keeps one lit bitmask per group version (A and B) and the last time each of the 16 groups was
 * reported. Update lights reported bits, and darkens the others only after the hold time has
 * passed.
 */
#include "monitor/TRdsGroupDetector.h"

bool TRdsGroupDetector::Update(uint16_t groupsA, uint16_t groupsB, qint64 nowMs)
{
    const uint16_t reported[2] = {groupsA, groupsB};
    bool changed = false;
    for (int v = 0; v < 2; ++v) {
        uint16_t lit = lit_[size_t(v)];
        for (int n = 0; n < GroupCount; ++n) {
            const uint16_t bit = uint16_t(1u << n);
            if (reported[v] & bit) {
                lit |= bit;
                lastSeen_[size_t(v)][size_t(n)] = nowMs;
            } else if (nowMs - lastSeen_[size_t(v)][size_t(n)] > holdMs_) {
                lit &= uint16_t(~bit);
            }
        }
        changed = changed || lit != lit_[size_t(v)];
        lit_[size_t(v)] = lit;
    }
    return changed;
}

void TRdsGroupDetector::Reset()
{
    lit_ = {};
}

bool TRdsGroupDetector::Lit(int group, bool versionB) const
{
    if (group < 0 || group >= GroupCount)
        return false;
    return (lit_[versionB ? 1 : 0] >> group) & 1;
}
