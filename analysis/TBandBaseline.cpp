/*
 * Keeps a finished scan as a text file and compares a later scan against it. SaveBaseline writes a
 * header line, then one rounded "kHz level" pair per point, through an atomic save. LoadBaseline
 * accepts only that header and strictly rising frequencies, which LevelAt's binary search and
 * interpolation rely on. CompareWithBaseline walks the current scan, interpolates the baseline at
 * each frequency, and groups same-signed differences into runs with hysteresis.
 */
#include "analysis/TBandBaseline.h"
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>
#include <cmath>

namespace {

const char kHeader[] = "QM7100 band baseline 1";

// Baseline level at kHz by linear interpolation; false outside its range.
bool LevelAt(const std::vector<TBandPoint>& points, double kHz, double* level)
{
    if (points.empty() || kHz < points.front().FrequencyKHz || kHz > points.back().FrequencyKHz)
        return false;
    const auto after = std::lower_bound(points.begin(), points.end(), kHz,
                                        [](const TBandPoint& p, double f) { return p.FrequencyKHz < f; });
    // Because kHz lies between the first and last frequencies, lower_bound never returns end. It
    // returns begin only when kHz equals the first frequency.
    if (after->FrequencyKHz == kHz || after == points.begin()) {
        *level = after->Level;
        return true;
    }
    const TBandPoint& a = *(after - 1);
    *level = a.Level + (after->Level - a.Level) * (kHz - a.FrequencyKHz) / (after->FrequencyKHz - a.FrequencyKHz);
    return true;
}

} // namespace

QString BaselineFile(const QString& programDir, const QString& serial)
{
    QString name;
    // Only ASCII letters and digits are kept, so "AB-12/3" becomes "AB_12_3" and no separator or
    // dot reaches the path.
    for (const QChar c : serial)
        name += c.isLetterOrNumber() && c.unicode() < 128 ? c : QChar('_');
    // An empty serial still yields a usable file name.
    if (name.isEmpty())
        name = QStringLiteral("_");
    return QDir(programDir).filePath(QStringLiteral("conf/") + name + QStringLiteral(".baseline"));
}

bool SaveBaseline(const QString& file, const std::vector<TBandPoint>& points, QString* error)
{
    // If the folder cannot be created, the failure shows up as a failed open below.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing baseline as it was.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QTextStream out(&f);
    out << kHeader << '\n';
    for (const TBandPoint& p : points)
        out << qint64(std::lround(p.FrequencyKHz)) << ' ' << qint64(std::lround(p.Level)) << '\n';
    // Flushes the stream before commit so all buffered text reaches the file.
    out.flush();
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool LoadBaseline(const QString& file, std::vector<TBandPoint>* points, QString* error)
{
    // The points are cleared up front; fail clears them again for lines already pushed before a
    // bad one.
    points->clear();
    QFile f(file);
    const auto fail = [&](const QString& why) {
        points->clear();
        if (error)
            *error = why;
        return false;
    };
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(f.errorString());
    QTextStream in(&f);
    if (in.readLine() != QLatin1String(kHeader))
        return fail(QStringLiteral("not a band baseline"));
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty())
            continue;
        // A line must hold exactly two space-separated integers; any other field count leaves the
        // ok flags false and fails.
        const QStringList f2 = line.split(' ', Qt::SkipEmptyParts);
        bool okF = false, okL = false;
        const int kHz = f2.size() == 2 ? f2[0].toInt(&okF) : 0;
        const int level = f2.size() == 2 ? f2[1].toInt(&okL) : 0;
        // Frequencies rise strictly: the comparison interpolates between neighbours.
        if (!okF || !okL || (!points->empty() && kHz <= points->back().FrequencyKHz))
            return fail(QStringLiteral("bad line: %1").arg(line.left(40)));
        points->push_back({double(kHz), double(level)});
    }
    return true;
}

std::vector<TBandDifference> CompareWithBaseline(const std::vector<TBandPoint>& baseline,
                                                 const std::vector<TBandPoint>& current, double threshold)
{
    std::vector<TBandDifference> out;
    // The threshold is at least 1 hundredth of a dB.
    threshold = std::max(threshold, 1.0);
    bool inRun = false;
    int sign = 0;
    double best = 0;
    TBandDifference run;
    // Closing pushes the run's entry, which is the point with the strongest level seen so far.
    const auto close = [&] {
        if (inRun)
            out.push_back(run);
        inRun = false;
    };
    for (const TBandPoint& p : current) {
        double base = 0;
        // A point outside the baseline's range ends any open run.
        if (!LevelAt(baseline, p.FrequencyKHz, &base)) {
            close();
            continue;
        }
        const double diff = p.Level - base;
        // A zero difference counts as negative.
        const int s = diff > 0 ? 1 : -1;
        // Hysteresis example with threshold 1000: a run opened at a difference of 1200 continues
        // while the same-signed difference stays at or above 500. A sign flip, or a drop below
        // 500, closes it, and the same point may open a new run just below.
        if (inRun && (s != sign || std::abs(diff) < threshold / 2))
            close();
        if (!inRun && std::abs(diff) >= threshold) {
            inRun = true;
            sign = s;
            // best drops to -1 so the run's first point, at any level above that, becomes its
            // entry.
            best = -1;
        }
        // The carrier sits where the stronger of the two scans peaks, not where the noise
        // happens to make the difference largest.
        if (inRun && std::max(p.Level, base) > best) {
            best = std::max(p.Level, base);
            // The entry is rewritten at each new top. Appeared is set when the current level is
            // above the baseline.
            run = {int(std::lround(p.FrequencyKHz)), base, p.Level, s > 0};
        }
    }
    // A run still open after the last point is kept.
    close();
    return out;
}
