/*
 * Turns fleet-file and command-line key/value text into TSimConfig fields through one table of
 * keys. Each entry pairs a name and a help line with a setter closure that parses, range-checks
 * and writes one field. Apply finds the setter by trimmed, lowercased key and reports unknown keys
 * or rejected values, and SimConfigKeys lists the same table for help output. A setter that
 * rejects its value leaves the config as it was. The firmware version text decides the SNMP and
 * IFM capabilities whenever their keys are left on auto.
 */
#include "sim/TSimConfig.h"
#include <QHostAddress>
#include <QStringList>
#include <functional>

namespace {

// n-th dot-separated number of a version text; a field counts only when a dot follows it.
int VersionNumber(const QByteArray& text, int n)
{
    const QList<QByteArray> parts = text.split('.');
    // For "4.07.1", n = 0 gives 4 and n = 1 gives 7, but n = 2 gives 0 because no dot follows the
    // last field; a missing or non-numeric field also gives 0.
    if (n + 1 >= parts.size())
        return 0;
    bool ok = false;
    const int v = parts[n].toInt(&ok);
    return ok ? v : 0;
}

// Accepts four spellings each way, trimmed and case-insensitive; any other text returns false and
// leaves *out unwritten.
bool ParseBool(const QString& v, bool* out)
{
    const QString s = v.trimmed().toLower();
    if (s == "1" || s == "yes" || s == "on" || s == "true")
        *out = true;
    else if (s == "0" || s == "no" || s == "off" || s == "false")
        *out = false;
    else
        return false;
    return true;
}

// Bounds are inclusive and the text is trimmed first; *out is written only when the number parses
// and lies in range.
bool ParseInt(const QString& v, int lo, int hi, int* out, int base = 10)
{
    bool ok = false;
    const int x = v.trimmed().toInt(&ok, base);
    if (!ok || x < lo || x > hi)
        return false;
    *out = x;
    return true;
}

bool ParseMHz(const QString& v, int* kHz)
{
    bool ok = false;
    const double mhz = v.trimmed().toDouble(&ok);
    // Only 64 to 110 MHz inclusive is accepted; anything else fails before *kHz is touched.
    if (!ok || mhz < 64.0 || mhz > 110.0)
        return false;
    *kHz = int(mhz * 1000.0 + 0.5);
    return true;
}

bool ParseIp(const QString& v, uint32_t* out)
{
    QHostAddress a;
    if (!a.setAddress(v.trimmed()) || a.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    *out = a.toIPv4Address();
    return true;
}

// 8-bit text; the fleet file is UTF-8, receivers speak Latin-1.
QByteArray Text8(const QString& v) { return v.toLatin1(); }

// One table entry: the key's lowercase name, its help line, and a setter that returns false when
// the value does not parse or is out of range.
struct Key {
    const char* name;
    const char* help;
    std::function<bool(TSimConfig&, const QString&)> set;
};

// The lo..hi range is checked before the cast to T, so each caller's range must fit the field's
// type, as 0..65535 does for the uint16_t ports.
template <class T>
std::function<bool(TSimConfig&, const QString&)> IntKey(T TSimConfig::*field, int lo, int hi)
{
    return [=](TSimConfig& c, const QString& v) {
        int x = 0;
        if (!ParseInt(v, lo, hi, &x))
            return false;
        c.*field = T(x);
        return true;
    };
}

std::function<bool(TSimConfig&, const QString&)> BoolKey(bool TSimConfig::*field)
{
    // ParseBool writes straight into the member, and only on success.
    return [=](TSimConfig& c, const QString& v) { return ParseBool(v, &(c.*field)); };
}

std::function<bool(TSimConfig&, const QString&)> TextKey(QByteArray TSimConfig::*field, int maxLen)
{
    // The limit counts bytes after conversion to Latin-1, where characters Latin-1 lacks are
    // replaced instead of failing; an empty value is accepted.
    return [=](TSimConfig& c, const QString& v) {
        const QByteArray t = Text8(v);
        if (t.size() > maxLen)
            return false;
        c.*field = t;
        return true;
    };
}

std::function<bool(TSimConfig&, const QString&)> IpKey(uint32_t TSimConfig::*field)
{
    return [=](TSimConfig& c, const QString& v) { return ParseIp(v, &(c.*field)); };
}

// Stores -1 for "auto", else 1 or 0 from a boolean; Snmp() and Ifm() read -1 as a request to
// decide from the firmware version.
std::function<bool(TSimConfig&, const QString&)> AutoKey(int TSimConfig::*field)
{
    return [=](TSimConfig& c, const QString& v) {
        if (v.trimmed().toLower() == "auto") {
            c.*field = -1;
            return true;
        }
        bool b = false;
        if (!ParseBool(v, &b))
            return false;
        c.*field = b ? 1 : 0;
        return true;
    };
}

// A value named by its index in names.
template <class T>
std::function<bool(TSimConfig&, const QString&)> NameKey(T TSimConfig::*field, const QStringList& names)
{
    // The field gets the name's position in names, so each list must follow its enum's order:
    // "stall" at index 5 of kFaults becomes TSimFault::Stall.
    return [=](TSimConfig& c, const QString& v) {
        const int i = names.indexOf(v.trimmed().toLower());
        if (i < 0)
            return false;
        c.*field = T(i);
        return true;
    };
}

// "primary:535,gsm2": clears the result bit of each path; mail paths may carry a result code.
bool ApplyTestFail(TSimConfig& c, const QString& v)
{
    // Position is the bit number. The two empty entries leave bits 5 and 6 unnamed, and the
    // isEmpty check below stops an empty name from matching them.
    static const QStringList paths = {"primary", "secondary", "gsm1", "gsm2", "gsm3", "", "", "snmp"};
    // Each call starts from 0x9F, where bits 0-4 and 7 are set (OK), so paths left unnamed pass
    // and an empty value restores all of them.
    uint8_t bits = 0x9F;
    uint16_t codes[2] = {0, 0};
    for (const QString& item : v.split(',', Qt::SkipEmptyParts)) {
        const QStringList f = item.trimmed().toLower().split(':');
        const int bit = f[0].isEmpty() ? -1 : int(paths.indexOf(f[0]));
        // Rejects unknown paths, items with more than one colon, and a code on any path other than
        // primary or secondary.
        if (bit < 0 || f.size() > 2 || (f.size() == 2 && bit > 1))
            return false;
        // For "primary:535,gsm2", clearing bit 0 and then bit 3 turns 0x9F into 0x96, with codes
        // {535, 0}.
        bits &= uint8_t(~(1u << bit));
        int code = 0;
        if (f.size() == 2 && !ParseInt(f[1], 1, 65535, &code))
            return false;
        if (bit <= 1)
            codes[bit] = uint16_t(code);
    }
    // Written only after every item passed, so a bad item leaves the config unchanged; this also
    // overrides any test_bits or test_codes set earlier.
    c.TestBits = bits;
    c.TestPrimaryCode = codes[0];
    c.TestSecondaryCode = codes[1];
    return true;
}

// Positions give the stored numbers: "monitor" becomes Mode 2 and "corrupt" becomes
// TSimFault::Corrupt.
const QStringList kModes = {"idle", "logger", "monitor", "gsm", "local", "snmp"};
const QStringList kFaults = {"none", "refuse", "silent", "close", "drop", "stall", "corrupt", "short"};
const QStringList kFtpFaults = {"none", "refuse_login", "drop_control", "drop_data", "stall", "bad_line", "wrong_length", "hostile"};

// Built once on first use; this order is the order in which help lists the keys.
const std::vector<Key>& Keys()
{
    static const std::vector<Key> keys = {
        {"serial", "serial number, up to 8 characters (default: the section name)", TextKey(&TSimConfig::Serial, 8)},
        {"password", "access password (Login compares the first 20 characters)", TextKey(&TSimConfig::Password, 20)},
        {"host", "IPv4 address to listen on (default 127.0.0.1)",
         [](TSimConfig& c, const QString& v) { uint32_t ip; if (!ParseIp(v, &ip)) return false; c.Host = v.trimmed(); return true; }},
        {"data_port", "data port, 0 for any free port", IntKey(&TSimConfig::DataPort, 0, 65535)},
        {"status_port", "status port, 0 for any free port", IntKey(&TSimConfig::StatusPort, 0, 65535)},
        {"ftp_port", "FTP port, 0 for any free port", IntKey(&TSimConfig::FtpPort, 0, 65535)},
        {"ftp_user", "FTP user name of settings section 1 (default logs)", TextKey(&TSimConfig::FtpUser, 16)},
        {"ftp_password", "FTP password of settings section 1 (default logs)", TextKey(&TSimConfig::FtpPassword, 16)},
        {"log_interval", "seconds between log lines of one channel (default 300)", IntKey(&TSimConfig::LogIntervalSeconds, 1, 86400)},
        {"log_days", "daily log files held, today included (default 7)", IntKey(&TSimConfig::LogDays, 0, 3660)},
        {"log_clock", "fixed local time the log files are seen at, e.g. 2013-01-05T12:00:00 (default: the receiver's clock)",
         [](TSimConfig& c, const QString& v) {
             // Text that is not an ISO 8601 date is rejected, so this key cannot set LogClock back
             // to invalid.
             const QDateTime t = QDateTime::fromString(v.trimmed(), Qt::ISODate);
             if (!t.isValid())
                 return false;
             c.LogClock = t;
             return true;
         }},
        {"firmware", "firmware version text, e.g. 4.07.1", TextKey(&TSimConfig::Firmware, 8)},
        {"firmware_build", "build text of the firmware", TextKey(&TSimConfig::FirmwareBuild, 8)},
        {"second_version", "second version text", TextKey(&TSimConfig::SecondVersion, 8)},
        {"second_build", "build text of the second version", TextKey(&TSimConfig::SecondBuild, 8)},
        {"site", "site name of settings section 1", TextKey(&TSimConfig::Site, 24)},
        {"mode", "status-port mode outside a session: idle, logger, monitor, gsm, local, snmp or 0-5",
         [](TSimConfig& c, const QString& v) {
             // A name maps to its position in kModes, which equals the number form, so "gsm" and
             // "3" both store 3.
             const int i = kModes.indexOf(v.trimmed().toLower());
             int x = i;
             if (i < 0 && !ParseInt(v, 0, 5, &x))
                 return false;
             c.Mode = uint8_t(x);
             return true;
         }},
        {"refusal", "LoginReply code for every login: 0 none, 4 GSM, 5 SNMP, 6 unknown, 7 bad sequence",
         [](TSimConfig& c, const QString& v) {
             int x = 0;
             // Only 0 and 4 to 7 pass; 1 to 3 are rejected.
             if (!ParseInt(v, 0, 7, &x) || (x > 0 && x < 4))
                 return false;
             c.Refusal = uint8_t(x);
             return true;
         }},
        {"answer_version", "answer RequestVersion with the version block: yes or no", BoolKey(&TSimConfig::AnswerVersion)},
        {"rds_standard", "rds or rbds (RBDS: deviations in percent, bit 4 of section 1)",
         [](TSimConfig& c, const QString& v) {
             const QString s = v.trimmed().toLower();
             if (s != "rds" && s != "rbds")
                 return false;
             c.Rbds = s == "rbds";
             return true;
         }},
        {"frequency", "tuned frequency at start, MHz", [](TSimConfig& c, const QString& v) { return ParseMHz(v, &c.FrequencyKHz); }},
        {"level", "RF level of the tuned station, dBuV",
         [](TSimConfig& c, const QString& v) { bool ok; const double d = v.toDouble(&ok); if (!ok || d < 0 || d > 120) return false; c.HomeLevelDbuv = d; return true; }},
        {"stations", "other stations in the band, MHz:dBuV[:width kHz] list, e.g. 88.1:55, 101.3:48:300",
         [](TSimConfig& c, const QString& v) {
             // Each item is MHz[:dBuV[:width]], and missing parts keep TSimStation's defaults;
             // "101.3:48:300" gives 101300 kHz, 48 dBuV and 300 kHz wide.
             QList<TSimStation> list;
             for (const QString& item : v.split(',', Qt::SkipEmptyParts)) {
                 const QStringList f = item.split(':');
                 TSimStation s;
                 bool ok = true;
                 if (!ParseMHz(f[0], &s.FrequencyKHz))
                     return false;
                 if (f.size() > 1)
                     s.LevelDbuv = f[1].trimmed().toDouble(&ok);
                 if (ok && f.size() > 2)
                     ok = ParseInt(f[2], 10, 2000, &s.WidthKHz);
                 // More than three fields, or a level outside 0-120 dBuV, fails the whole list.
                 if (!ok || f.size() > 3 || s.LevelDbuv < 0 || s.LevelDbuv > 120)
                     return false;
                 list.append(s);
             }
             // The list replaces Stations only once every item has parsed; an empty value empties
             // it.
             c.Stations = list;
             return true;
         }},
        {"rate", "measurements per second, 1-100 (default 10)", IntKey(&TSimConfig::Rate, 1, 100)},
        {"measurement_bytes", "60 or 64 (64 adds the RDS group words)",
         [](TSimConfig& c, const QString& v) { int x; if (!ParseInt(v, 60, 64, &x) || (x != 60 && x != 64)) return false; c.MeasurementBytes = x; return true; }},
        {"snmp", "firmware has the SNMP section: yes, no or auto (major 4 and later)", AutoKey(&TSimConfig::HasSnmp)},
        {"ifm", "firmware has the IFM section: yes, no or auto", AutoKey(&TSimConfig::HasIfm)},
        {"status_log", "send StatusLogLine packets: yes or no", BoolKey(&TSimConfig::StatusLog)},
        {"status_log_seconds", "seconds between status log lines", IntKey(&TSimConfig::StatusLogSeconds, 1, 86400)},
        {"pi", "RDS PI code, hexadecimal", [](TSimConfig& c, const QString& v) { int x; if (!ParseInt(v, 0, 0xFFFF, &x, 16)) return false; c.Pi = uint16_t(x); return true; }},
        {"pty", "RDS programme type 0-31", IntKey(&TSimConfig::Pty, 0, 31)},
        {"tp", "traffic programme flag", BoolKey(&TSimConfig::Tp)},
        {"ta", "traffic announcement flag", BoolKey(&TSimConfig::Ta)},
        {"music", "music (yes) or speech (no)", BoolKey(&TSimConfig::Music)},
        {"di", "decoder identification bits 0-15", IntKey(&TSimConfig::Di, 0, 15)},
        {"ps", "programme service name, 8 characters", TextKey(&TSimConfig::Ps, 8)},
        {"rt_a", "radiotext A, up to 64 characters", TextKey(&TSimConfig::RadioTextA, 64)},
        {"rt_b", "radiotext B, up to 64 characters (empty: not sent)", TextKey(&TSimConfig::RadioTextB, 64)},
        {"clock", "send RDS clock time: yes or no", BoolKey(&TSimConfig::ClockTime)},
        {"clock_offset", "local time offset of the clock time in half hours, -24..24", IntKey(&TSimConfig::ClockOffsetHalfHours, -24, 24)},
        {"af_method", "A or B", [](TSimConfig& c, const QString& v) {
             const QString s = v.trimmed().toUpper();
             if (s != "A" && s != "B")
                 return false;
             // A is stored as 1 and B as 2.
             c.AfMethod = s == "A" ? 1 : 2;
             return true;
         }},
        {"af", "alternative frequencies, MHz list; a trailing r marks a regional variant (method B)",
         [](TSimConfig& c, const QString& v) {
             QList<TSimAltFreq> list;
             for (QString item : v.split(',', Qt::SkipEmptyParts)) {
                 item = item.trimmed();
                 TSimAltFreq a;
                 // A trailing r or R is cut off before the number is read, so "98.5r" gives a
                 // regional 98500.
                 if (item.endsWith('r', Qt::CaseInsensitive)) {
                     a.Regional = true;
                     item.chop(1);
                 }
                 // The range here is 87.6-107.9 MHz, narrower than the 64-110 MHz that ParseMHz
                 // allows.
                 if (!ParseMHz(item, &a.FrequencyKHz) || a.FrequencyKHz < 87600 || a.FrequencyKHz > 107900)
                     return false;
                 list.append(a);
             }
             c.AltFreqs = list;
             return true;
         }},
        {"ip", "IP address of the network block", IpKey(&TSimConfig::Ip)},
        {"mask", "network mask", IpKey(&TSimConfig::Mask)},
        {"gateway", "gateway", IpKey(&TSimConfig::Gateway)},
        {"dns", "DNS server", IpKey(&TSimConfig::Dns)},
        {"wan", "WAN address", IpKey(&TSimConfig::Wan)},
        {"dhcp", "DHCP flag", BoolKey(&TSimConfig::Dhcp)},
        {"mac", "MAC address, 12 hex digits (separators allowed)",
         [](TSimConfig& c, const QString& v) {
             QString hex = v;
             // Colons and dashes are dropped before decoding, and the result must be exactly six
             // bytes, so "00:11:22:33:44:55" passes.
             hex.remove(':').remove('-');
             const QByteArray m = QByteArray::fromHex(hex.toLatin1());
             if (m.size() != 6)
                 return false;
             c.Mac = m;
             return true;
         }},
        {"test_bits", "TestResults bits, e.g. 0x9F (set = OK)",
         [](TSimConfig& c, const QString& v) { bool ok; const uint x = v.trimmed().toUInt(&ok, 0); if (!ok || x > 255) return false; c.TestBits = uint8_t(x); return true; }},
        {"test_codes", "primary,secondary mail result codes", [](TSimConfig& c, const QString& v) {
             // Needs exactly two comma-separated codes, each 0-65535; unlike test_fail, zero is
             // allowed here.
             const QStringList f = v.split(',');
             int a = 0, b = 0;
             if (f.size() != 2 || !ParseInt(f[0], 0, 65535, &a) || !ParseInt(f[1], 0, 65535, &b))
                 return false;
             c.TestPrimaryCode = uint16_t(a);
             c.TestSecondaryCode = uint16_t(b);
             return true;
         }},
        {"test_fail", "notification paths that fail, comma separated: primary[:CODE], secondary[:CODE], gsm1, gsm2, gsm3, snmp",
         [](TSimConfig& c, const QString& v) { return ApplyTestFail(c, v); }},
        {"storage_mb", "size of the storage card, MB (default 1024)", IntKey(&TSimConfig::StorageMB, 1, 4095)},
        {"storage_free_mb", "free space on the card at start, MB (default 900)", IntKey(&TSimConfig::StorageFreeMB, 0, 4095)},
        {"log_rate", "bytes per second logging takes from the card (default 4096)", IntKey(&TSimConfig::LogBytesPerSecond, 0, 100000000)},
        {"temperature", "mean temperature, degrees C, that the reading drifts around (default 35.5)",
         [](TSimConfig& c, const QString& v) { bool ok; const double t = v.trimmed().toDouble(&ok); if (!ok || t < -40 || t > 125) return false; c.TemperatureC = t; return true; }},
        {"fan", "fan state: none, ok, warning or fail (default ok)",
         [](TSimConfig& c, const QString& v) {
             // Position in this list is the TSimFan value, so the order must stay None, Ok,
             // Warning, Fail.
             const int i = QStringList{"none", "ok", "warning", "fail"}.indexOf(v.trimmed().toLower());
             if (i < 0)
                 return false;
             c.Fan = TSimFan(i);
             return true;
         }},
        {"format_seconds", "seconds a FormatStorage keeps the card unmounted (default 0)", IntKey(&TSimConfig::FormatSeconds, 0, 3600)},
        {"format_drop", "drop the link in the middle of a format: yes or no", BoolKey(&TSimConfig::FormatDrop)},
        {"status_interval_ms", "period of DeviceStatus packets (default 1000)", IntKey(&TSimConfig::StatusIntervalMs, 100, 3600000)},
        {"reset_seconds", "seconds a ResetDevice keeps the receiver away (default 5)", IntKey(&TSimConfig::ResetSeconds, 0, 3600)},
        {"scan_levels", "levels per ScanData packet, 1-125 (default 100)", IntKey(&TSimConfig::ScanLevelsPerPacket, 1, 125)},
        {"scan_interval_ms", "pause between ScanData packets (default 50)", IntKey(&TSimConfig::ScanIntervalMs, 0, 10000)},
        {"noise_floor", "band scan noise floor, dBuV (default 10)",
         [](TSimConfig& c, const QString& v) { bool ok; const double d = v.toDouble(&ok); if (!ok || d < 0 || d > 100) return false; c.NoiseFloorDbuv = d; return true; }},
        {"fault", "none, refuse, silent, close, drop, stall, corrupt or short", NameKey(&TSimConfig::Fault, kFaults)},
        {"ftp_fault", "FTP server fault: none, refuse_login, drop_control, drop_data, stall (fault_seconds), bad_line, wrong_length or hostile",
         NameKey(&TSimConfig::FtpFault, kFtpFaults)},
        {"fault_ports", "where the fault applies: data, status or both (default data)",
         [](TSimConfig& c, const QString& v) {
             const QString s = v.trimmed().toLower();
             if (s != "data" && s != "status" && s != "both")
                 return false;
             // "data" sets only FaultOnData, "status" sets only FaultOnStatus, and "both" sets the
             // two.
             c.FaultOnData = s != "status";
             c.FaultOnStatus = s != "data";
             return true;
         }},
        {"fault_after", "packets sent on the link before drop, stall, corrupt or short start", IntKey(&TSimConfig::FaultAfter, 0, 1000000000)},
        {"fault_seconds", "length of a stall, seconds", IntKey(&TSimConfig::FaultSeconds, 0, 3600)},
        {"settings_delay_ms", "delay before answering a settings request, ms", IntKey(&TSimConfig::SettingsDelayMs, 0, 600000)},
        {"lose_section", "settings section whose packet the first lose_times deliveries leave out",
         [](TSimConfig& c, const QString& v) {
             // Any text is taken as it is; nothing checks it against a known section name.
             c.LoseSection = v.trimmed();
             return true;
         }},
        {"lose_times", "how many settings deliveries lose that section", IntKey(&TSimConfig::LoseTimes, 0, 1000)},
    };
    return keys;
}

} // namespace

// Major and minor come from the first two dot-separated fields: "4.07.1" gives 4 and 7.
int TSimConfig::FirmwareMajor() const { return VersionNumber(Firmware, 0); }
int TSimConfig::FirmwareMinor() const { return VersionNumber(Firmware, 1); }

// With HasSnmp on auto, firmware major 4 or above has SNMP, and "3.10.0" does not.
bool TSimConfig::Snmp() const { return HasSnmp >= 0 ? HasSnmp == 1 : FirmwareMajor() >= 4; }

bool TSimConfig::Ifm() const
{
    if (HasIfm >= 0)
        return HasIfm == 1;
    const int major = FirmwareMajor(), minor = FirmwareMinor();
    // On auto, majors 4, 6 and 8 need minor 7 and major 2 needs minor 8, while every other major
    // has IFM: "4.06.0" lacks it and "4.07.1" has it.
    if ((major == 4 || major == 6 || major == 8) && minor < 7)
        return false;
    return !(major == 2 && minor < 8);
}

bool TSimConfig::Apply(const QString& key, const QString& value, QString* error)
{
    for (const Key& k : Keys()) {
        // Only the key is trimmed and lowercased for matching; the value reaches the setter
        // untrimmed.
        if (key.trimmed().toLower() != QLatin1String(k.name))
            continue;
        // The first matching name decides, and a rejected value is not tried against later
        // entries.
        if (k.set(*this, value))
            return true;
        if (error)
            *error = QStringLiteral("bad value for %1: \"%2\"").arg(key, value);
        return false;
    }
    if (error)
        *error = QStringLiteral("unknown key \"%1\"").arg(key);
    return false;
}

const QList<QPair<QString, QString>>& SimConfigKeys()
{
    // Built once from Keys(), in the same order, with names and help read as Latin-1.
    static const QList<QPair<QString, QString>> list = [] {
        QList<QPair<QString, QString>> out;
        for (const Key& k : Keys())
            out.append({QString::fromLatin1(k.name), QString::fromLatin1(k.help)});
        return out;
    }();
    return list;
}

const char* SimFtpFaultName(TSimFtpFault f)
{
    // Indexed by enum value, so these names follow TSimFtpFault's order, the same order as
    // kFtpFaults.
    static const char* names[] = {"none", "refuse_login", "drop_control", "drop_data", "stall", "bad_line", "wrong_length", "hostile"};
    return names[int(f)];
}

const char* SimFaultName(TSimFault f)
{
    // Indexed by enum value, so these names follow TSimFault's order, the same order as kFaults.
    static const char* names[] = {"none", "refuse", "silent", "close", "drop", "stall", "corrupt", "short"};
    return names[int(f)];
}
