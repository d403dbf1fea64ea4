/*
 * Holds the entry rules shared by the settings dialog and by documents. RemoteFailures checks a
 * TRemoteEntry and lists every rule that fails, in the dialog's order. EntryOf builds such an
 * entry from a store's fields. CheckChanges compares the entries before and after a document's
 * changes, so that only rules on fields given new values refuse the document, and names the
 * failing field through kPlaces. A failure holds untranslated title and text pointers; MessageText
 * translates the text and fills in its printf numbers.
 */
#include "config/SettingsEntryRules.h"
#include "config/SettingsDocument.h"
#include "config/SettingsFields.h"
#include "config/TRemoteSettings.h"
#include "link/Translate.h"
#include <QJsonValue>

namespace {

using F = TEntryRuleField;

const char* const kErroneousInput = N_("Erroneous Input");
const char* const kErroneousPort = N_("Erroneous Port");
const char* const kPasswordMismatch = N_("Password Mismatch");
const char* const kRange = N_("Please specify a value between %d and %d");

// Range is set whenever numbers are passed, because both number-bearing messages used with it
// describe ranges. CheckPasswords clears Range for its minimum length. Callers pass at most three
// numbers, the size of Args.
TEntryRuleCheck Fail(F field, const char* title, const char* text, std::initializer_list<int> args = {})
{
    TEntryRuleCheck c;
    c.Range = args.size() > 0;
    c.Field = field;
    c.Title = title;
    c.Text = text;
    for (int a : args)
        c.Args[size_t(c.ArgCount++)] = a;
    return c;
}

// True when every character is ASCII and appears in allowed; an empty text passes. The site-name
// set holds upper-case letters only, so "Ridge" fails while "RIDGE 2" passes.
bool OnlyOf(const QString& text, QLatin1String allowed)
{
    for (QChar ch : text)
        if (ch.unicode() > 0x7F || !QString(allowed).contains(ch))
            return false;
    return true;
}

// The section and field a rule's field is written to, for documents.
struct TPlace {
    F Field;
    const char* Section;
    const char* Name;
};
// CheckChanges dereferences the place of every field RemoteFailures can report. Each of those
// fields has an entry here; MPXMin, PilotMin, CurrentPassword and ConfirmPassword have none.
const TPlace kPlaces[] = {
    {F::SiteName, "1", "site_name"},         {F::Gsm1, "3", "phone_1"},
    {F::Gsm2, "3", "phone_2"},               {F::Gsm3, "3", "phone_3"},
    {F::ApplicationPort, "1", "data_port"},  {F::HttpPort, "1", "http_port"},
    {F::StatusPort, "1", "status_port"},     {F::FtpDataPort, "1", "ftp_data_port"},
    {F::FtpCommandPort, "1", "ftp_command_port"}, {F::CallDuration, "3", "call_duration"},
    {F::MuteThreshold, "IFM", "threshold_dbuv"}, {F::Community, "SNMP", "community"},
    {F::NewPassword, "1", "access_password"},
};

const TPlace* PlaceOf(F field)
{
    for (const TPlace& p : kPlaces)
        if (p.Field == field)
            return &p;
    return nullptr;
}

// The identical-ports rule spans five fields, so SameValue cannot decide it. CheckChanges uses
// this instead, and a duplicate among unchanged ports is kept.
bool PortsDiffer(const TRemoteEntry& a, const TRemoteEntry& b)
{
    return a.ApplicationPort != b.ApplicationPort || a.HttpPort != b.HttpPort || a.StatusPort != b.StatusPort
        || a.FtpDataPort != b.FtpDataPort || a.FtpCommandPort != b.FtpCommandPort;
}

const char* const kIdentical = N_("Identical Ports are not allowed");

} // namespace

QString TEntryRuleCheck::TitleText() const { return Tr(Title); }

// Picks the TrFormat overload by ArgCount. With no numbers the text is only translated.
QString TEntryRuleCheck::MessageText() const
{
    switch (ArgCount) {
    case 1: return TrFormat(Text, Args[0]);
    case 2: return TrFormat(Text, Args[0], Args[1]);
    case 3: return TrFormat(Text, Args[0], Args[1], Args[2]);
    default: return Tr(Text);
    }
}

namespace SettingsEntryRules {

// Equal minimum and maximum pass; only a strict minimum above maximum fails, and MPX is checked
// before PILOT.
TEntryRuleCheck CheckThresholds(double mpxMin, double mpxMax, double pilotMin, double pilotMax)
{
    if (mpxMin > mpxMax)
        return Fail(F::MPXMin, N_("Error"), N_("Maximum must be greater than Minimum"));
    if (pilotMin > pilotMax)
        return Fail(F::PilotMin, N_("Error"), N_("Maximum must be greater than Minimum"));
    return {};
}

std::vector<TEntryRuleCheck> RemoteFailures(const TRemoteEntry& e)
{
    std::vector<TEntryRuleCheck> out;
    // Trimming applies only to the emptiness test. The character test sees the untrimmed text,
    // where spaces are allowed anyway.
    const QString site = e.SiteName.trimmed();
    if (site.isEmpty())
        out.push_back(Fail(F::SiteName, kErroneousInput, N_("Please specify Site Name")));
    else if (!OnlyOf(e.SiteName, QLatin1String(" ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")))
        out.push_back(Fail(F::SiteName, kErroneousInput, N_("Please enter only alphanumeric characters")));

    const F gsm[3] = {F::Gsm1, F::Gsm2, F::Gsm3};
    for (int i = 0; i < 3; ++i)
        if (!OnlyOf(e.Gsm[size_t(i)], QLatin1String(" 0123456789+")))
            out.push_back(Fail(gsm[i], kErroneousInput, N_("Please enter only digits")));

    // The three ports without a well-known alternative; the dialog's number fields keep them in
    // range, documents may not.
    const std::pair<F, int> plain[] = {{F::ApplicationPort, e.ApplicationPort}, {F::StatusPort, e.StatusPort}, {F::FtpDataPort, e.FtpDataPort}};
    // For example, an application port of 80 fails with "between 1024 and 5000", while 2000
    // passes.
    for (const auto& [field, port] : plain)
        if (port < MinPort || port > MaxPort)
            out.push_back(Fail(field, kErroneousPort, kRange, {MinPort, MaxPort}));
    const char* const wellKnown = N_("Port must be equal to %d or between %d and %d");
    // The port may be exactly its well-known value or lie within MinPort..MaxPort. With FTP: 21
    // passes, 22 fails, 2121 passes.
    if (e.FtpCommandPort != FtpCommandPort && (e.FtpCommandPort < MinPort || e.FtpCommandPort > MaxPort))
        out.push_back(Fail(F::FtpCommandPort, kErroneousPort, wellKnown, {FtpCommandPort, MinPort, MaxPort}));
    if (e.HttpPort != HttpPort && (e.HttpPort < MinPort || e.HttpPort > MaxPort))
        out.push_back(Fail(F::HttpPort, kErroneousPort, wellKnown, {HttpPort, MinPort, MaxPort}));

    const std::pair<F, int> ports[] = {{F::ApplicationPort, e.ApplicationPort}, {F::HttpPort, e.HttpPort}, {F::StatusPort, e.StatusPort},
                                       {F::FtpDataPort, e.FtpDataPort}, {F::FtpCommandPort, e.FtpCommandPort}};
    // Only the first port that has a twin is reported, then the loop stops. With ports 2000, 80,
    // 2000, 3000, 21 in this order, index 0 matches index 2 and ApplicationPort is named.
    for (size_t i = 0; i < std::size(ports); ++i) {
        bool same = false;
        for (size_t j = 0; j < std::size(ports); ++j)
            same = same || (i != j && ports[i].second == ports[j].second);
        if (same) {
            out.push_back(Fail(ports[i].first, kErroneousPort, kIdentical));
            break;
        }
    }

    if (e.CallDuration < MinCallDuration || e.CallDuration > MaxCallDuration)
        out.push_back(Fail(F::CallDuration, kErroneousInput, kRange, {MinCallDuration, MaxCallDuration}));
    // The mute threshold is checked only when the store holds an IFM section.
    if (e.HasMute && (e.MuteThreshold < MinMuteThreshold || e.MuteThreshold > MaxMuteThreshold))
        out.push_back(Fail(F::MuteThreshold, kErroneousInput, kRange, {MinMuteThreshold, MaxMuteThreshold}));

    // Checked only on receivers with SNMP. Allowed codes 33..125 exclude space, '~', every
    // non-ASCII character and the backslash.
    if (e.CommunityEnabled) {
        if (e.Community.isEmpty()) {
            out.push_back(Fail(F::Community, kErroneousInput, N_("Please specify Community")));
        } else {
            bool plainText = true;
            for (QChar ch : e.Community)
                plainText = plainText && ch.unicode() >= 33 && ch.unicode() <= 125 && ch != QLatin1Char('\\');
            if (!plainText)
                out.push_back(Fail(F::Community, kErroneousInput, N_("Spaces and \"\\\" are not allowed")));
        }
    }
    return out;
}

TEntryRuleCheck CheckPasswords(bool deviceVisited, const QString& current, const QString& recordPassword, const QString& newPassword,
                               const QString& confirm)
{
    // Both passwords are trimmed before comparing, so surrounding spaces typed on either side
    // don't count.
    if (deviceVisited && current.trimmed() != recordPassword.trimmed())
        return Fail(F::CurrentPassword, kPasswordMismatch, N_("Please Specify correct Password"));
    // Both fields empty means no new password is being set, which always passes.
    if (newPassword.isEmpty() && confirm.isEmpty())
        return {};
    // The length counts UTF-16 units, so "abc" fails and "abcd" passes.
    if (newPassword.size() < MinPasswordLength) {
        TEntryRuleCheck c = Fail(F::NewPassword, N_("Password Too Short"), N_("Password must be at least %d symbols"), {MinPasswordLength});
        // The number in this message is a minimum length, not a range the dialog keeps, so Range
        // is cleared.
        c.Range = false;
        return c;
    }
    if (newPassword != confirm)
        return Fail(F::ConfirmPassword, kPasswordMismatch, N_("Please type identical Passwords"));
    return {};
}

// Community also compares the SNMP flag. Fields without a case return false, so they always count
// as changed.
bool SameValue(TEntryRuleField f, const TRemoteEntry& a, const TRemoteEntry& b)
{
    switch (f) {
    case F::SiteName: return a.SiteName == b.SiteName;
    case F::Gsm1: return a.Gsm[0] == b.Gsm[0];
    case F::Gsm2: return a.Gsm[1] == b.Gsm[1];
    case F::Gsm3: return a.Gsm[2] == b.Gsm[2];
    case F::ApplicationPort: return a.ApplicationPort == b.ApplicationPort;
    case F::HttpPort: return a.HttpPort == b.HttpPort;
    case F::StatusPort: return a.StatusPort == b.StatusPort;
    case F::FtpDataPort: return a.FtpDataPort == b.FtpDataPort;
    case F::FtpCommandPort: return a.FtpCommandPort == b.FtpCommandPort;
    case F::CallDuration: return a.CallDuration == b.CallDuration;
    case F::MuteThreshold: return a.MuteThreshold == b.MuteThreshold;
    case F::Community: return a.Community == b.Community && a.CommunityEnabled == b.CommunityEnabled;
    default: return false;
    }
}

// Fields absent from the store read as Undefined, so texts become empty, ports 0, and call
// duration and mute threshold fall back to their minimums. A port read as 0 fails its range rule,
// but since the before and after entries match it refuses a document only when a change touches
// it.
TRemoteEntry EntryOf(const TRemoteSettings& store)
{
    const auto text = [&](const char* s, const char* f) { return SettingsFields::Get(store, QString::fromLatin1(s), QString::fromLatin1(f)).toString(); };
    const auto number = [&](const char* s, const char* f, int absent) {
        return SettingsFields::Get(store, QString::fromLatin1(s), QString::fromLatin1(f)).toInt(absent);
    };
    TRemoteEntry e;
    e.SiteName = text("1", "site_name");
    for (int i = 0; i < 3; ++i)
        e.Gsm[size_t(i)] = SettingsFields::Get(store, QStringLiteral("3"), QStringLiteral("phone_%1").arg(i + 1)).toString();
    e.ApplicationPort = number("1", "data_port", 0);
    e.StatusPort = number("1", "status_port", 0);
    e.FtpDataPort = number("1", "ftp_data_port", 0);
    e.FtpCommandPort = number("1", "ftp_command_port", 0);
    e.HttpPort = number("1", "http_port", 0);
    e.CallDuration = number("3", "call_duration", MinCallDuration);
    e.HasMute = store.Exists(QStringLiteral("IFM"));
    // Read even when IFM is absent; the fallback then keeps the value inside its range.
    e.MuteThreshold = number("IFM", "threshold_dbuv", MinMuteThreshold);
    e.CommunityEnabled = store.HasSnmp();
    e.Community = text("SNMP", "community");
    return e;
}

QString CheckChanges(const TRemoteEntry& before, const TRemoteSettings& after, const QList<TSettingsChange>& changes)
{
    const TRemoteEntry now = EntryOf(after);
    const bool portsChanged = PortsDiffer(before, now);
    for (const TEntryRuleCheck& c : RemoteFailures(now)) {
        // A failure on a field whose value did not change is skipped, so a receiver that already
        // holds an odd value keeps it. The identical-ports failure is decided instead by whether
        // any port changed.
        if (c.Text == kIdentical ? !portsChanged : SameValue(c.Field, before, now))
            continue;
        const TPlace* p = PlaceOf(c.Field);
        return QStringLiteral("%1.%2: ").arg(QLatin1String(p->Section), QLatin1String(p->Name)) + c.MessageText();
    }
    // Passwords are not part of TRemoteEntry, so they are checked straight from the change list.
    // The placeholder means "unchanged" and is skipped.
    for (const TSettingsChange& change : changes) {
        if (change.Section != QLatin1String("1") || change.Field != QLatin1String("access_password"))
            continue;
        const QString pw = change.Value.toString();
        if (pw == QLatin1String(SettingsDocument::kHidden))
            continue;
        // No current password is required, and the value is its own confirmation. An empty value
        // passes as "no change", and "abc" fails the four-character minimum.
        const TEntryRuleCheck c = CheckPasswords(false, {}, {}, pw, pw);
        if (!c.Ok())
            return QStringLiteral("1.access_password: ") + c.MessageText();
    }
    return {};
}

} // namespace SettingsEntryRules
