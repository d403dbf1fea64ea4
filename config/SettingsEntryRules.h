#pragma once
// The entry rules of a device's settings: what the settings dialog checks before OK closes it,
// and what qm7100-config checks before it sends a document. GUI-free. A failure names the field
// to point at, the title and the message (untranslated, a printf format when it has numbers).
//
// The dialog checks in a fixed order and stops at the first failure; a document is refused for
// a rule broken by a field it changes (a receiver that already holds an odd value keeps it).
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TRemoteSettings;
struct TSettingsChange;

enum class TEntryRuleField : uint8_t {
    None,
    MPXMin,
    PilotMin,
    SiteName,
    Gsm1,
    Gsm2,
    Gsm3,
    ApplicationPort,
    HttpPort,
    StatusPort,
    FtpDataPort,
    FtpCommandPort,
    CallDuration,
    MuteThreshold,
    Community,
    CurrentPassword,
    NewPassword,
    ConfirmPassword,
};

struct TEntryRuleCheck {
    TEntryRuleField Field = TEntryRuleField::None;
    const char* Title = nullptr; // untranslated
    const char* Text = nullptr;  // untranslated; a printf format when ArgCount > 0
    std::array<int, 3> Args {};
    int ArgCount = 0;
    // A range the dialog's number field keeps anyway; a receiver that reports a value outside
    // it (the simulator's free ports) keeps it until the operator changes the field.
    bool Range = false;

    bool Ok() const { return Field == TEntryRuleField::None; }
    QString TitleText() const;   // translated
    QString MessageText() const; // translated and filled
};

// What the "Device" page holds, as typed (texts untrimmed).
struct TRemoteEntry {
    QString SiteName;
    std::array<QString, 3> Gsm;
    int ApplicationPort = 0;
    int StatusPort = 0;
    int FtpDataPort = 0;
    int FtpCommandPort = 0;
    int HttpPort = 0;
    int CallDuration = 30;
    int MuteThreshold = 10;
    bool HasMute = false;     // the receiver keeps an IF mute section
    bool CommunityEnabled = false; // the receiver has SNMP (firmware 4 and later)
    QString Community;
};

namespace SettingsEntryRules {

constexpr int MinPort = 1024;
constexpr int MaxPort = 5000;
constexpr int FtpCommandPort = 21;
constexpr int HttpPort = 80;
constexpr int MinPasswordLength = 4;
constexpr int MaxSiteNameLength = 24;
constexpr int MinCallDuration = 30, MaxCallDuration = 300;
constexpr int MinMuteThreshold = 10, MaxMuteThreshold = 50;

// MPX and PILOT limits of the thresholds page.
TEntryRuleCheck CheckThresholds(double mpxMin, double mpxMax, double pilotMin, double pilotMax);
// Every rule of the receiver's fields that fails, in the order the dialog checks them.
std::vector<TEntryRuleCheck> RemoteFailures(const TRemoteEntry& entry);
inline TEntryRuleCheck CheckRemote(const TRemoteEntry& entry)
{
    const std::vector<TEntryRuleCheck> all = RemoteFailures(entry);
    return all.empty() ? TEntryRuleCheck {} : all.front();
}
// The access password: the current one must match the record's once the "Device" page has been
// visited; a new one needs four characters and its confirmation.
TEntryRuleCheck CheckPasswords(bool deviceVisited, const QString& current, const QString& recordPassword,
                               const QString& newPassword, const QString& confirm);

// Whether the rule's field holds the same value in both entries.
bool SameValue(TEntryRuleField field, const TRemoteEntry& a, const TRemoteEntry& b);

// The entry as a receiver's settings hold it.
TRemoteEntry EntryOf(const TRemoteSettings& store);

// For documents: the first rule broken by a field the changes gave a new value (`after` is the
// store with the changes applied, `before` its entry before them), as "section.field: message"
// in English; empty when none.
QString CheckChanges(const TRemoteEntry& before, const TRemoteSettings& after, const QList<TSettingsChange>& changes);

} // namespace SettingsEntryRules
