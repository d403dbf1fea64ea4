/*
 * Generates a receiver's daily measurement logs on demand instead of storing them. A day's text is
 * recomputed from midnight with generators seeded by serial, date and channel. Window decides
 * which days, and which seconds of a day, exist given LogDays and deletions. Lines builds the
 * text, Size caches the byte count of finished days, and Days, DirExists and List derive the
 * year/month/day folder tree from these. Delete, RemoveDir and AddRestart record changes made
 * through FTP and by the receiver, and WriteTree copies the visible tree to disk.
 */
#include "sim/TSimLogFiles.h"
#include "link/PacketBytes.h"
#include "sim/TSimSignal.h"
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

constexpr int kDaySeconds = 86400;
constexpr int kLineWidth = 266; // up to the AF list
const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
const char* const kAlarms[] = {"Off", "Idle", "T-Out", "Active", "Recov."};
const char* const kStereo[] = {"Mono", "Stereo", "F.Mono"};
// The eight-character programme type names receivers show (RDS list, then RBDS list).
const char* const kPtyRds[32] = {"None", "News", "Affairs", "Info", "Sport", "Educate", "Drama", "Culture",
                                 "Science", "Varied", "Pop M", "Rock M", "Easy M", "Light M", "Classics", "Other M",
                                 "Weather", "Finance", "Children", "Social", "Religion", "Phone In", "Travel", "Leisure",
                                 "Jazz", "Country", "Nation M", "Oldies", "Folk M", "Document", "TEST", "Alarm !"};
const char* const kPtyRbds[32] = {"None", "News", "Inform", "Sports", "Talk", "Rock", "Cls Rock", "Adlt Hit",
                                  "Soft Rck", "Top 40", "Country", "Oldies", "Soft", "Nostalga", "Jazz", "Classicl",
                                  "R & B", "Soft R&B", "Language", "Rel Musc", "Rel Talk", "Persnlty", "Public", "College",
                                  "", "", "", "", "", "Weather", "Test", "ALERT!"};

// Writes text into the 1-based columns [first, first + width).
void Put(QByteArray& line, int first, int width, const QByteArray& text)
{
    // Columns are 1-based here, hence first - 1.
    PacketBytes::PutText(line, first - 1, width, text, ' ');
}

// A number right-aligned in width characters with the given decimals, clamped so it fits.
QByteArray Num(double v, int width, int decimals)
{
    // Clamps the value to what fits. Width 5 with 1 decimal allows -99 up to 999, so 1234.5 prints
    // as "999.0". Width 6 with 4 decimals allows 0 up to 9.
    const double top = std::pow(10.0, width - decimals - (decimals ? 1 : 0)) - 1;
    const double bottom = -(std::pow(10.0, width - decimals - (decimals ? 2 : 1)) - 1);
    v = std::clamp(v, bottom, top);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
    return QByteArray(buf);
}

QByteArray Two(int v)
{
    char buf[8];
    // Values outside 0..99 are clamped, so the field is always two digits.
    std::snprintf(buf, sizeof buf, "%02d", std::clamp(v, 0, 99));
    return QByteArray(buf);
}

// Splits an absolute path into upper-case parts; "\" and "/" both separate.
QStringList Parts(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p.toUpper().split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

int MonthOf(const QString& name)
{
    for (int i = 0; i < 12; ++i)
        if (name == QLatin1String(kMonths[i]))
            return i + 1;
    return 0;
}

uint32_t DaySeed(const QByteArray& serial, const QDate& day, int channel)
{
    // Channel 0 seeds the day-wide generator, and channel c + 1 seeds the signal model of station
    // c.
    return uint32_t(qHash(serial)) ^ uint32_t(day.toJulianDay() * 2654435761u) ^ uint32_t(channel * 40503u);
}

} // namespace

TSimLogFiles::TSimLogFiles(const TSimConfig& config) : m_config(config) {}

QByteArray TSimLogFiles::MeasurementLine(const TSimLogLine& v)
{
    // Starts as a line of spaces so each field lands at its fixed column; fields left unset stay
    // blank.
    QByteArray line(kLineWidth, ' ');
    Put(line, 1, 2, Two(v.Hour));
    line[2] = ':';
    Put(line, 4, 2, Two(v.Minute));
    line[5] = ':';
    Put(line, 7, 2, Two(v.Second));
    Put(line, 10, 4, Num(v.Channel, 4, 0));
    char freq[16];
    // Kilohertz shown as megahertz with two decimals: 98150 gives " 98.15".
    std::snprintf(freq, sizeof freq, "%3d.%02d", v.FrequencyKHz / 1000, (v.FrequencyKHz % 1000) / 10);
    Put(line, 15, 6, freq);
    // An alarm or stereo index beyond its table shows the table's last entry.
    Put(line, 22, 6, kAlarms[std::min<int>(v.Alarm, 4)]);
    Put(line, 29, 5, Num(v.Rf, 5, 1));
    Put(line, 35, 4, v.Percent ? "%" : "kHz");
    Put(line, 40, 5, Num(v.MpxAverage, 5, 1));
    Put(line, 46, 5, Num(v.MpxPeak, 5, 1));
    Put(line, 52, 5, Num(v.MpxMinimum, 5, 1));
    Put(line, 58, 5, Num(v.Pilot, 5, 1));
    Put(line, 64, 5, Num(v.Rds, 5, 1));
    Put(line, 70, 6, kStereo[std::min<int>(v.Stereo, 2)]);
    Put(line, 77, 5, Num(v.LeftAverage, 5, 1));
    Put(line, 83, 5, Num(v.RightAverage, 5, 1));
    Put(line, 89, 6, Num(v.LeftPeak, 6, 1));
    Put(line, 96, 6, Num(v.RightPeak, 6, 1));
    Put(line, 103, 6, Num(v.LeftMinimum, 6, 1));
    Put(line, 110, 6, Num(v.RightMinimum, 6, 1));
    Put(line, 117, 6, Num(v.Multipath, 6, 1));
    Put(line, 124, 6, v.RdsPresent ? "Yes" : "No");
    if (!v.RdsPresent) {
        // Without RDS the receiver ends the line here.
        line.truncate(129);
        return line;
    }
    Put(line, 131, 4, v.Rbds ? "RBDS" : "RDS");
    Put(line, 136, 5, Num(v.RdsQuality, 5, 1));
    Put(line, 142, 6, Num(v.Ber, 6, 4));
    Put(line, 149, 4, v.Pi);
    Put(line, 154, 8, v.Ps);
    Put(line, 163, 8, v.Pty);
    Put(line, 172, 1, v.Music ? "M" : "S");
    Put(line, 176, 3, v.Ta ? "On" : "Off");
    Put(line, 180, 3, v.Tp ? "On" : "Off");
    Put(line, 184, 2, Num(v.Di, 2, 0));
    Put(line, 188, 1, QByteArray(1, v.RtFlag));
    Put(line, 193, 64, v.RadioText);
    Put(line, 258, 1, QByteArray(1, v.AfMethod));
    // The AF count column shows "No" when there are no alternative frequencies.
    Put(line, 263, 2, v.AfKHz.isEmpty() ? QByteArray("No") : Num(double(v.AfKHz.size()), 2, 0));
    QByteArray afs;
    for (int kHz : v.AfKHz) {
        char buf[16];
        // Each AF is in megahertz with one decimal, space separated: 101700 gives "101.7".
        std::snprintf(buf, sizeof buf, "%s%d.%d", afs.isEmpty() ? "" : " ", kHz / 1000, (kHz % 1000) / 100);
        afs += buf;
    }
    // The AF list always starts at column 267, whatever its length; trailing spaces of blank
    // fields are then trimmed.
    line.truncate(266);
    line += afs;
    while (line.endsWith(' '))
        line.chop(1);
    return line;
}

QByteArray TSimLogFiles::MarkerLine(int hour, int minute, int second, const QByteArray& text)
{
    // The reader drops the first and the last character: "@" and "!".
    return "@" + Two(hour) + ":" + Two(minute) + ":" + Two(second) + " " + text + "!";
}

QString TSimLogFiles::DayPath(const QDate& day)
{
    // Builds "/<four-digit year>/<month abbreviation>/<two-digit day>.log".
    return QStringLiteral("/%1/%2/%3.log")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(QLatin1String(kMonths[day.month() - 1]))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QDate TSimLogFiles::DayOfPath(const QString& path)
{
    // Accepts any case and either separator, but only the exact layout DayPath produces. "7.log"
    // or an unknown month gives an invalid date, because the path rebuilt from the parsed date
    // must match.
    const QStringList p = Parts(path);
    if (p.size() != 3 || !p[2].endsWith(QLatin1String(".LOG")))
        return {};
    bool okYear = false, okDay = false;
    const int year = p[0].toInt(&okYear);
    const int day = p[2].chopped(4).toInt(&okDay);
    const QDate d(year, MonthOf(p[1]), day);
    return okYear && okDay && d.isValid() && DayPath(d).toUpper() == QLatin1Char('/') + p.join(QLatin1Char('/')) ? d : QDate();
}

void TSimLogFiles::AddRestart(const QDateTime& at)
{
    // Stored as whole seconds since midnight under the date of the restart.
    m_restarts[at.date()].append(at.time().msecsSinceStartOfDay() / 1000);
}

bool TSimLogFiles::Window(const QDate& day, const QDateTime& now, int* from, int* until) const
{
    const QDate today = now.date();
    // Only today and the LogDays - 1 days before it exist; with LogDays 3 that is today and the
    // two days before.
    if (!day.isValid() || day > today || day.daysTo(today) >= m_config.LogDays)
        return false;
    *from = m_deletedAt.value(day, -1);
    *until = day == today ? now.time().msecsSinceStartOfDay() / 1000 : kDaySeconds;
    return true;
}

QByteArray TSimLogFiles::DayFile(const QDate& day, const QDateTime& now) const
{
    int from = 0, until = 0;
    // A day deleted at or after its current cutoff has nothing left to show. A finished day
    // deleted whole has from and until both 86400.
    if (!Window(day, now, &from, &until) || from >= until)
        return {};
    return Lines(day, from, until);
}

QByteArray TSimLogFiles::Lines(const QDate& day, int from, int until) const
{
    // Everything about a day comes from generators seeded by serial and date, so a day reads
    // the same whatever part of it is asked for.
    std::mt19937 rng(DaySeed(m_config.Serial, day, 0));
    auto uniform = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };

    QList<TSimStation> stations = m_config.Stations;
    // The home channel, built from the configured frequency and level, is channel 1, followed by
    // the other stations, up to 50 channels in all.
    stations.prepend(TSimStation{m_config.FrequencyKHz, m_config.HomeLevelDbuv});
    if (stations.size() > 50)
        stations = stations.mid(0, 50);

    // About one day in five the receiver lost power for a while and wrote a marker on its return.
    int outageFrom = -1, outageTo = -1;
    if (uniform(0, 1) < 0.2) {
        // An outage starts between 10 minutes after midnight and 2 hours before the next midnight,
        // and lasts 2 to 60 minutes.
        outageFrom = int(uniform(600, kDaySeconds - 7200));
        outageTo = outageFrom + int(uniform(120, 3600));
    }
    QList<int> restarts = m_restarts.value(day);
    // Sorted so the markers merge with the lines in time order.
    std::sort(restarts.begin(), restarts.end());

    std::vector<TSimSignal> models;
    for (int c = 0; c < stations.size(); ++c)
        models.emplace_back(DaySeed(m_config.Serial, day, c + 1));
    std::vector<bool> wasOver(size_t(stations.size()), false);

    const int interval = std::max(1, m_config.LogIntervalSeconds);
    // Channels within a slot are one or two seconds apart. Interval 60 with 10 stations gives
    // dwell 2; interval 10 with 10 stations gives dwell 1.
    const int dwell = std::max(1, std::min(2, interval / int(stations.size())));
    QByteArray out;
    // Reserves about 280 bytes per line for a whole day, capped at 64 MiB.
    out.reserve(int(std::min<qint64>(qint64(kDaySeconds / interval + 1) * stations.size() * 280, 64 << 20)));
    auto put = [&](int at, const QByteArray& line) {
        // Keeps only lines stamped after from and up to until. A deleted day shows only what came
        // after the deletion, and today only what has already happened; from -1 keeps second 0.
        if (at > from && at <= until)
            out += line + "\r\n";
    };

    TSimLogLine v;
    v.Percent = m_config.Rbds;
    v.Rbds = m_config.Rbds;
    int restart = 0;
    bool outageMarked = false;
    // Slots always start at midnight and step by interval seconds; channel c of a slot is stamped
    // c * dwell seconds later.
    for (int slot = 0; slot < kDaySeconds; slot += interval) {
        for (int c = 0; c < stations.size(); ++c) {
            const int at = slot + c * dwell;
            if (at >= kDaySeconds)
                break;
            const bool home = c == 0;
            const TMeasurementPacket m = models[size_t(c)].Next(&stations[c], home, m_config.Rbds);
            // Keep the generators in step whether or not the line is written.
            const double lp = uniform(2, 6), rp = uniform(2, 6), lm = uniform(8, 16), rm = uniform(8, 16);
            // Restart markers due by this line's second are written before it, each stamped with
            // its own second.
            while (restart < restarts.size() && restarts[restart] <= at) {
                const int r = restarts[restart++];
                put(r, MarkerLine(r / 3600, r / 60 % 60, r % 60, "Reset"));
            }
            // No lines are written during the outage, but the generators have already advanced for
            // it. The first line after the outage is preceded by one "Power fail" marker stamped
            // at the outage's end.
            if (at >= outageFrom && at < outageTo)
                continue;
            if (outageFrom >= 0 && at >= outageTo && !outageMarked) {
                outageMarked = true;
                put(outageTo, MarkerLine(outageTo / 3600, outageTo / 60 % 60, outageTo % 60, "Power fail"));
            }
            v.Hour = at / 3600;
            v.Minute = at / 60 % 60;
            v.Second = at % 60;
            v.Channel = c + 1;
            v.FrequencyKHz = stations[c].FrequencyKHz;
            const double limit = m_config.Rbds ? 100.0 : 75.0;
            const bool over = m.Mpx > limit;
            // Only the home channel has an alarm state. It is 3 while its MPX peak is over the
            // limit (100 with RBDS, 75 otherwise), 4 on the first line after that, and 1
            // otherwise; other channels stay 0.
            v.Alarm = home ? uint8_t(over ? 3 : (wasOver[size_t(c)] ? 4 : 1)) : 0;
            wasOver[size_t(c)] = over;
            v.Rf = m.Rf;
            v.MpxAverage = m.MpxMean;
            v.MpxPeak = m.Mpx;
            v.MpxMinimum = m.MpxMinimum;
            v.Pilot = m.Pilot;
            v.Rds = m.Rds;
            v.Stereo = m.Stereo() ? 1 : 0;
            v.LeftAverage = m.Left;
            v.RightAverage = m.Right;
            // Peaks and minimums sit off the averages by the random amounts drawn above.
            v.LeftPeak = m.Left + lp;
            v.RightPeak = m.Right + rp;
            v.LeftMinimum = m.Left - lm;
            v.RightMinimum = m.Right - rm;
            v.Multipath = m.Multipath;
            // Only the home channel writes RDS fields; for other channels MeasurementLine cuts the
            // line short.
            v.RdsPresent = home;
            if (home) {
                v.RdsQuality = m.RdsQuality;
                v.Ber = m.Ber;
                char pi[8];
                std::snprintf(pi, sizeof pi, "%04X", m_config.Pi);
                v.Pi = pi;
                v.Ps = m_config.Ps;
                // Pty & 31 keeps the index within the 32-entry tables.
                v.Pty = (m_config.Rbds ? kPtyRbds : kPtyRds)[m_config.Pty & 31];
                v.Music = m_config.Music;
                v.Ta = m_config.Ta;
                v.Tp = m_config.Tp;
                v.Di = m_config.Di;
                // With a second radio text set, odd minutes show text B with flag B and even
                // minutes show text A.
                const bool b = !m_config.RadioTextB.isEmpty() && (at / 60) % 2 == 1;
                v.RtFlag = b ? 'B' : 'A';
                v.RadioText = b ? m_config.RadioTextB : m_config.RadioTextA;
                v.AfMethod = m_config.AfMethod == 2 ? 'B' : 'A';
                v.AfKHz.clear();
                for (const TSimAltFreq& a : m_config.AltFreqs)
                    v.AfKHz.append(a.FrequencyKHz);
            }
            put(at, MeasurementLine(v));
        }
        // Slots after until can add nothing, so generation stops after the first slot beyond it.
        if (slot > until)
            break;
    }
    // Restarts later than every line, for example in the last seconds before now, are still
    // written if the window allows.
    while (restart < restarts.size()) {
        const int r = restarts[restart++];
        put(r, MarkerLine(r / 3600, r / 60 % 60, r % 60, "Reset"));
    }
    // A file made at midnight exists from then on; one deleted during the day comes back with
    // the first line written after that.
    if (out.isEmpty() && from >= 0)
        return {};
    // Two header lines come before the measurement lines.
    return "QM7100 " + m_config.Serial + " log " + day.toString(Qt::ISODate).toLatin1()
        + "\r\nTime     Ch   Freq   Alarm  RF    Unit MPX av/peak/min   PILOT RDS   Stereo ...\r\n" + out;
}

qint64 TSimLogFiles::Size(const QDate& day, const QDateTime& now) const
{
    int from = 0, until = 0;
    if (!Window(day, now, &from, &until) || from >= until)
        return -1;
    // Today's size grows every second, so it is always recomputed. A finished day's size is cached
    // until Delete drops it.
    if (until < kDaySeconds)
        return DayFile(day, now).size();
    auto it = m_sizes.constFind(day);
    if (it == m_sizes.constEnd())
        it = m_sizes.insert(day, DayFile(day, now).size());
    // An empty day file caches as 0 and reports -1, meaning the file does not exist.
    return it.value() > 0 ? it.value() : -1;
}

QList<QDate> TSimLogFiles::Days(const QDateTime& now) const
{
    QList<QDate> days;
    // Goes oldest first, from LogDays - 1 days ago up to today, skipping days whose size is -1.
    for (int i = std::max(0, m_config.LogDays - 1); i >= 0; --i) {
        const QDate d = now.date().addDays(-i);
        if (Size(d, now) >= 0)
            days.append(d);
    }
    return days;
}

bool TSimLogFiles::DirExists(const QStringList& parts, const QDateTime& now) const
{
    if (parts.isEmpty())
        return true;
    // Only the year and month levels are folders.
    if (parts.size() > 2)
        return false;
    // A directory stays while it holds a file, and until it is removed once it held one.
    const QString key = QLatin1Char('/') + parts.join(QLatin1Char('/'));
    const bool removed = m_removedDirs.contains(key);
    bool any = false;
    for (int i = std::max(0, m_config.LogDays - 1); i >= 0; --i) {
        const QDate d = now.date().addDays(-i);
        const QStringList dp = Parts(DayPath(d));
        // Compares the leading parts only, so for a year folder every kept day of that year
        // matches.
        if (dp.mid(0, parts.size()) != parts)
            continue;
        if (Size(d, now) >= 0)
            return true;
        any = true;
    }
    // A folder with a day still present exists even after RemoveDir. One whose days have all been
    // deleted exists until RemoveDir marks it.
    return any && !removed;
}

bool TSimLogFiles::List(const QString& dir, const QDateTime& now, QList<TSimLogEntry>* entries) const
{
    const QStringList parts = Parts(dir);
    if (!DirExists(parts, now))
        return false;
    entries->clear();
    QStringList seen;
    for (int i = std::max(0, m_config.LogDays - 1); i >= 0; --i) {
        const QDate d = now.date().addDays(-i);
        const QString path = DayPath(d);
        const QStringList dp = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (Parts(path).mid(0, parts.size()) != parts)
            continue;
        // The next level below dir: year folders at the root, month folders in a year, file names
        // in a month.
        const QString name = dp[parts.size()];
        // Files get now as their time for today and the following midnight for finished days.
        // Folders get midnight of their oldest listed day.
        if (parts.size() == 2) {
            const qint64 size = Size(d, now);
            if (size >= 0)
                entries->append(TSimLogEntry{name, false, size, d == now.date() ? now : QDateTime(d.addDays(1), QTime(0, 0))});
        } else if (!seen.contains(name) && DirExists(Parts(QLatin1Char('/') + dp.mid(0, parts.size() + 1).join(QLatin1Char('/'))), now)) {
            // Keeps a year or month from being listed once per day.
            seen.append(name);
            entries->append(TSimLogEntry{name, true, 0, QDateTime(d, QTime(0, 0))});
        }
    }
    return true;
}

bool TSimLogFiles::Delete(const QString& path, const QDateTime& now)
{
    const QDate d = DayOfPath(path);
    if (Size(d, now) < 0)
        return false;
    // Today is deleted up to now, so lines written later bring the file back. A past day is
    // deleted whole.
    m_deletedAt[d] = d == now.date() ? now.time().msecsSinceStartOfDay() / 1000 : kDaySeconds;
    // Size recomputes after this and finds the day gone.
    m_sizes.remove(d);
    return true;
}

bool TSimLogFiles::RemoveDir(const QString& path, const QDateTime& now)
{
    const QStringList parts = Parts(path);
    if (parts.isEmpty() || parts.size() > 2 || !DirExists(parts, now))
        return false;
    QList<TSimLogEntry> entries;
    // Removable only when nothing inside is listed, such as a month whose every day has been
    // deleted.
    if (!List(path, now, &entries) || !entries.isEmpty())
        return false;
    // DirExists checks this key, so the emptied folder stops existing.
    m_removedDirs.insert(QLatin1Char('/') + parts.join(QLatin1Char('/')));
    return true;
}

bool TSimLogFiles::WriteTree(const QString& dir, const QDateTime& now, QString* error) const
{
    // Writes each existing day under dir at the same path FTP shows, creating folders as needed,
    // and stops at the first failure.
    for (const QDate& d : Days(now)) {
        const QString path = dir + DayPath(d);
        if (!QDir().mkpath(QFileInfo(path).path())) {
            if (error)
                *error = QStringLiteral("cannot create the folder of %1").arg(path);
            return false;
        }
        QFile f(path);
        const QByteArray bytes = DayFile(d, now);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
            if (error)
                *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
            return false;
        }
    }
    return true;
}
