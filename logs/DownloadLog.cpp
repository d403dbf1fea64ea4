/*
 * Lays out the download log tree and writes to it. DayFolder and DeviceFolder build and create
 * folders, and each falls back to its parent folder when creation fails. SafePart turns any
 * outside text into one path part. SaveRawCopy checks every part of a remote name against SafePart
 * before writing under the device folder. AppendLine serialises all appends in the process through
 * one mutex.
 */
#include "logs/DownloadLog.h"
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTime>
#include <mutex>

namespace {

std::mutex& FileLock()
{
    // A function-local static, created on first use and shared by every caller of AppendLine.
    static std::mutex m;
    return m;
}

} // namespace

namespace DownloadLog {

QString TimeStamp()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

QString DayFolder(const QString& programDir, const QDate& day)
{
    const QString dir = QDir(programDir).filePath(QStringLiteral("logs/") + day.toString(QStringLiteral("dd_MM_yy")));
    // When mkpath fails, the files land directly in programDir instead.
    return QDir().mkpath(dir) ? dir : programDir;
}

QString SafePart(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7F ? QChar(u'_') : c;
    int dots = 0;
    // Counts the leading dots and spaces, so "..x" becomes "__x".
    while (dots < out.size() && (out[dots] == u'.' || out[dots] == u' '))
        ++dots;
    out.replace(0, dots, QString(dots, u'_'));
    // Capped at 200 characters after the replacements.
    out = out.left(200);
    return out.isEmpty() ? QStringLiteral("_") : out;
}

QString DeviceFolder(const QString& programDir, const QString& alias, const QString& serial)
{
    const QString day = DayFolder(programDir);
    const QString dir = QDir(day).filePath(SafePart(alias + u'_' + serial));
    return QDir().mkpath(dir) ? dir : day;
}

bool AppendLine(const QString& file, const QString& line)
{
    // One process-wide lock covers all files, so the lines of two jobs never mix.
    std::lock_guard lk(FileLock());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = line.toUtf8() + "\r\n";
    return f.write(bytes) == bytes.size();
}

QString Masked(const QString& line, const QString& password)
{
    if (password.isEmpty())
        return line;
    QString out = line;
    return out.replace(password, QStringLiteral("***"));
}

QString SaveRawCopy(const QString& programDir, const QString& alias, const QString& serial, const QString& fullName,
                    const QByteArray& data, QString* why)
{
    // The receiver's names use backslashes; the empty part before the leading backslash is
    // skipped.
    const QStringList parts = fullName.split(u'\\', Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        // A part that SafePart would change, or a dot name, rejects the whole name instead of
        // being rewritten, so the stored tree matches the remote one.
        if (p != SafePart(p) || p == QLatin1String("..") || p == QLatin1String(".")) {
            if (why)
                *why = QStringLiteral("unsafe name %1").arg(fullName);
            return {};
        }
    }
    if (parts.isEmpty()) {
        if (why)
            *why = QStringLiteral("no file name");
        return {};
    }
    QString dir = DeviceFolder(programDir, alias, serial);
    // All parts but the last are folders: \2013\JAN\05.log gives devicefolder/2013/JAN.
    for (int i = 0; i + 1 < parts.size(); ++i)
        dir = QDir(dir).filePath(parts[i]);
    if (!QDir().mkpath(dir)) {
        if (why)
            *why = QStringLiteral("cannot create %1").arg(dir);
        return {};
    }
    const QString name = parts.last();
    QString path = QDir(dir).filePath(name);
    // An existing file is kept: when 05.log is taken, the copy becomes 01_05.log, then 02_05.log,
    // and so on up to 9999.
    for (int n = 1; QFile::exists(path); ++n) {
        if (n > 9999) {
            if (why)
                *why = QStringLiteral("no free name for %1 in %2").arg(name, dir);
            return {};
        }
        path = QDir(dir).filePath(QString::asprintf("%.2d_", n) + name);
    }
    // Written under a temporary name and renamed, so a copy is never left cut short.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        if (why)
            *why = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return {};
    }
    return path;
}

} // namespace DownloadLog
