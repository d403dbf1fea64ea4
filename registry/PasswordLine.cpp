/*
 * Reads a password from the first line of a named file, or from standard input when no path is
 * given.
 */
#include "registry/PasswordLine.h"
#include <QFile>
#include <QRegularExpression>
#include <cstdio>

bool ReadPasswordLine(const QString& path, QString& password, QString* error)
{
    QFile f;
    const bool ok = path.isEmpty() ? f.open(stdin, QIODevice::ReadOnly) : (f.setFileName(path), f.open(QIODevice::ReadOnly));
    if (!ok) {
        *error = QStringLiteral("cannot read the password: %1").arg(f.errorString());
        return false;
    }
    // Only a trailing run of CR and LF characters is cut, so "secret\r\n" becomes "secret" while
    // spaces and a missing line end are left as they are.
    password = QString::fromUtf8(f.readLine()).remove(QRegularExpression(QStringLiteral("[\\r\\n]+$")));
    return true;
}
