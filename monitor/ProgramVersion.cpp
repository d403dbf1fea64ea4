/*
 * Shapes the build-time version string into two or four dot-separated parts.
 */
#include "monitor/ProgramVersion.h"
#include <QStringList>

#ifndef QM_VERSION
#define QM_VERSION ""
#endif

QString ProgramVersion(bool full)
{
    const QString version = QStringLiteral(QM_VERSION);
    if (version.isEmpty())
        return {};
    QStringList parts = version.split(QLatin1Char('.'));
    const int count = full ? 4 : 2;
    while (parts.size() < count)
        parts << QStringLiteral("0");
    return parts.mid(0, count).join(QLatin1Char('.'));
}
