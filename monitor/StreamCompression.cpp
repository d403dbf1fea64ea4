#include "monitor/StreamCompression.h"
#include <QIODevice>
#include <zlib.h>

namespace {

constexpr qint64 kChunk = 64 * 1024;

// Ends the zlib stream however the function is left.
class TZStream {
public:
    explicit TZStream(bool deflating) : deflating_(deflating)
    {
        ok_ = (deflating ? deflateInit(&z_, Z_DEFAULT_COMPRESSION) : inflateInit(&z_)) == Z_OK;
    }
    ~TZStream()
    {
        if (ok_)
            deflating_ ? deflateEnd(&z_) : inflateEnd(&z_);
    }
    TZStream(const TZStream&) = delete;
    TZStream& operator=(const TZStream&) = delete;
    bool ok() const { return ok_; }
    z_stream* operator->() { return &z_; }
    z_stream* get() { return &z_; }

private:
    z_stream z_{};
    bool deflating_;
    bool ok_ = false;
};

} // namespace

bool CompressStream(QIODevice& source, QIODevice& target)
{
    if (!source.isSequential() && !source.seek(0))
        return false;
    TZStream z(true);
    if (!z.ok())
        return false;
    QByteArray in;
    QByteArray out(int(kChunk), Qt::Uninitialized);
    int flush = Z_NO_FLUSH;
    do {
        in = source.read(kChunk);
        if (in.isEmpty() && !source.atEnd())
            return false;
        flush = source.atEnd() ? Z_FINISH : Z_NO_FLUSH;
        z->next_in = reinterpret_cast<Bytef*>(in.data());
        z->avail_in = uInt(in.size());
        do {
            z->next_out = reinterpret_cast<Bytef*>(out.data());
            z->avail_out = uInt(out.size());
            if (deflate(z.get(), flush) == Z_STREAM_ERROR)
                return false;
            const qint64 have = out.size() - qint64(z->avail_out);
            if (have > 0 && target.write(out.constData(), have) != have)
                return false;
        } while (z->avail_out == 0);
    } while (flush != Z_FINISH);
    return true;
}

bool DecompressStream(QIODevice& source, QIODevice& target)
{
    if (source.atEnd())
        return true;
    TZStream z(false);
    if (!z.ok())
        return false;
    // Collected first so that a damaged stream leaves the target untouched.
    QByteArray result;
    QByteArray out(int(kChunk), Qt::Uninitialized);
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        QByteArray in = source.read(kChunk);
        if (in.isEmpty())
            return false; // ended before the stream did
        z->next_in = reinterpret_cast<Bytef*>(in.data());
        z->avail_in = uInt(in.size());
        do {
            z->next_out = reinterpret_cast<Bytef*>(out.data());
            z->avail_out = uInt(out.size());
            rc = inflate(z.get(), Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return false;
            result.append(out.constData(), out.size() - qsizetype(z->avail_out));
        } while (z->avail_out == 0 && rc != Z_STREAM_END);
    }
    if (target.write(result) != result.size())
        return false;
    return target.isSequential() || target.seek(0);
}
