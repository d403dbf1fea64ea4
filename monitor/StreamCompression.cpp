/*
 * Moves whole streams through zlib in memory: everything is read, or inflated, before anything is
 * written, so a read or inflate failure leaves the target unwritten.
 */
#include "monitor/StreamCompression.h"
#include "registry/ZlibStream.h"
#include <QIODevice>

bool CompressStream(QIODevice& source, QIODevice& target)
{
    // A sequential source cannot seek and is read from where it stands.
    if (!source.isSequential() && !source.seek(0))
        return false;
    const QByteArray data = source.readAll();
    if (!source.atEnd())
        return false;
    const QByteArray packed = ZlibCompress(data);
    if (packed.isEmpty())
        return false;
    return target.write(packed) == packed.size();
}

bool DecompressStream(QIODevice& source, QIODevice& target)
{
    if (source.atEnd())
        return true;
    QByteArray result;
    // Inflated first so that a damaged stream leaves the target untouched.
    if (!ZlibDecompress(source.readAll(), result))
        return false;
    if (target.write(result) != result.size())
        return false;
    return target.isSequential() || target.seek(0);
}
