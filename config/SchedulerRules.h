#pragma once
// The rules of the receiver's 50-channel scheduler on the settings store: validation before a
// commit, "Deactivate All", and the texts of the channel table. GUI-free, so the scheduler page,
// the auto-save and qm7100-config apply the same rules.
#include "link/Translate.h"
#include <QString>
#include <QStringList>
#include <cstdint>

class TRemoteSettings;

enum class TSchedulerCheck : uint8_t {
    Ok,
    FirstActivated, // scheduler off and no channel active: channel 0 was switched on
    Ambiguous,      // scheduler on and no channel active: refused
};

namespace SchedulerRules {

constexpr const char* kAmbiguousHeading = N_("Ambiguous");
constexpr const char* kAmbiguousText = N_("Please Activate AT LEAST ONE Channel or disactivate Scheduler");

bool ChannelActive(const TRemoteSettings& store, int channel);
bool AnyChannelActive(const TRemoteSettings& store);

// Validates the working copies; may switch channel 0 on (FirstActivated).
TSchedulerCheck Validate(TRemoteSettings& store);
// Sets the active bit of channel 0 (the auto-save's way out of an ambiguous plan).
void ActivateFirst(TRemoteSettings& store);
// Clears the active bit of every channel and the scheduler's active bit.
void DeactivateAll(TRemoteSettings& store);

// The ten cells of a channel's table row: "No", frequency "%3.2f", four limit pairs "%d\t%d",
// L/R "%d\t%d" in dB, the two delays ("1 min." / "30 sec.") and an empty alarm-type cell (its
// icons are drawn). Empty cells while the record is absent or short.
QStringList RowTexts(const TRemoteSettings& store, int channel);

// Table headers and column widths of the channel table.
QStringList Headers();
const int* ColumnWidths(); // ten values

} // namespace SchedulerRules
