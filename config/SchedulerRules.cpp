/*
 * Reads and edits per-channel scheduler records held in the Working bytes of each channel's
 * settings section. A record is usable only at 16 bytes or longer, and bit 0 of byte 15 marks the
 * channel active. Validate makes sure some channel is active, or reports why it leaves things as
 * they are. RowTexts formats a record into ten table cells in the order of Headers and
 * ColumnWidths.
 */
#include "config/SchedulerRules.h"
#include "config/SettingsFields.h"
#include "config/TRemoteSettings.h"
#include "link/PacketBytes.h"

using namespace PacketBytes;

namespace {

constexpr int kActiveOffset = 15;
constexpr uint8_t kActiveBit = 0x01;
constexpr int kRecord = 16;

// Returns nullptr when the channel's section is missing or shorter than kRecord, so every caller
// skips such a channel rather than reading past its end.
QByteArray* Record(TRemoteSettings& store, int channel)
{
    TSettingsSection* s = store.Find(TRemoteSettings::ChannelName(channel));
    return s && s->Working.size() >= kRecord ? &s->Working : nullptr;
}

const QByteArray* Record(const TRemoteSettings& store, int channel)
{
    const TSettingsSection* s = store.Find(TRemoteSettings::ChannelName(channel));
    return s && s->Working.size() >= kRecord ? &s->Working : nullptr;
}

// Changes only the active bit; the other bits of byte 15 keep their values.
void SetActive(QByteArray& r, bool on)
{
    r[kActiveOffset] = char(on ? U8(r, kActiveOffset) | kActiveBit : U8(r, kActiveOffset) & ~kActiveBit);
}

} // namespace

namespace SchedulerRules {

bool ChannelActive(const TRemoteSettings& store, int channel)
{
    const QByteArray* r = Record(store, channel);
    return r && (U8(*r, kActiveOffset) & kActiveBit) != 0;
}

bool AnyChannelActive(const TRemoteSettings& store)
{
    for (int i = 0; i < TRemoteSettings::ChannelCount; ++i)
        if (ChannelActive(store, i))
            return true;
    return false;
}

// Checked in order: any active channel gives Ok. Otherwise, if the scheduler_active field is set,
// it reports Ambiguous without changing anything. Otherwise it activates channel 0 and reports
// FirstActivated.
TSchedulerCheck Validate(TRemoteSettings& store)
{
    if (AnyChannelActive(store))
        return TSchedulerCheck::Ok;
    if (SettingsFields::SchedulerActive(store))
        return TSchedulerCheck::Ambiguous;
    ActivateFirst(store);
    return TSchedulerCheck::FirstActivated;
}

void ActivateFirst(TRemoteSettings& store)
{
    // Does nothing when channel 0 has no usable record.
    if (QByteArray* r = Record(store, 0))
        SetActive(*r, true);
}

void DeactivateAll(TRemoteSettings& store)
{
    for (int i = 0; i < TRemoteSettings::ChannelCount; ++i)
        if (QByteArray* r = Record(store, i))
            SetActive(*r, false);
    // Besides clearing every channel's bit, this also sets the scheduler_active field off.
    SettingsFields::Set(store, QStringLiteral("1"), QStringLiteral("scheduler_active"), false);
}

QStringList RowTexts(const TRemoteSettings& store, int channel)
{
    // Ten cells, all empty except the channel number, which starts from 1; with no usable record
    // that is all that is returned.
    QStringList cells(10);
    cells[0] = QString::number(channel + 1);
    const QByteArray* r = Record(store, channel);
    if (!r)
        return cells;
    // Shows bytes off and off+1 as min and max separated by a tab, matching the "Min\tMax"
    // headers, each minus bias.
    const auto pair = [&](int off, int bias) {
        return QStringLiteral("%1\t%2").arg(int(U8(*r, off)) - bias).arg(int(U8(*r, off + 1)) - bias);
    };
    const bool secondsForm = SettingsFields::DelaysInSecondsForm(store);
    // Bytes 0-1 little-endian in hundredths, e.g. 10170 prints "101.70".
    cells[1] = QString::asprintf("%3.2f", U16LE(*r, 0) / 100.0);
    cells[2] = pair(4, 0);  // MPX
    cells[3] = pair(2, 0);  // RF
    cells[4] = pair(8, 0);  // PILOT
    cells[5] = pair(10, 0); // RDS
    // The L/R bytes are stored offset by 35, e.g. a stored 30 shows as -5.
    cells[6] = pair(6, 35); // L/R
    // Bytes 12 and 13 fill the alarm-after and recovery columns; cell 9 (Alarm Type) stays empty
    // here.
    cells[7] = SettingsFields::DelayTableText(U8(*r, 12), secondsForm);
    cells[8] = SettingsFields::DelayTableText(U8(*r, 13), secondsForm);
    return cells;
}

QStringList Headers()
{
    return {TrContext("channel number column", "No"), Tr("Frequency\n[MHz]"), Tr("MPX [kHz]\nMin\tMax"),
            Tr("RF [dBµV]\nMin\tMax"), Tr("PILOT [kHz]\nMin\tMax"), Tr("RDS [kHz]\nMin\tMax"),
            Tr("L/R [dB]\nMin\tMax"), Tr("Alarm\nAfter"), Tr("Recovery\nTime"),
            Tr("Alarm\nType")};
}

const int* ColumnWidths()
{
    // Ten pixel widths in the order of Headers; static storage keeps the returned pointer valid
    // after the call.
    static const int widths[10] = {25, 60, 90, 90, 90, 90, 90, 50, 55, 58};
    return widths;
}

} // namespace SchedulerRules
