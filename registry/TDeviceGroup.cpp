/*
 * Converts a group name to and from the GROUPS.CONFIG blob: a little-endian int32 byte count, then
 * the code-page bytes.
 */
#include "registry/TDeviceGroup.h"
#include "link/CodePage.h"
#include <QtEndian>
#include <cstring>

QByteArray TDeviceGroup::EncodeRecord(const QString& name)
{
    const QByteArray bytes = ToCodePage(name);
    QByteArray out(4, '\0');
    qToLittleEndian<int32_t>(int32_t(bytes.size()), out.data());
    return out + bytes;
}

QString TDeviceGroup::DecodeRecord(const QByteArray& blob)
{
    if (blob.size() < 4)
        return QString();
    const int32_t n = qFromLittleEndian<int32_t>(blob.constData());
    const qsizetype avail = blob.size() - 4;
    // For example, a prefix of 10 followed by only 6 bytes takes 6.
    const qsizetype take = n < 0 ? avail : qMin<qsizetype>(n, avail);
    return FromCodePage(blob.mid(4, take));
}
