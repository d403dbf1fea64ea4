/*
 * Describes the byte layout of each settings section as tables of TSettingsField and converts
 * between those bytes and JSON values. Of chooses a table by section name and Find a field within
 * it. Get decodes a field from a store's working copy. Check validates a value without writing,
 * and Set calls Check and then stores what Encode produced. Encode edits a copy of the record, so
 * a refused value leaves the working copy untouched. Firmware differences follow store.HasSnmp,
 * and the delay coding follows the delays_in_seconds_form bit.
 */
#include "config/SettingsFields.h"
#include "config/TRemoteSettings.h"
#include "link/CodePage.h"
#include "link/PacketBytes.h"
#include "link/Translate.h"
#include <QRegularExpression>
#include <cmath>

using namespace PacketBytes;

namespace {

using K = TFieldKind;
// Notify fields carry their kind in the Mask slot; NotifyBit turns it into the bit number for the
// store's firmware.
constexpr uint8_t kGsm = uint8_t(TNotifyKind::Gsm), kEmail = uint8_t(TNotifyKind::Email), kSnmp = uint8_t(TNotifyKind::Snmp);

// Several flags share one byte under different masks. For example, byte 0 holds four flags and
// byte 4 holds the scheduler and notification flags. The five ports are little-endian words at
// offsets 5..13.
const TSettingsField kGeneral[] = {
    {"forced_mono", K::Bit, 0, 1, 0x80},
    {"deemphasis_75us", K::Bit, 0, 1, 0x40},
    {"narrow_if", K::Bit, 0, 1, 0x20},
    {"rbds", K::Bit, 0, 1, 0x10},
    {"daylight_saving", K::Bit, 1, 1, 0x40},
    {"internet_clock", K::Bit, 1, 1, 0x20},
    {"delays_in_seconds_form", K::Bit, 1, 1, 0x02, 0, 255, 0, TTextWrite::Cleared, false, true},
    {"time_zone", K::TimeZone, 2, 1, 0, 0, 39},
    {"hold_time", K::Byte, 3, 1, 0, 1, 255},
    {"scheduler_active", K::Bit, 4, 1, 0x10},
    {"email_notification", K::Bit, 4, 1, 0x08},
    {"gsm_notification", K::Bit, 4, 1, 0x04},
    {"data_port", K::Word, 5, 2, 0, 1, 65535},
    {"status_port", K::Word, 7, 2, 0, 1, 65535},
    {"ftp_data_port", K::Word, 9, 2, 0, 1, 65535},
    {"ftp_command_port", K::Word, 11, 2, 0, 1, 65535},
    {"http_port", K::Word, 13, 2, 0, 1, 65535},
    {"site_name", K::Text, 15, 25},
    {"device_id", K::Text, 40, 9, 0, 0, 255, 0, TTextWrite::Cleared, false, true},
    {"ftp_user", K::Text, 49, 17},
    {"ftp_password", K::Text, 66, 17, 0, 0, 255, 0, TTextWrite::Cleared, true},
    {"access_password", K::Text, 83, 17, 0, 0, 255, 0, TTextWrite::Cleared, true},
};

// The text field is 121 bytes, so it takes up to 120 characters plus the terminator. Terminated
// mode writes only the text and one zero byte, leaving the rest as it was.
const TSettingsField kMailText[] = {
    {"text", K::Text, 0, 121, 0, 0, 255, 0, TTextWrite::Terminated},
};

// ssl and authentication share byte 19 under masks 0x01 and 0x02, right after the two-byte port at
// 17.
const TSettingsField kMailPassword[] = {
    {"password", K::Text, 0, 17, 0, 0, 255, 0, TTextWrite::Terminated, true},
    {"port", K::Word, 17, 2, 0, 1, 65535, 0, TTextWrite::Cleared, false, false, true},
    {"ssl", K::Bit, 19, 1, 0x01, 0, 255, 0, TTextWrite::Cleared, false, false, true},
    {"authentication", K::Bit, 19, 1, 0x02, 0, 255, 0, TTextWrite::Cleared, false, false, true},
};

// Each phone number has 21 bytes: up to 20 digit bytes written by Encode and a zero at the 21st.
const TSettingsField kGsmFields[] = {
    {"phone_1", K::Phone, 0, 21},
    {"phone_2", K::Phone, 21, 21},
    {"phone_3", K::Phone, 42, 21},
    {"password", K::Text, 63, 11, 0, 0, 255, 0, TTextWrite::Terminated, true},
    {"call_duration", K::Word, 74, 2, 0, 0, 65535},
};

// Bytes 0-1 hold the frequency in hundredths of MHz, bytes 2..11 the limits, 12-13 the delays, and
// 14-15 the enable flags. In byte 15, active takes 0x01 beside the max flags. In byte 14 the low
// bits carry notifications placed by NotifyBit. lr_min and lr_max store value plus 35, so an
// lr_min of -35 is byte 0.
const TSettingsField kChannel[] = {
    {"frequency_mhz", K::Frequency, 0, 2},
    {"active", K::Bit, 15, 1, 0x01},
    {"rf_min", K::Byte, 2, 1, 0, 9, 70},
    {"rf_max", K::Byte, 3, 1, 0, 10, 75},
    {"mpx_min", K::Byte, 4, 1, 0, 1, 110},
    {"mpx_max", K::Byte, 5, 1, 0, 10, 120},
    {"lr_min", K::Byte, 6, 1, 0, -35, 1, 35},
    {"lr_max", K::Byte, 7, 1, 0, -25, 2, 35},
    {"pilot_min", K::Byte, 8, 1, 0, 1, 14},
    {"pilot_max", K::Byte, 9, 1, 0, 2, 15},
    {"rds_min", K::Byte, 10, 1, 0, 1, 8},
    {"rds_max", K::Byte, 11, 1, 0, 2, 9},
    {"alarm_after", K::Delay, 12},
    {"recovery_time", K::Delay, 13},
    {"rf_min_on", K::Bit, 14, 1, 0x80},
    {"mpx_min_on", K::Bit, 14, 1, 0x40},
    {"lr_min_on", K::Bit, 14, 1, 0x20},
    {"pilot_min_on", K::Bit, 14, 1, 0x10},
    {"rds_min_on", K::Bit, 14, 1, 0x08},
    {"rf_max_on", K::Bit, 15, 1, 0x80},
    {"mpx_max_on", K::Bit, 15, 1, 0x40},
    {"lr_max_on", K::Bit, 15, 1, 0x20},
    {"pilot_max_on", K::Bit, 15, 1, 0x10},
    {"rds_max_on", K::Bit, 15, 1, 0x08},
    {"notify_gsm", K::Notify, 14, 1, kGsm},
    {"notify_email", K::Notify, 14, 1, kEmail},
    {"notify_snmp", K::Notify, 14, 1, kSnmp, 0, 255, 0, TTextWrite::Cleared, false, false, true},
};

const TSettingsField kSnmpFields[] = {
    {"enabled", K::Bit, 0, 1, 0x01},
    {"traps", K::Bit, 1, 1, 0x01},
    {"agent_port", K::Word, 2, 2, 0, 1, 65535},
    {"trap_port", K::Word, 4, 2, 0, 1, 65535},
    {"agent_id", K::Word, 6, 2, 0, 0, 65535},
    {"community", K::Text, 8, 9},
    {"manager_ip", K::IPv4, 17, 4},
};

const TSettingsField kIfm[] = {
    {"enabled", K::Bit, 0, 1, 0x01},
    {"threshold_dbuv", K::Byte, 1, 1, 0, 0, 255},
};

// Matches "4.0" to "4.49": a single digit, or two digits starting with 1 to 4. "4.05" and "4.50"
// are not channels.
bool IsChannel(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^4\\.(\\d|[1-4]\\d)$"));
    return re.match(s).hasMatch();
}

// Channel notification bit: firmware 4 and later (the store keeps "SNMP") has GSM, e-mail, SNMP
// in bits 0-2; older firmware GSM and e-mail in bits 1 and 2.
int NotifyBit(const TRemoteSettings& store, uint8_t kind)
{
    // On firmware with SNMP the kind number is the bit itself. Older firmware moves GSM to bit 1
    // and e-mail to bit 2 and has no SNMP bit. The -1 for SNMP there makes Get return Undefined
    // and Encode refuse.
    if (store.HasSnmp())
        return kind;
    return kind == kGsm ? 1 : kind == kEmail ? 2 : -1;
}

// True only when the field lies wholly inside the received bytes; a short record fails for the
// fields past its end.
bool Fits(const QByteArray& bytes, const TSettingsField& f) { return f.Offset + f.Width <= bytes.size(); }

QString Named(const QString& section, const TSettingsField& f, const QString& why)
{
    return QStringLiteral("%1.%2: %3").arg(section, QString::fromLatin1(f.Name), why);
}

// Accepts only JSON numbers that are whole and at most 1e9 in size, so the cast to int cannot
// overflow. 5.0 gives 5, while 5.5 and the string "5" are refused.
bool AsInt(const QJsonValue& v, int* out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    if (d != std::floor(d) || std::abs(d) > 1e9)
        return false;
    *out = int(d);
    return true;
}

// The bytes a valid value stands for, or the reason it is refused. Writes nothing.
QString Encode(const TRemoteSettings& store, const QString& section, const TSettingsField& f, const QJsonValue& v,
               const QByteArray& current, QByteArray* out)
{
    QByteArray b = current;
    switch (f.Kind) {
    case K::Bit: {
        if (!v.isBool())
            return Named(section, f, Tr("want true or false"));
        // Only the mask bits change; the other flags sharing the byte keep their values.
        b[f.Offset] = char(v.toBool() ? uint8_t(b[f.Offset]) | f.Mask : uint8_t(b[f.Offset]) & ~f.Mask);
        break;
    }
    case K::Notify: {
        const int bit = NotifyBit(store, f.Mask);
        if (bit < 0)
            return Named(section, f, Tr("not on this firmware"));
        if (!v.isBool())
            return Named(section, f, Tr("want true or false"));
        const uint8_t m = uint8_t(1u << bit);
        b[f.Offset] = char(v.toBool() ? uint8_t(b[f.Offset]) | m : uint8_t(b[f.Offset]) & ~m);
        break;
    }
    case K::Byte:
    case K::Word: {
        int n = 0;
        if (!AsInt(v, &n))
            return Named(section, f, Tr("want a whole number"));
        // The range is checked on the shown value before the bias is added. For example, rf_min 30
        // lies within 9..70 and is stored as byte 30.
        if (n < f.Min || n > f.Max)
            return Named(section, f, TrFormat("%d is outside %d..%d", n, f.Min, f.Max));
        if (f.Kind == K::Byte)
            b[f.Offset] = char(uint8_t(n + f.Bias));
        else
            PutU16LE(b, f.Offset, uint16_t(n));
        break;
    }
    case K::TimeZone: {
        // A text is trimmed and right-justified to five characters so "0.00" matches the list's "
        // 0.00" at index 15. Longer entries such as "+10.00" are not cut. A number is taken as the
        // index itself, and a text not in the list gives -1 and is refused.
        int index = -1;
        if (v.isString())
            index = int(SettingsFields::TimeZones().indexOf(v.toString().trimmed().rightJustified(5, QLatin1Char(' '))));
        else if (!AsInt(v, &index))
            return Named(section, f, Tr("want a time-zone text such as \"+1.00\" or an index 0..39"));
        if (index < 0 || index > 39)
            return Named(section, f, Tr("no such time zone"));
        b[f.Offset] = char(index);
        break;
    }
    case K::Text: {
        if (!v.isString())
            return Named(section, f, Tr("want a text"));
        // The length is counted in code-page bytes, leaving one byte of the width for the
        // terminator. For example, site_name's width of 25 admits 24 characters.
        const QByteArray text = ToCodePage(v.toString());
        if (text.size() > f.Width - 1)
            return Named(section, f, TrFormat("longer than %d characters", f.Width - 1));
        if (text.contains('\0'))
            return Named(section, f, Tr("holds a zero character"));
        // Cleared passes the whole field width to PutText; Terminated passes only the text plus
        // one byte, leaving later bytes of the field untouched.
        if (f.Write == TTextWrite::Cleared)
            PutText(b, f.Offset, f.Width, text);
        else
            PutText(b, f.Offset, int(text.size()) + 1, text);
        break;
    }
    case K::Phone: {
        if (!v.isString())
            return Named(section, f, Tr("want a text"));
        // The allowed characters are checked on the text as given, before PhoneBytes strips its
        // spaces.
        static const QRegularExpression allowed(QStringLiteral("^[0-9+*# ]*$"));
        if (!allowed.match(v.toString()).hasMatch())
            return Named(section, f, Tr("only digits, '+', '*', '#' and spaces"));
        const QByteArray digits = SettingsFields::PhoneBytes(v.toString());
        if (digits.size() > 20)
            return Named(section, f, Tr("longer than 20 digits"));
        // The 20 digit bytes are written with ':' as PutText's last argument, which PhoneText
        // turns back into spaces. Byte 20 is always set to zero.
        PutText(b, f.Offset, 20, digits, ':');
        b[f.Offset + 20] = '\0';
        break;
    }
    case K::IPv4: {
        static const QRegularExpression re(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
        // The match runs before the type test; a non-string reads as an empty text, which fails
        // the pattern anyway.
        const auto m = re.match(v.toString());
        if (!v.isString() || !m.hasMatch())
            return Named(section, f, Tr("want a dotted IPv4 address"));
        for (int i = 0; i < 4; ++i) {
            // The pattern admits up to three digits per octet, so values 256..999 are refused
            // here.
            const int octet = m.captured(i + 1).toInt();
            if (octet > 255)
                return Named(section, f, Tr("want a dotted IPv4 address"));
            b[f.Offset + i] = char(octet);
        }
        break;
    }
    case K::Frequency: {
        if (!v.isDouble())
            return Named(section, f, Tr("want MHz as a number"));
        // MHz is rounded to hundredths, so 98.5 becomes 9850; only 8700..10800 is accepted.
        const long units = std::lround(v.toDouble() * 100.0);
        if (units < 8700 || units > 10800)
            return Named(section, f, TrFormat("%s MHz is outside 87.00..108.00", QByteArray::number(v.toDouble()).constData()));
        // The same frequency typed again leaves the record as it is.
        if (U16LE(b, f.Offset) != uint16_t(units))
            PutU16LE(b, f.Offset, uint16_t(units));
        break;
    }
    case K::Delay: {
        uint8_t code = 0;
        QString why;
        // The code depends on the store's seconds-form bit, so the same text can give different
        // bytes on different receivers.
        if (!v.isString() || !SettingsFields::DelayCode(v.toString(), SettingsFields::DelaysInSecondsForm(store), &code, &why))
            return Named(section, f, v.isString() ? why : Tr("want \"N sec\" or \"N min\""));
        b[f.Offset] = char(code);
        break;
    }
    }
    *out = b;
    return {};
}

const TSettingsSection* Section(const TRemoteSettings& store, const QString& name) { return store.Find(name); }

} // namespace

namespace SettingsFields {

// "SNMP" and "IFM" are matched in any case, every other name exactly. An unknown name gives an
// empty table, so Find returns null for it.
std::span<const TSettingsField> Of(const QString& s)
{
    if (s == QLatin1String("1"))
        return kGeneral;
    if (s == QLatin1String("2Pass1") || s == QLatin1String("2Pass2"))
        return kMailPassword;
    // Only the names MailName gives for these six indices use the text layout.
    for (int i : {0, 1, 2, 4, 5, 6})
        if (s == TRemoteSettings::MailName(i))
            return kMailText;
    if (s == QLatin1String("3"))
        return kGsmFields;
    if (IsChannel(s))
        return kChannel;
    if (s.compare(QLatin1String("SNMP"), Qt::CaseInsensitive) == 0)
        return kSnmpFields;
    if (s.compare(QLatin1String("IFM"), Qt::CaseInsensitive) == 0)
        return kIfm;
    return {};
}

const TSettingsField* Find(const QString& section, const QString& field)
{
    for (const TSettingsField& f : Of(section))
        if (field == QLatin1String(f.Name))
            return &f;
    return nullptr;
}

const QStringList& TimeZones()
{
    // Forty entries, indices 0..39, matching the 0..39 range that Encode accepts.
    static const QStringList zones = {
        "-12.00", "-11.00", "-10.00", "-9.30", "-9.00", "-8.00", "-7.00", "-6.00", "-5.00", "-4.30",
        "-4.00", "-3.30", "-3.00", "-2.00", "-1.00", " 0.00", "+1.00", "+2.00", "+3.00", "+3.30",
        "+4.00", "+4.30", "+5.00", "+5.30", "+5.45", "+6.00", "+6.30", "+7.00", "+8.00", "+8.45",
        "+9.00", "+9.30", "+10.00", "+10.30", "+11.00", "+11.30", "+12.00", "+12.45", "+13.00", "+14.00"};
    return zones;
}

QJsonValue Get(const TRemoteSettings& store, const QString& section, const QString& field)
{
    const TSettingsField* f = Find(section, field);
    const TSettingsSection* s = Section(store, section);
    // Undefined for an unknown field or section, a record too short for the field, or an SNMP-only
    // field on a store without SNMP.
    if (!f || !s || !Fits(s->Working, *f) || (f->NeedsSnmp && !store.HasSnmp()))
        return QJsonValue(QJsonValue::Undefined);
    const QByteArray& b = s->Working;
    switch (f->Kind) {
    case K::Bit: return (U8(b, f->Offset) & f->Mask) != 0;
    case K::Notify: {
        const int bit = NotifyBit(store, f->Mask);
        return bit < 0 ? QJsonValue(QJsonValue::Undefined) : QJsonValue((U8(b, f->Offset) >> bit & 1) != 0);
    }
    case K::Byte: return int(U8(b, f->Offset)) - f->Bias;
    case K::Word: return int(U16LE(b, f->Offset));
    case K::TimeZone: {
        const int i = U8(b, f->Offset);
        // A stored index past the list is returned as a plain number, so the value still shows.
        return i < TimeZones().size() ? QJsonValue(TimeZones()[i].trimmed()) : QJsonValue(i);
    }
    case K::Text: return FromCodePage(Text(b, f->Offset, f->Width));
    case K::Phone: return PhoneText(b.mid(f->Offset, f->Width));
    case K::IPv4:
        return QStringLiteral("%1.%2.%3.%4").arg(U8(b, f->Offset)).arg(U8(b, f->Offset + 1)).arg(U8(b, f->Offset + 2)).arg(U8(b, f->Offset + 3));
    // For example, the stored word 9850 reads as 98.5.
    case K::Frequency: return U16LE(b, f->Offset) / 100.0;
    case K::Delay: return DelayText(U8(b, f->Offset), DelaysInSecondsForm(store));
    }
    return QJsonValue(QJsonValue::Undefined);
}

// The checks run in a fixed order: field name, read-only, section present, firmware, record
// length, then Encode's value rules. The first failure is returned.
QString Check(const TRemoteSettings& store, const QString& section, const QString& field, const QJsonValue& value)
{
    const TSettingsField* f = Find(section, field);
    if (!f)
        return QStringLiteral("%1.%2: ").arg(section, field) + Tr("no such field");
    if (f->ReadOnly)
        return Named(section, *f, Tr("set by the receiver, not writable"));
    const TSettingsSection* s = Section(store, section);
    if (!s)
        return section + QStringLiteral(": ") + Tr("the receiver has no such section");
    if (f->NeedsSnmp && !store.HasSnmp())
        return Named(section, *f, Tr("not on this firmware"));
    if (!Fits(s->Working, *f))
        return Named(section, *f, Tr("the section the receiver sent is too short for it"));
    QByteArray ignored;
    return Encode(store, section, *f, value, s->Working, &ignored);
}

// Check throws away the bytes it encoded, so they are encoded again here and stored only when
// encoding succeeds.
QString Set(TRemoteSettings& store, const QString& section, const QString& field, const QJsonValue& value)
{
    const QString why = Check(store, section, field, value);
    if (!why.isEmpty())
        return why;
    TSettingsSection* s = store.Find(section);
    QByteArray bytes;
    const QString encodeWhy = Encode(store, section, *Find(section, field), value, s->Working, &bytes);
    if (encodeWhy.isEmpty())
        s->Working = bytes;
    return encodeWhy;
}

namespace {
// False when the store has no section "1".
bool GeneralBit(const TRemoteSettings& store, int offset, uint8_t mask)
{
    const TSettingsSection* s = store.Find(QStringLiteral("1"));
    return s && (U8(s->Working, offset) & mask) != 0;
}
} // namespace

bool RbdsMode(const TRemoteSettings& store) { return GeneralBit(store, 0, 0x10); }
bool DelaysInSecondsForm(const TRemoteSettings& store) { return GeneralBit(store, 1, 0x02); }
bool SchedulerActive(const TRemoteSettings& store) { return GeneralBit(store, 4, 0x10); }

// Gives 0 when section "1" is missing; a stored hold_time is 1..255 by its range.
int HoldTime(const TRemoteSettings& store)
{
    const TSettingsSection* s = store.Find(QStringLiteral("1"));
    return s ? U8(s->Working, 3) : 0;
}

// Empty when there is no IFM section, when it is shorter than two bytes, or when its enable byte
// is zero.
std::optional<int> IfMuteThreshold(const TRemoteSettings& store)
{
    const TSettingsSection* s = store.Find(QStringLiteral("IFM"));
    if (!s || s->Working.size() < 2 || U8(s->Working, 0) == 0)
        return std::nullopt;
    return U8(s->Working, 1);
}

// In seconds form, codes 0..59 are seconds and higher codes are minutes plus 59. So 30 reads "30
// sec", 60 reads "1 min" and 239 reads "180 min". Without seconds form the code is the number of
// minutes.
QString DelayText(uint8_t code, bool secondsForm)
{
    if (!secondsForm || code > 59)
        return QStringLiteral("%1 min").arg(secondsForm ? code - 59 : code);
    return QStringLiteral("%1 sec").arg(code);
}

// The channel table shows the same text with a trailing dot, such as "1 min.".
QString DelayTableText(uint8_t code, bool secondsForm) { return DelayText(code, secondsForm) + QLatin1Char('.'); }

// The units must be lower case "sec" or "min", with optional spaces and a trailing dot. In seconds
// form, "30 sec" gives 30 and "5 min" gives 64. In minutes form "5 min" gives 5, and any seconds
// value is refused.
bool DelayCode(const QString& text, bool secondsForm, uint8_t* code, QString* why)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,3})\\s*(sec|min)\\.?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) {
        *why = Tr("want \"N sec\" or \"N min\"");
        return false;
    }
    const int n = m.captured(1).toInt();
    const bool minutes = m.captured(2) == QLatin1String("min");
    if (!secondsForm) {
        if (!minutes) {
            *why = Tr("this receiver counts delays in minutes only");
            return false;
        }
        if (n > 255) {
            *why = TrFormat("%d min is over 255 min", n);
            return false;
        }
        *code = uint8_t(n);
        return true;
    }
    if (!minutes && n > 59) {
        *why = TrFormat("%d sec is over 59 sec", n);
        return false;
    }
    if (minutes && n > 180) {
        *why = TrFormat("%d min is over 180 min", n);
        return false;
    }
    // 0 min is 0 seconds.
    *code = uint8_t(minutes && n > 0 ? n + 59 : n);
    return true;
}

// Only spaces are removed; the other allowed characters stay and count toward the 20-digit limit.
QByteArray PhoneBytes(const QString& shown)
{
    QString digits = shown;
    digits.remove(QLatin1Char(' '));
    return ToCodePage(digits);
}

// Reads up to the terminator, turns the ':' fill back into spaces and trims, so a padded number
// reads as the digits typed.
QString PhoneText(const QByteArray& stored)
{
    return FromCodePage(Text(stored, 0, int(stored.size()))).replace(QLatin1Char(':'), QLatin1Char(' ')).trimmed();
}

} // namespace SettingsFields
