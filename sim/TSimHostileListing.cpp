/*
 * Builds the hostile rows. Each raw name from Names follows the date, time and size columns of an
 * ordinary row, and the rows alternate between file and folder, starting with a file.
 */
#include "sim/TSimHostileListing.h"
#include "sim/TSimFtpServer.h"

namespace TSimHostileListing {

QList<QByteArray> Names()
{
    return {QByteArray("../../etc/passwd"),      QByteArray("/etc/passwd"), QByteArray("..\\..\\evil.log"),
            QByteArray("C:\\evil.log"),           QByteArray("c:evil.log"),  QByteArray("nul\0evil.log", 12),
            QByteArray(300, 'x') + ".log",        QByteArray(".."),          QByteArray("..\\"),
            QByteArray(" ../evil.log")};
}

QByteArray Lines(const QDateTime& now)
{
    QByteArray out;
    bool folder = false;
    for (const QByteArray& name : Names()) {
        // The column layout of an ordinary line, with the raw name bytes after it.
        QByteArray line = TSimFtpServer::ListingLine(now, folder, 1234, QStringLiteral("x"));
        // The placeholder name "x" is chopped off so the raw name bytes, NUL included, land in the
        // name column.
        line.chop(1);
        out += line + name + "\r\n";
        folder = !folder;
    }
    return out;
}

} // namespace TSimHostileListing
