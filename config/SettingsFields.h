#pragma once
// Named access to every field of every settings section, as the layouts of the receiver define
// them. Writers work on a section's Working copy, change single bits with masks and leave every
// bit and byte they do not own untouched. Values travel as JSON values in the units an operator
// reads (MHz, dB, "30 sec"), so the settings dialog, the scheduler page and qm7100-config share
// one set of names, ranges and text rules.
//
// A section shorter than its layout keeps its bytes; fields past its end read as absent
// (undefined) and refuse writes.
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>

class TRemoteSettings;

enum class TFieldKind : uint8_t {
    Bit,      // bool: one bit (Mask) of the byte at Offset
    Byte,     // integer Min..Max stored as value + Bias in one byte
    Word,     // integer Min..Max, 16-bit little-endian
    Text,     // zero-terminated text in Width bytes
    Phone,    // GSM number: digits filled with ':' to 20 characters; spaces shown for ':'
    IPv4,     // dotted text, first octet first
    TimeZone, // text of the 40-entry list ("+1.00")
    Frequency,// MHz (number); stored in 10 kHz units, 16-bit little-endian
    Delay,    // "N sec" / "N min", coded by the receiver's delay form (section "1" byte 1 bit 1)
    Notify,   // bool: a notification kind of a channel; its bit depends on the firmware
};

// How a text is written: Cleared zeroes the whole field first; Terminated writes the text and
// its zero over the start and keeps the bytes after it.
enum class TTextWrite : uint8_t { Cleared, Terminated };

enum class TNotifyKind : uint8_t { Gsm, Email, Snmp };

struct TSettingsField {
    const char* Name;
    TFieldKind Kind;
    int Offset;
    int Width = 1;         // bytes (texts: field width including the zero)
    uint8_t Mask = 0;      // Bit: the bit; Notify: TNotifyKind
    int Min = 0, Max = 255;
    int Bias = 0;          // Byte: stored = value + Bias
    TTextWrite Write = TTextWrite::Cleared;
    bool Secret = false;   // passwords: shown as "***" unless asked for
    bool ReadOnly = false; // set by the receiver, never written here
    bool NeedsSnmp = false;// exists only while the store holds an "SNMP" section (firmware 4+)
};

namespace SettingsFields {

// The fields of a section by its name ("1", "2To1", "2Pass2", "3", "4.17", "SNMP", "IFM");
// empty for unknown names.
std::span<const TSettingsField> Of(const QString& section);
const TSettingsField* Find(const QString& section, const QString& field);

// The time-zone list, index 0-39.
const QStringList& TimeZones();

// Reads a field of the section's Working copy; undefined when the section or the field's bytes
// are absent, or when the field does not exist on this firmware.
QJsonValue Get(const TRemoteSettings& store, const QString& section, const QString& field);

// Checks a value against the field without writing: the reason (naming the field), or empty.
QString Check(const TRemoteSettings& store, const QString& section, const QString& field, const QJsonValue& value);
// Writes a field into the Working copy after Check; returns the reason when refused.
QString Set(TRemoteSettings& store, const QString& section, const QString& field, const QJsonValue& value);

// Typed shortcuts for the fields windows read often (false / 0 while absent).
bool RbdsMode(const TRemoteSettings& store);            // "1" byte 0 bit 4
bool DelaysInSecondsForm(const TRemoteSettings& store); // "1" byte 1 bit 1
bool SchedulerActive(const TRemoteSettings& store);     // "1" byte 4 bit 4
int HoldTime(const TRemoteSettings& store);              // "1" byte 3
// The IF mute threshold in dBµV ("IFM" byte 1) while its enabled byte is non-zero; none
// without the section, with the mute off or with a section too short to hold it.
std::optional<int> IfMuteThreshold(const TRemoteSettings& store);

// Delay codes (channel bytes 12 and 13). Seconds-and-minutes form: 0-59 seconds, 60-239 are
// 1-180 minutes; minutes form: the value is minutes.
QString DelayText(uint8_t code, bool secondsForm);      // "30 sec", "2 min"
QString DelayTableText(uint8_t code, bool secondsForm); // "30 sec.", "2 min."
// "N sec" / "N min" to a code, or the reason it is not allowed.
bool DelayCode(const QString& text, bool secondsForm, uint8_t* code, QString* why);

// A number as stored: digits without spaces, ':' up to 20 characters.
QByteArray PhoneBytes(const QString& shown);
QString PhoneText(const QByteArray& stored);

} // namespace SettingsFields
