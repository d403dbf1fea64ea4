#include "app/TVendor.h"
#include <QStringList>

QString ProgramVersion()
{
    QStringList parts = QString::fromLatin1(QM_VERSION).split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(QLatin1Char('.'));
}
