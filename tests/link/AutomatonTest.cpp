// The packet automaton: framing in any chunking, batching, reset and encoding.
#include "link/TProtocolAutomata.h"
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// One delivery from the automaton, as parallel vectors indexed by packet.
struct Batch {
    std::vector<QByteArray> payloads;
    std::vector<TDateTime> stamps;
    std::vector<int32_t> flags;
};

// Collects what PacketsEvent hands out, copying the reused batch as listeners must.
struct Collector {
    std::vector<Batch> calls;
    // Copies the first n elements of a, because the array is reused for the next batch.
    void OnPackets(const TChangeArray& a, int32_t n)
    {
        Batch b;
        for (int i = 0; i < n; ++i) {
            b.payloads.push_back(a[size_t(i)].Data);
            b.stamps.push_back(a[size_t(i)].TimeStamp);
            b.flags.push_back(a[size_t(i)].Flag);
        }
        calls.push_back(b);
    }
    // Flattens every delivery into one list, for tests where the split into batches does not
    // matter.
    std::vector<QByteArray> All() const
    {
        std::vector<QByteArray> out;
        for (const Batch& b : calls)
            out.insert(out.end(), b.payloads.begin(), b.payloads.end());
        return out;
    }
};

class AutomatonTest : public ::testing::Test {
protected:
    // Every fixture test wires pa to col, so each PacketsEvent lands in col.calls.
    void SetUp() override { pa.SetPacketsEvent(&col, &Collector::OnPackets); }
    void Feed(const QByteArray& bytes) { pa.Feed(bytes); }
    TPAQM7100 pa;
    Collector col;
};

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

TEST_F(AutomatonTest, NameAndVersion)
{
    EXPECT_EQ(pa.Name(), "PA_QM7100");
    EXPECT_EQ(pa.Version(), 514);
}

TEST_F(AutomatonTest, ChunkingsOfTheSameStream)
{
    // Each case: the chunks fed, then the payloads expected from each Feed call that delivers.
    const struct {
        const char* name;
        std::vector<const char*> chunks;
        std::vector<std::vector<const char*>> deliveries;
    } cases[] = {
        {"two frames in one chunk", {"00034142430110"}, {{"414243", "10"}}},
        {"second frame completed by the next chunk", {"000341424301", "10"}, {{"414243"}, {"10"}}},
        {"length without its payload", {"00034142430210"}, {{"414243"}}},
        {"three frames in one chunk", {"01aa02bbbb03cccccc"}, {{"aa", "bbbb", "cccccc"}}},
        {"split inside a frame", {"0341", "42", "43"}, {{"414243"}}},
        {"split after the length", {"03", "414243"}, {{"414243"}}},
        {"zero bytes around and between", {"000000014100000142", "0000"}, {{"41", "42"}}},
        {"only zero bytes", {"000000"}, {}},
        {"empty chunk", {""}, {}},
    };
    // Example from the first case: 00 03 414243 01 10 has a skipped zero byte, a length of 3
    // taking 414243, then a length of 1 taking 10. In the length-without-payload case, 02 has only
    // 10 left, so that frame never completes.
    for (const auto& c : cases) {
        TPAQM7100 a;
        Collector got;
        a.SetPacketsEvent(&got, &Collector::OnPackets);
        for (const char* chunk : c.chunks)
            a.Feed(Hex(chunk));
        // Feed calls that complete no frame raise no event, so the only-zeros and empty-chunk
        // cases expect no calls at all.
        ASSERT_EQ(got.calls.size(), c.deliveries.size()) << c.name;
        for (size_t i = 0; i < c.deliveries.size(); ++i) {
            ASSERT_EQ(got.calls[i].payloads.size(), c.deliveries[i].size()) << c.name;
            for (size_t j = 0; j < c.deliveries[i].size(); ++j) {
                EXPECT_EQ(got.calls[i].payloads[j], Hex(c.deliveries[i][j])) << c.name;
                EXPECT_EQ(got.calls[i].flags[j], 0) << c.name;
            }
        }
    }
}

TEST_F(AutomatonTest, SplitFrameIsStampedWhenItCompletes)
{
    // The stamp is taken when the last byte arrives, so it cannot be earlier than a time read
    // between the two feeds.
    Feed(Hex("0341"));
    const TDateTime between = NowDateTime();
    Feed(Hex("4243"));
    ASSERT_EQ(col.calls.size(), 1u);
    EXPECT_GE(col.calls[0].stamps[0], between);
    EXPECT_LE(col.calls[0].stamps[0], NowDateTime());
}

TEST_F(AutomatonTest, OnlyTheFirstSizeBytesAreUsed)
{
    const QByteArray bytes = Hex("0141ff0142");
    // The high index covers all five bytes but size is 2, so only 01 41 is read; the FF would
    // otherwise start a 255-byte frame.
    pa.Feed(bytes.constData(), int(bytes.size()) - 1, 2);
    ASSERT_EQ(col.All(), std::vector<QByteArray>{Hex("41")});
}

TEST_F(AutomatonTest, ResetForgetsAHalfReceivedFrame)
{
    // 05 announces five bytes and only three arrive; without the reset, 44 45 would complete that
    // frame instead of 02 starting a new one.
    Feed(Hex("05414243"));
    pa.Reset();
    Feed(Hex("0244450146"));
    EXPECT_EQ(col.All(), (std::vector<QByteArray>{Hex("4445"), Hex("46")}));
}

TEST_F(AutomatonTest, LargestFrameAndBatchesBeyondTheInitialCapacity)
{
    // A 0xFF length byte with 255 payload bytes is the largest frame, followed by 600 one-byte
    // frames, so the single event carries 601 payloads.
    QByteArray stream = char(0xFF) + QByteArray(255, 'x');
    for (int i = 0; i < 600; ++i) // more packets in one chunk than the batch starts with
        stream += Hex("0107");
    Feed(stream);
    ASSERT_EQ(col.calls.size(), 1u);
    ASSERT_EQ(col.calls[0].payloads.size(), 601u);
    EXPECT_EQ(col.calls[0].payloads[0], QByteArray(255, 'x'));
    EXPECT_EQ(col.calls[0].payloads[600], Hex("07"));
}

TEST_F(AutomatonTest, KeptPayloadsSurviveTheNextBatch)
{
    std::vector<QByteArray> kept;
    // The payloads are stored straight from the event; the second Feed reuses the batch, yet the
    // first payload kept must still read 4142.
    auto keep = [&](const TChangeArray& a, int32_t n) {
        for (int i = 0; i < n; ++i)
            kept.push_back(a[size_t(i)].Data); // a shared copy, not a deep one
    };
    pa.SetPacketsEvent(std::string("keep"), keep);
    Feed(Hex("024142"));
    Feed(Hex("024344"));
    EXPECT_EQ(kept, (std::vector<QByteArray>{Hex("4142"), Hex("4344")}));
}

TEST_F(AutomatonTest, Encode)
{
    // Encode takes the payload's last index, not a length: high 2 sends three bytes behind length
    // 03, high 254 sends 255 bytes behind FF, and high -1 sends an empty frame, a lone 00.
    QByteArray out;
    pa.Encode(Hex("414243"), 2, out);
    EXPECT_EQ(out, Hex("03414243"));
    pa.Encode(QByteArray(255, 'y'), 254, out);
    EXPECT_EQ(out, char(0xFF) + QByteArray(255, 'y'));
    pa.Encode(QByteArray(), -1, out);
    EXPECT_EQ(out, Hex("00"));
    pa.Encode(Hex("41424344"), 1, out); // only payload[0..high]
    EXPECT_EQ(out, Hex("024142"));
    EXPECT_EQ(pa.EncodeText(QStringLiteral("Status")), "\x06Status");

    // Payloads the frame cannot carry are refused, not truncated.
    EXPECT_THROW(pa.Encode(QByteArray(256, 'z'), 255, out), std::length_error);
    EXPECT_THROW(pa.Encode(Hex("41"), 5, out), std::length_error);
    EXPECT_THROW(pa.EncodeText(QString(300, QLatin1Char('a'))), std::length_error);
}

// Reference decoder: the framing rules applied to the whole stream at once.
std::vector<QByteArray> Decode(const QByteArray& s)
{
    std::vector<QByteArray> out;
    qsizetype i = 0;
    while (i < s.size()) {
        const int n = uint8_t(s[i++]);
        if (n == 0)
            continue;
        if (i + n > s.size())
            break;
        out.push_back(s.mid(i, n));
        i += n;
    }
    return out;
}

TEST_F(AutomatonTest, RandomStreamsInRandomChunksMatchTheReference)
{
    // A fixed seed makes every round reproducible from its round number.
    std::mt19937 rng(7100);
    for (int round = 0; round < 300; ++round) {
        // Arbitrary bytes (so lengths are random too) mixed with well-formed frames.
        QByteArray stream;
        const int parts = int(rng() % 40);
        for (int p = 0; p < parts; ++p) {
            // About one part in three is raw bytes, whose first byte acts as an arbitrary length
            // and can misalign the frames that follow.
            if (rng() % 3 == 0) {
                QByteArray junk(int(rng() % 300), Qt::Uninitialized);
                for (char& c : junk)
                    c = char(rng());
                stream += junk;
            } else {
                const int n = int(rng() % 256);
                QByteArray frame(n + 1, Qt::Uninitialized);
                frame[0] = char(n);
                for (int k = 1; k <= n; ++k)
                    frame[k] = char(rng());
                stream += frame;
            }
        }
        TPAQM7100 a;
        Collector got;
        a.SetPacketsEvent(&got, &Collector::OnPackets);
        qsizetype at = 0;
        while (at < stream.size()) {
            // Chunks run from 0 to 699 bytes; a size of 0 feeds an empty chunk, which does not
            // advance at, and the loop draws again.
            const int n = int(rng() % 700);
            // Each chunk in its own exact-size allocation, so ASan sees any read past it.
            std::vector<char> chunk(stream.constData() + at, stream.constData() + qMin(at + n, stream.size()));
            a.Feed(chunk.data(), int(chunk.size()) - 1, int(chunk.size()));
            at += qsizetype(chunk.size());
        }
        // The whole stream decoded at once must give the same payloads in the same order as any
        // chunked feeding.
        ASSERT_EQ(got.All(), Decode(stream)) << "round " << round;
    }
}

} // namespace
