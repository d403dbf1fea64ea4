/*
 * Splits the text at every '.' and reads piece n as decimal; the last piece never counts, since no
 * '.' follows it.
 */
#include "monitor/VersionField.h"
#include <QStringList>

int VersionField(const QString& text, int n)
{
    if (n < 0)
        return 0;
    const QStringList parts = text.split(QLatin1Char('.'));
    if (n >= parts.size() - 1)
        return 0; // no '.' after it
    bool ok = false;
    const int v = parts[n].toInt(&ok, 10);
    return ok ? v : 0;
}
