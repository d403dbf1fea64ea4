/*
 * Judges a receiver's health from its maintenance state and produces a JSON set of its readings.
 * JudgeHealth runs each check on the status block (storage, free space, temperature, clock drift,
 * fan), and every finding goes through Raise. Raise keeps the worst level by Rank and adds a
 * reason line prefixed with the level name. ReceiverZone decodes the receiver's time zone from the
 * general section, and ClockDrift uses it to compare the receiver's clock with the station's.
 * HealthReadings reports the same values without judging them.
 */
#include "config/THealthReport.h"
#include "config/SettingsFields.h"
#include "monitor/IpText.h"
#include <QJsonArray>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kMB = 1048576.0;

// The order is Ok < Warning < Unknown < Critical, so a missing reading outranks a warning;
// Critical and any other value rank highest.
int Rank(THealthLevel l)
{
    switch (l) {
    case THealthLevel::Ok: return 0;
    case THealthLevel::Warning: return 1;
    case THealthLevel::Unknown: return 2;
    default: return 3;
    }
}

void Raise(THealthVerdict& v, THealthLevel level, const QString& reason)
{
    v.Level = WorseHealth(v.Level, level);
    // A reason reads, for example, "CRITICAL: fan failure".
    v.Reasons << QStringLiteral("%1: %2").arg(QLatin1String(HealthLevelName(level)), reason);
}

// Checks a reading against a warning and a critical limit; above: true when larger is worse.
void Limit(THealthVerdict& v, double value, const std::optional<double>& warn, const std::optional<double>& crit, bool above,
           const QString& what)
{
    // With above, a reading at or over the limit is beyond it; otherwise only a reading strictly
    // under the limit is. Critical is tested first, so each reading adds at most one reason. For
    // example, 71 °C with limits 60/70 gives "CRITICAL: temperature C 71.00 (limit 70)".
    const auto beyond = [&](double limit) { return above ? value >= limit : value < limit; };
    const QString text = QStringLiteral("%1 %2").arg(what, QString::number(value, 'f', 2));
    if (crit && beyond(*crit))
        Raise(v, THealthLevel::Critical, text + QStringLiteral(" (limit %1)").arg(*crit));
    else if (warn && beyond(*warn))
        Raise(v, THealthLevel::Warning, text + QStringLiteral(" (limit %1)").arg(*warn));
}

QString Dotted(uint32_t a) { return IpToText(a, false); }

} // namespace

const char* HealthLevelName(THealthLevel level)
{
    switch (level) {
    case THealthLevel::Ok: return "OK";
    case THealthLevel::Warning: return "WARNING";
    case THealthLevel::Critical: return "CRITICAL";
    default: return "UNKNOWN";
    }
}

// On equal rank the first argument is returned.
THealthLevel WorseHealth(THealthLevel a, THealthLevel b) { return Rank(a) >= Rank(b) ? a : b; }

std::optional<TReceiverZone> ReceiverZone(const QByteArray& general)
{
    // Byte 1 bit 6 daylight saving, byte 2 the index into the zone list ("+5.45": 5 h 45 min).
    if (general.size() < 3 || uint8_t(general[2]) >= SettingsFields::TimeZones().size())
        return std::nullopt;
    TReceiverZone z;
    z.Zone = SettingsFields::TimeZones()[uint8_t(general[2])].trimmed();
    z.DaylightSaving = (uint8_t(general[1]) & 0x40) != 0;
    // The sign character is dropped and the rest is split into hours and minutes. "+5.45" gives
    // 5*60+45 = 345 minutes, or 20700 s, and 24300 s with daylight saving; "-3.30" gives -12600 s.
    const QStringList hm = z.Zone.mid(1).split(QLatin1Char('.'));
    const int minutes = hm.value(0).toInt() * 60 + hm.value(1).toInt();
    z.UtcOffsetSeconds = (z.Zone.startsWith(QLatin1Char('-')) ? -minutes : minutes) * 60 + (z.DaylightSaving ? 3600 : 0);
    return z;
}

std::optional<qint64> ClockDrift(const TDeviceStatusPacket& s, const QDateTime& stationNow, const std::optional<TReceiverZone>& zone)
{
    // Two-digit years belong to this century; a month or day out of range is no date.
    const QDate date(2000 + s.Year, s.Month + 1, s.Day);
    const QTime time(s.Hour, s.Minute, s.Second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The receiver's time minus its zone offset gives UTC. A positive result means the receiver is
    // ahead: a station at 12:00:00 UTC and a receiver showing 13:00:10 in zone "+1.00" without
    // daylight saving give +10.
    if (zone)
        return stationNow.toUTC().secsTo(QDateTime(date, time, Qt::UTC).addSecs(-zone->UtcOffsetSeconds));
    // Without a zone, the receiver's time is read in the station's own time spec, either UTC or
    // local.
    const QDateTime device(date, time, stationNow.timeSpec() == Qt::UTC ? Qt::UTC : Qt::LocalTime);
    return stationNow.secsTo(device);
}

THealthVerdict JudgeHealth(const TMaintenanceState& state, const THealthLimits& limits, const QDateTime& stationNow,
                           const std::optional<TReceiverZone>& zone)
{
    THealthVerdict v;
    const auto& status = state.Status();
    // Without a status block only the Unknown reason is given, and no other check runs.
    if (!status) {
        Raise(v, THealthLevel::Unknown, QStringLiteral("no status block from the receiver"));
        return v;
    }
    const TDeviceStatusPacket& s = *status;
    if (s.StorageState == 1)
        Raise(v, THealthLevel::Critical, QStringLiteral("storage card not mounted"));
    else if (s.StorageFull == 1)
        Raise(v, THealthLevel::Critical, QStringLiteral("storage card full"));
    // Free space is judged only while the state is 0, when the card is neither unmounted nor in
    // the other states. The bytes are turned into MB, and lower is worse.
    if (s.StorageState == 0)
        Limit(v, s.SpaceFree / kMB, limits.FreeWarnMB, limits.FreeCritMB, false, QStringLiteral("free storage MB"));
    Limit(v, s.Temperature, limits.TempWarnC, limits.TempCritC, true, QStringLiteral("temperature C"));
    // The drift check runs only when a drift limit is set; its size counts regardless of
    // direction, and a date or time out of range makes the result Unknown.
    if (limits.DriftWarnS || limits.DriftCritS) {
        if (const auto drift = ClockDrift(s, stationNow, zone))
            Limit(v, double(std::llabs(*drift)), limits.DriftWarnS, limits.DriftCritS, true, QStringLiteral("clock drift s"));
        else
            Raise(v, THealthLevel::Unknown, QStringLiteral("receiver clock unreadable"));
    }
    // The fan is judged only with a fan, firmware major 4 or later and flag bit 4 set; failure
    // (bit 2) takes precedence over warning (bit 1).
    if (s.HasFan && state.Major() >= 4 && (s.FanFlags & 4)) {
        if (s.FanFlags & 2)
            Raise(v, THealthLevel::Critical, QStringLiteral("fan failure"));
        else if (s.FanFlags & 1)
            Raise(v, THealthLevel::Warning, QStringLiteral("fan warning"));
    }
    return v;
}

QJsonObject HealthReadings(const TMaintenanceState& state, const QDateTime& stationNow, const std::optional<TReceiverZone>& zone)
{
    QJsonObject r;
    if (!state.FirmwareVersion().isEmpty()) {
        r["firmware"] = state.FirmwareVersion();
        r["second_version"] = state.SecondVersion();
    }
    // The uptime count is divided by 100 for uptime_s, and the remainder is dropped.
    if (const auto up = state.Uptime())
        r["uptime_s"] = qint64(*up / 100);
    if (const auto& st = state.Status()) {
        const TDeviceStatusPacket& s = *st;
        // The year is printed after "20", and the stored month is 0-based, hence the +1.
        r["device_time"] = QString::asprintf("20%02d-%02d-%02d %02d:%02d:%02d", s.Year, s.Month + 1, s.Day, s.Hour, s.Minute, s.Second);
        if (zone) {
            r["time_zone"] = zone->Zone;
            r["daylight_saving"] = zone->DaylightSaving;
        }
        if (const auto drift = ClockDrift(s, stationNow, zone))
            r["clock_drift_s"] = *drift;
        r["storage"] = QJsonObject{{"state", s.StorageState},     {"error", s.StorageError},
                                   {"total_bytes", qint64(s.SpaceTotal)}, {"free_bytes", qint64(s.SpaceFree)},
                                   {"free_mb", std::round(s.SpaceFree / kMB * 100) / 100}, {"full", s.StorageFull == 1}};
        r["temperature_c"] = std::round(double(s.Temperature) * 100) / 100;
        QJsonObject gsm{{"state", s.GsmState}};
        // Signal, BER and operator are reported only from GSM state 12 up, and a BER of 99 is left
        // out.
        if (s.GsmState >= 12) {
            gsm["signal"] = s.GsmSignal;
            if (s.GsmBer != 99)
                gsm["ber"] = s.GsmBer;
            gsm["operator"] = QString::fromLatin1(s.GsmOperator);
        }
        r["gsm"] = gsm;
        r["battery"] = QJsonObject{{"state", s.BatteryState}, {"charge_cycles", s.ChargeCycles},
                                   {"voltage", std::round(double(s.BatteryVoltage) * 100) / 100}};
        QJsonObject ftp{{"active", s.FtpSession == 1}};
        // The remote address and port appear only during an active FTP session.
        if (s.FtpSession == 1) {
            ftp["remote_ip"] = Dotted(s.FtpClientIp);
            ftp["remote_port"] = s.FtpClientPort;
        }
        r["ftp"] = ftp;
        // The fan appears under the same conditions JudgeHealth uses to judge it.
        if (s.HasFan && state.Major() >= 4 && (s.FanFlags & 4))
            r["fan"] = QJsonObject{{"rpm", s.FanSpeed}, {"warning", (s.FanFlags & 1) != 0}, {"failure", (s.FanFlags & 2) != 0}};
    }
    if (const auto& n = state.Network())
        r["network"] = QJsonObject{{"ip", Dotted(n->Ip)},   {"mask", Dotted(n->Mask)}, {"gateway", Dotted(n->Gateway)},
                                   {"dns", Dotted(n->Dns)}, {"dhcp", n->Dhcp != 0},   {"wan", Dotted(n->Wan)}};
    // The MAC is written as six lowercase hex pairs joined by '-'.
    if (const auto& m = state.Mac())
        r["mac"] = QString::asprintf("%02x-%02x-%02x-%02x-%02x-%02x", m->Mac[0], m->Mac[1], m->Mac[2], m->Mac[3], m->Mac[4], m->Mac[5]);
    return r;
}
