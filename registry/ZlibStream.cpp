/*
 * Wraps zlib for whole in-memory buffers. Compression is one compress2 call into a
 * worst-case-sized buffer, cut to the real length. Decompression inflates in 64 KiB chunks and
 * succeeds only when the stream reaches its end.
 */
#include "registry/ZlibStream.h"
#include <zlib.h>
#include <algorithm>

QByteArray ZlibCompress(const QByteArray& data)
{
    // compressBound is zlib's worst-case size for this input, so the single compress2 call has
    // room; len comes back as the bytes actually written.
    uLongf len = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(len), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(data.constData()),
                  uLong(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return QByteArray();
    out.truncate(qsizetype(len));
    return out;
}

bool ZlibDecompress(const QByteArray& stream, QByteArray& out, QString* error)
{
    out.clear();
    z_stream z {};
    if (inflateInit(&z) != Z_OK) {
        if (error)
            *error = QStringLiteral("zlib could not start");
        return false;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = uInt(stream.size());
    char buffer[65536];
    int rc = Z_OK;
    // Any result other than Z_OK ends the loop. Since only Z_STREAM_END counts as success, a
    // truncated or corrupt stream yields false and an empty out.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof(buffer);
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_OK || rc == Z_STREAM_END)
            out.append(buffer, qsizetype(sizeof(buffer) - z.avail_out));
        else if (rc == Z_BUF_ERROR && z.avail_in == 0)
            break; // the input ended before the stream did
    }
    const bool ok = rc == Z_STREAM_END;
    if (!ok && error)
        *error = z.msg ? QString::fromLatin1(z.msg) : QStringLiteral("incomplete zlib stream");
    inflateEnd(&z);
    if (!ok)
        out.clear();
    return ok;
}
