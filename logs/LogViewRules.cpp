/*
 * Works out what the log viewer shows from a collector's per-frequency records, without widgets:
 * the chart window's bounds and labels, a span that fits all records, the record nearest a time,
 * and saving a stored log under a derived file name. The time-based results take TimeMs as
 * milliseconds after midnight, with each frequency's records in time order.
 */
#include "logs/LogViewRules.h"
#include "link/CodePage.h"
#include "link/Translate.h"
#include "logs/TDMLogMgr.h"
#include "logs/TMultiLogCollector.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <algorithm>

namespace LogView {

namespace {

// Wraps into one day first, so -1000 ms shows 23:59:59 and 90,000,000 ms shows 01:00:00.
QString Hms(int ms)
{
    return QTime::fromMSecsSinceStartOfDay(((ms % 86400000) + 86400000) % 86400000).toString(QStringLiteral("hh:mm:ss"));
}

// A stored text as one safe piece of a file name.
QString NamePiece(QString s)
{
    // Separators and NUL become "_", so the piece cannot reach into another directory.
    s.replace(u'/', u'_').replace(u'\\', u'_').replace(u':', u'_').replace(QChar(0), u'_');
    return s;
}

} // namespace

QString FrequencyText(int frequency)
{
    return QString::asprintf("%3.2f MHz", frequency / 100.0);
}

std::optional<TWindow> WindowOf(const TMultiLogCollector& collector, int f, int spanHours, int startRecord)
{
    const int n = collector.RecordCount(f);
    if (n <= 0)
        return std::nullopt;
    TWindow w;
    w.Records = n;
    w.StartMax = n - 1;
    // Gives about 24 steps over the track bar: 100 records give StartMax 99 and a tick of 4.
    w.StartTick = std::max(1, w.StartMax / 24);
    w.StartRecord = std::clamp(startRecord, 0, w.StartMax);
    w.TimeBegin = Hms(collector.RecordAt(f, 0)->TimeMs);
    w.TimeEnd = Hms(collector.RecordAt(f, n - 1)->TimeMs);
    // Spans outside 1 to 24 hours are clamped, so 30 becomes 24.
    const int span = std::clamp(spanHours, 1, 24);
    w.SpanText = Tr("Window Span") + QStringLiteral(": ") + QString::number(span) + QStringLiteral(" h");
    const int startMs = collector.RecordAt(f, w.StartRecord)->TimeMs;
    w.StartText = Tr("Window Start") + QStringLiteral(": ") + Hms(startMs);
    // The axis starts at the start record's time: a start at 10:00:00 with a 3 h span gives 36000
    // to 46800 seconds.
    w.From = startMs / 1000.0;
    w.To = w.From + span * 3600.0;
    return w;
}

int FitSpan(const TMultiLogCollector& collector, int f)
{
    const int n = collector.RecordCount(f);
    if (n <= 0)
        return 1;
    const int first = collector.RecordAt(f, 0)->TimeMs;
    const int last = collector.RecordAt(f, n - 1)->TimeMs;
    // First at 08:00:00 and last at 10:30:00 is 9,000,000 ms, 2 whole hours, plus one gives 3.
    return std::clamp((last - first) / 3600000 + 1, 1, 24);
}

int NearestRecord(const TMultiLogCollector& collector, int f, double seconds)
{
    const int n = collector.RecordCount(f);
    if (n <= 0)
        return -1;
    const double ms = seconds * 1000.0;
    // Records are in time order: the first at or after the time, then its left neighbour.
    int lo = 0, hi = n;
    // Lower-bound search: lo ends at the first record whose time is not before ms.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (collector.RecordAt(f, mid)->TimeMs < ms)
            lo = mid + 1;
        else
            hi = mid;
    }
    // A time after the last record picks the last one.
    if (lo == n)
        return n - 1;
    // Ties go to the earlier record: with records at 10 s and 12 s, 11 s gives the one at 10 s.
    if (lo > 0 && ms - collector.RecordAt(f, lo - 1)->TimeMs <= collector.RecordAt(f, lo)->TimeMs - ms)
        return lo - 1;
    return lo;
}

QString SaveFileName(const QString& serial, int year, int month, int day, const QString& fileName)
{
    const char* mon = LogMonthAbbreviation(month);
    QString name = QString::asprintf("%s_%.2d_%s_%d_%s", NamePiece(serial).toUtf8().constData(), day, mon ? mon : "00", year,
                                     NamePiece(fileName).toUtf8().constData());
    // Each leading dot is turned into "_", so the name never starts with a dot.
    while (name.startsWith(u'.'))
        name[0] = u'_';
    return name;
}

TSaveResult SaveLog(const QString& folder, const TStoredLog& log, QString* error)
{
    const QString path = QDir(folder).filePath(SaveFileName(log.Key.Serial, log.Key.Year, log.Key.Month, log.Key.Day, log.Key.FileName));
    // An existing file is reported and left untouched.
    if (QFileInfo::exists(path))
        return srExists;
    QFile out(path);
    // NewOnly: a file that appeared since the check is still not overwritten.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + out.errorString();
        // Open fails when the file has appeared in the meantime; that is srExists, any other
        // failure srFailed.
        return out.exists() ? srExists : srFailed;
    }
    // A short write or a failed flush deletes the partial file, so no cut-off copy is left.
    if (out.write(log.Data) != log.Data.size() || !out.flush()) {
        if (error)
            *error = path + QStringLiteral(": ") + out.errorString();
        out.close();
        out.remove();
        return srFailed;
    }
    return srWritten;
}

QString ContentLine(const QString& fileName, int lines)
{
    return Tr("File") + QStringLiteral(": ") + fileName + QStringLiteral(", ") + Tr("Lines") + QStringLiteral(": ") + QString::number(lines);
}

QString ContentTitle(const QString& name, const QString& date)
{
    return name + QStringLiteral(" - ") + date;
}

} // namespace LogView
