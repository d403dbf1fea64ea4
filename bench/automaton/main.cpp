// Packet automaton throughput: Measurement frames (64-byte payload, 65 bytes on the wire) fed
// in random chunk sizes, against a plain memcpy of the same chunks measured in the same run.
// Usage: bench_automaton [frames] [runs]
#include "link/PacketIds.h"
#include "link/TProtocolAutomata.h"
#include <QByteArray>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed seconds from a to b as a double.
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Tallies what the automaton reports, so each run can prove that every frame was decoded before
// its time counts.
struct Counter {
    int64_t packets = 0;
    int64_t bytes = 0;
    // Receives a batch of n packets at a time and adds the payload size of each one.
    void OnPackets(const TChangeArray& a, int32_t n)
    {
        packets += n;
        for (int i = 0; i < n; ++i)
            bytes += a[size_t(i)].Data.size();
    }
};

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    // Each frame is one length byte and then payload bytes, the first being the Measurement id, so
    // a frame takes payload + 1 bytes.
    const int payload = PacketSize::MeasurementLong;

    // The fixed seed makes every run of the program build the same stream and the same chunk
    // split.
    std::mt19937 rng(7100);
    QByteArray stream;
    stream.reserve(qsizetype(frames) * (payload + 1));
    for (int f = 0; f < frames; ++f) {
        stream += char(payload);
        stream += char(uint8_t(Measurement));
        for (int i = 1; i < payload; ++i)
            stream += char(rng());
    }
    // Chunk sizes as socket reads produce them: anything from one byte to a full buffer.
    std::vector<int> chunks;
    for (qsizetype at = 0; at < stream.size();) {
        // Each chunk is 1 to 4096 bytes, clipped to what is left: with 100 bytes left and a draw
        // of 3000, the last chunk is 100.
        const int n = int(std::min<qsizetype>(1 + rng() % 4096, stream.size() - at));
        chunks.push_back(n);
        at += n;
    }

    std::vector<char> sink(4096);
    double bestCopy = 1e9, bestFeed = 1e9;
    for (int r = 0; r < runs; ++r) {
        auto t0 = Clock::now();
        const char* p = stream.constData();
        for (int n : chunks) {
            std::memcpy(sink.data(), p, size_t(n));
            // The empty asm takes sink as an input and clobbers memory, so the compiler cannot
            // drop a copy whose result is never read.
            asm volatile("" : : "r"(sink.data()) : "memory"); // keep the copy
            p += n;
        }
        auto t1 = Clock::now();
        bestCopy = std::min(bestCopy, Seconds(t0, t1));

        // A fresh automaton and counter for each run, so no partial frame or count carries over
        // from the previous run.
        TPAQM7100 pa;
        Counter c;
        pa.SetPacketsEvent(&c, &Counter::OnPackets);
        t0 = Clock::now();
        p = stream.constData();
        for (int n : chunks) {
            pa.Feed(p, n - 1, n);
            p += n;
        }
        t1 = Clock::now();
        // A run that decoded fewer packets or bytes than were built ends the program with exit
        // code 1 instead of reporting a time.
        if (c.packets != frames || c.bytes != int64_t(frames) * payload) {
            std::fprintf(stderr, "decoded %lld packets, expected %d\n", (long long)c.packets, frames);
            return 1;
        }
        bestFeed = std::min(bestFeed, Seconds(t0, t1));
    }

    // Packets per second from the fastest run; 200000 frames in 20 ms gives 10 M packets/s.
    const double pps = frames / bestFeed;
    std::printf("frames %d, %zu chunks (1..4096 bytes), best of %d runs\n", frames, chunks.size(), runs);
    std::printf("memcpy of the same chunks: %.3f ms (%.0f MB/s)\n", bestCopy * 1e3, stream.size() / bestCopy / 1e6);
    std::printf("automaton:                 %.3f ms, %.2f M packets/s (%.0f MB/s)\n", bestFeed * 1e3, pps / 1e6, stream.size() / bestFeed / 1e6);
    std::printf("automaton / memcpy time:   %.1f\n", bestFeed / bestCopy);
    std::printf("goal >= 5 M packets/s: %s\n", pps >= 5e6 ? "met" : "NOT met");
    return 0;
}
