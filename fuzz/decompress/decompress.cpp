// zlib streams as stored for the map picture and the downloaded log files: damaged, cut short,
// with trailing bytes, or inflating to far more than they hold.
#include "fuzz/FuzzTarget.h"
#include "monitor/StreamCompression.h"
#include "registry/ZlibStream.h"
#include <QBuffer>

QM_FUZZ_TARGET(decompress)
{
    const QByteArray stream(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray out;
    QString error;
    const bool ok = ZlibDecompress(stream, out, &error);
    QM_FUZZ_CHECK(ok ? error.isEmpty() : (out.isEmpty() && !error.isEmpty()));

    // The stream helper agrees, and leaves its target untouched when the stream is damaged.
    QByteArray sourceBytes = stream;
    QBuffer source(&sourceBytes);
    source.open(QIODevice::ReadOnly);
    QByteArray targetBytes("kept");
    QBuffer target(&targetBytes);
    target.open(QIODevice::ReadWrite);
    target.seek(targetBytes.size());
    const bool streamed = DecompressStream(source, target);
    if (stream.isEmpty()) {
        QM_FUZZ_CHECK(streamed && targetBytes == "kept");
        return;
    }
    QM_FUZZ_CHECK(streamed == ok);
    QM_FUZZ_CHECK(targetBytes == (ok ? "kept" + out : QByteArray("kept")));
    if (ok)
        QM_FUZZ_CHECK(target.pos() == 0);

    // What inflates also travels back (kept small: a 4 KB input may inflate to megabytes).
    if (ok && out.size() <= 65536) {
        QByteArray again;
        QM_FUZZ_CHECK(ZlibDecompress(ZlibCompress(out), again) && again == out);
    }
}
