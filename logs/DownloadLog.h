#pragma once
// The download jobs' files under the program's logs/ folder: one folder per day ("dd_mm_yy")
// with the general log LogMngr.log and, per device, a folder "alias_serial" holding ftp.log and
// the raw copies of fetched files in the receiver's tree. Every path part that comes from the
// registry or a receiver is made a plain name first, so nothing lands outside logs/.
#include <QByteArray>
#include <QDate>
#include <QString>

namespace DownloadLog {

// "hh:nn:ss.zzz" of now.
QString TimeStamp();
// programDir/logs/dd_mm_yy, created with its parents; programDir itself when that fails.
QString DayFolder(const QString& programDir, const QDate& day = QDate::currentDate());
// A registry or receiver text as one path part: separators, ':', control characters and
// leading dots become "_"; never empty.
QString SafePart(const QString& text);
// The device's folder in the day folder, created; the day folder when that fails.
QString DeviceFolder(const QString& programDir, const QString& alias, const QString& serial);
// Appends the line and CR LF; lines of several jobs never interleave. False on a write failure.
bool AppendLine(const QString& file, const QString& line);
// A line for a text log: the password, wherever it appears, becomes "***".
QString Masked(const QString& line, const QString& password);
// Writes a raw copy: device folder + the directory part of fullName (\2013\JAN\05.log), the
// remote file name, or "01_", "02_", ... before it when taken. Every part of fullName must be a
// plain name (the walker admits no other). The written path, or empty with why set.
QString SaveRawCopy(const QString& programDir, const QString& alias, const QString& serial, const QString& fullName,
                    const QByteArray& data, QString* why = nullptr);

} // namespace DownloadLog
