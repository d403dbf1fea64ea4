/*
 * Checks CompressStream and DecompressStream on QBuffer-backed devices. SampleData makes
 * reproducible log-like input. The Compressed and Decompressed helpers wrap byte arrays in
 * buffers, so each test can run a round trip and confirm that the output is plain zlib that zlib's
 * own uncompress accepts. The tests also check where each call reads and writes on its devices.
 * Empty input must succeed, while truncated, damaged or foreign data must fail without writing
 * anything.
 */
#include "monitor/StreamCompression.h"
#include <QBuffer>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

QByteArray SampleData(int size)
{
    // Log-like text with some noise, larger than one 64 KiB chunk when asked.
    QByteArray data;
    // A fixed seed makes the data identical on every run, so a failing size reproduces exactly.
    QRandomGenerator rng(42);
    while (data.size() < size)
        data += QByteArray::number(rng.bounded(100000)) + ";98.10;+75.2;RDS;\r\n";
    // Lines are appended whole, so the loop can overshoot; truncation trims the result to exactly
    // the size asked for.
    data.truncate(size);
    return data;
}

QByteArray Compressed(const QByteArray& plain)
{
    // QBuffer works on a non-const array, so the input is copied first.
    QByteArray src = plain;
    QBuffer in(&src);
    in.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    // Asserted inside the helper so that every caller reports a failed compression while still
    // getting whatever was written.
    EXPECT_TRUE(CompressStream(in, target));
    return out;
}

QByteArray Decompressed(const QByteArray& packed, bool* ok)
{
    QByteArray src = packed;
    QBuffer in(&src);
    in.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::ReadWrite);
    *ok = DecompressStream(in, target);
    return out;
}

TEST(StreamCompressionTest, RoundTripsSmallAndMultiChunkData)
{
    // 300 KiB spans several 64 KiB chunks, while 0 and 1 exercise the smallest inputs.
    for (int size : {0, 1, 1000, 300 * 1024}) {
        const QByteArray plain = SampleData(size);
        const QByteArray packed = Compressed(plain);
        // Plain zlib format: the library's own one-shot inflate reads it.
        QByteArray check(qMax(size, 1), '\0');
        // The buffer holds at least one byte, so uncompress has room even when size is 0. On
        // return, len holds the number of bytes actually written.
        uLongf len = uLongf(check.size());
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(check.data()), &len,
                             reinterpret_cast<const Bytef*>(packed.constData()), uLong(packed.size())),
                  Z_OK) << size;
        EXPECT_EQ(check.left(qsizetype(len)), plain);
        bool ok = false;
        EXPECT_EQ(Decompressed(packed, &ok), plain) << size;
        EXPECT_TRUE(ok);
    }
}

TEST(StreamCompressionTest, CompressReadsFromStartAndWritesAtTargetPosition)
{
    QByteArray src = "hello hello hello";
    QBuffer in(&src);
    in.open(QIODevice::ReadOnly);
    in.seek(src.size()); // the whole source counts, wherever it stands
    QByteArray out = "HEAD";
    QBuffer target(&out);
    target.open(QIODevice::ReadWrite);
    // Writing starts at offset 4, so the existing "HEAD" must survive in front of the compressed
    // bytes.
    target.seek(4);
    ASSERT_TRUE(CompressStream(in, target));
    EXPECT_TRUE(out.startsWith("HEAD"));

    // Decompression starts at the source's position and leaves the target at its start.
    QBuffer packed(&out);
    packed.open(QIODevice::ReadOnly);
    packed.seek(4);
    QByteArray plain;
    QBuffer result(&plain);
    result.open(QIODevice::ReadWrite);
    ASSERT_TRUE(DecompressStream(packed, result));
    EXPECT_EQ(plain, src);
    EXPECT_EQ(result.pos(), 0);
    EXPECT_EQ(result.readAll(), src);
}

TEST(StreamCompressionTest, DecompressWritesNothingForEmptyOrBrokenInput)
{
    bool ok = false;
    // Empty input counts as success and writes nothing.
    EXPECT_TRUE(Decompressed(QByteArray(), &ok).isEmpty());
    EXPECT_TRUE(ok);

    const QByteArray packed = Compressed(SampleData(5000));
    // Half the compressed bytes make a stream that ends early. The call must fail and leave the
    // target empty.
    EXPECT_TRUE(Decompressed(packed.left(packed.size() / 2), &ok).isEmpty()); // truncated
    EXPECT_FALSE(ok);

    QByteArray damaged = packed;
    // XOR with 0x55 flips four bits of byte 10, inside the compressed data. That must also fail
    // without output.
    damaged[10] = char(damaged[10] ^ 0x55);
    EXPECT_TRUE(Decompressed(damaged, &ok).isEmpty());
    EXPECT_FALSE(ok);

    EXPECT_TRUE(Decompressed("not zlib at all", &ok).isEmpty());
    EXPECT_FALSE(ok);
}

} // namespace
