// The data-port framing: the stream arrives in pieces of any size, and the packets must come
// out the same whatever the cut. Input: one byte n, then n piece sizes (used in turn), then the
// stream (at most 512 bytes).
#include "fuzz/FuzzTarget.h"
#include "link/TProtocolAutomata.h"
#include <stdexcept>
#include <vector>

namespace {

struct TCollector {
    std::vector<QByteArray> Packets;
    void OnPackets(const TChangeArray& batch, int32_t count)
    {
        QM_FUZZ_CHECK(count > 0 && count <= int32_t(batch.size()));
        for (int i = 0; i < count; ++i) {
            QM_FUZZ_CHECK(batch[size_t(i)].Flag == 0);
            Packets.push_back(batch[size_t(i)].Data);
        }
    }
};

// The framing in its plainest form: a length byte (0 skipped), then that many payload bytes.
std::vector<QByteArray> Frames(const QByteArray& stream, int& pendingBytes)
{
    std::vector<QByteArray> out;
    int i = 0;
    pendingBytes = 0;
    while (i < stream.size()) {
        const int n = uint8_t(stream[i++]);
        if (n == 0)
            continue;
        if (i + n > stream.size()) {
            pendingBytes = int(stream.size()) - i;
            break;
        }
        out.push_back(stream.mid(i, n));
        i += n;
    }
    return out;
}

} // namespace

QM_FUZZ_TARGET(automaton)
{
    QmFuzz::TInput in(data, size);
    const QByteArray plan = in.Take(in.U8() % 16);
    // A few dozen frames show every cut; longer streams only slow the run down.
    const QByteArray stream = in.Take(512);

    TPAQM7100 automaton;
    TCollector got;
    automaton.SetPacketsEvent(&got, &TCollector::OnPackets);
    int at = 0;
    for (int k = 0; at < stream.size(); ++k) {
        const int piece = plan.isEmpty() ? int(stream.size()) : uint8_t(plan[k % plan.size()]);
        const int n = qMin(piece, int(stream.size()) - at);
        automaton.Feed(stream.constData() + at, n - 1, n);
        at += n;
        if (k > stream.size() + 1)
            break; // zero-sized pieces only: nothing more will be fed
    }
    if (at < stream.size())
        automaton.Feed(stream.mid(at));

    int pending = 0;
    const std::vector<QByteArray> want = Frames(stream, pending);
    QM_FUZZ_CHECK(got.Packets == want);

    // Every packet travels back through Encode unchanged.
    TPAQM7100 echo;
    TCollector back;
    echo.SetPacketsEvent(&back, &TCollector::OnPackets);
    QByteArray frame;
    for (const QByteArray& p : want) {
        echo.Encode(p, int(p.size()) - 1, frame);
        QM_FUZZ_CHECK(frame.size() == p.size() + 1);
        echo.Feed(frame);
    }
    QM_FUZZ_CHECK(back.Packets == want);

    // Payloads a frame cannot carry are refused, never cut.
    if (stream.size() > 255) {
        bool refused = false;
        try {
            echo.Encode(stream, int(stream.size()) - 1, frame);
        } catch (const std::length_error&) {
            refused = true;
        }
        QM_FUZZ_CHECK(refused);
    }
}
