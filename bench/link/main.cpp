// One connection receiving Measurement frames (64-byte payload) from a loopback peer that
// sends as fast as it can, through the link's poller and delivery queue to the main thread and
// the automaton. Reports packets/s and the delay from a chunk's arrival stamp to the handling
// of its packets, against the bare socket read rate of the same stream in the same run.
// Three set-ups: the polling as first designed (10 ms sleeps on empty reads, unbounded queue),
// waiting in poll() with an unbounded queue, and the shipped one (poll() plus a bounded backlog).
// Usage: bench_link [seconds per set-up] [backlog of the shipped set-up, default its own]
#include "link/PacketIds.h"
#include "link/TConnTCPfun.h"
#include "link/TProtocolAutomata.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPayload = PacketSize::MeasurementLong;
constexpr int kFramesPerWrite = 64;

// Listens on loopback; once a client connects, writes frames until stopped.
class Sender {
public:
    Sender()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(m_listen, 1);
        socklen_t len = sizeof sa;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
        port = ntohs(sa.sin_port);
        QByteArray frame(kPayload + 1, 'm');
        frame[0] = char(kPayload);
        frame[1] = char(Measurement);
        for (int i = 0; i < kFramesPerWrite; ++i)
            m_block += frame;
        m_thread = std::thread([this] {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            while (!stop && ::send(fd, m_block.constData(), size_t(m_block.size()), MSG_NOSIGNAL) > 0) {
            }
            ::close(fd);
        });
    }
    ~Sender()
    {
        stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    uint16_t port = 0;
    std::atomic<bool> stop{false};

private:
    int m_listen = -1;
    QByteArray m_block;
    std::thread m_thread;
};

// Plain blocking reads of the same stream, nothing else: the baseline.
double BareReadPacketsPerSecond(double seconds)
{
    Sender s;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(s.port);
    ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    std::vector<char> buf(65536);
    int64_t bytes = 0;
    QElapsedTimer t;
    t.start();
    while (t.nsecsElapsed() < int64_t(seconds * 1e9)) {
        const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
        if (n <= 0)
            break;
        bytes += n;
    }
    const double elapsed = double(t.nsecsElapsed()) / 1e9;
    s.stop = true;
    ::close(fd);
    return double(bytes) / (kPayload + 1) / elapsed;
}

// The design as first written: a plain 10 ms sleep after an empty read.
class TSleepingConn : public TConnTCPfun {
public:
    using TConnTCPfun::TConnTCPfun;

protected:
    TLinkWait Pause(int ms, bool untilReadable) override
    {
        // The base link's wait: a plain timer, at most 10 ms after an empty read.
        return untilReadable ? TConn::Pause(ms, true) : TConnTCPfun::Pause(ms, false);
    }
};

struct Result {
    double pps = 0;
    double p50 = 0, p99 = 0, max = 0; // ms
    int64_t packets = 0;
    int64_t chunks = 0;
};

struct Receiver {
    TPAQM7100 pa;
    TDateTime arrival = 0;
    std::vector<float> delays; // ms, one per packet
    int64_t chunks = 0;
    QElapsedTimer clock;
    qint64 firstNs = -1, lastNs = 0;

    void OnData(TConn*, const QByteArray& d, int32_t size, TDateTime at, uint32_t)
    {
        if (firstNs < 0)
            firstNs = clock.nsecsElapsed();
        ++chunks;
        arrival = at;
        pa.Feed(d.constData(), size - 1, size);
        lastNs = clock.nsecsElapsed();
    }
    void OnPackets(const TChangeArray&, int32_t n)
    {
        const float delay = float((NowDateTime() - arrival) * 86400e3);
        for (int i = 0; i < n; ++i)
            delays.push_back(delay);
    }
};

Result RunLink(std::unique_ptr<TConnTCPfun> conn, double seconds)
{
    Sender s;
    Receiver r;
    r.delays.reserve(size_t(seconds * 5e6));
    r.clock.start();
    r.pa.SetPacketsEvent(&r, &Receiver::OnPackets);
    conn->SetRetryInterval(20);
    conn->SetNotConnectedPause(20);
    conn->AddDataReceivedListener(&r, &Receiver::OnData);
    conn->SetParams({"127.0.0.1", QByteArray::number(s.port)});
    conn->Connect();
    // The main thread blocks in its event loop between hand-overs, as the program's does.
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (r.firstNs >= 0 && r.clock.nsecsElapsed() - r.firstNs >= qint64(seconds * 1e9))
            loop.quit();
    });
    check.start(20);
    loop.exec();
    s.stop = true;
    conn->Terminate();
    conn->WaitFor();
    const int64_t counted = int64_t(r.delays.size());
    conn.reset();

    Result res;
    res.packets = counted;
    res.chunks = r.chunks;
    res.pps = double(counted) / (double(r.lastNs - r.firstNs) / 1e9);
    std::sort(r.delays.begin(), r.delays.end());
    if (!r.delays.empty()) {
        res.p50 = r.delays[r.delays.size() / 2];
        res.p99 = r.delays[std::min(r.delays.size() - 1, r.delays.size() * 99 / 100)];
        res.max = r.delays.back();
    }
    return res;
}

void Print(const char* name, const Result& r, double bare)
{
    std::printf("%-34s %9.0f packets/s (%.3f of bare)  chunks %7lld  delay p50 %6.2f ms  p99 %8.2f ms  max %8.2f ms\n", name,
                r.pps, r.pps / bare, (long long)r.chunks, r.p50, r.p99, r.max);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;

    const double bare = BareReadPacketsPerSecond(seconds);
    std::printf("bare socket reads of the same stream: %.0f packets/s\n", bare);

    auto asDesigned = std::make_unique<TSleepingConn>(false);
    asDesigned->SetMaxQueuedChunks(0);
    Print("10 ms sleeps, unbounded queue", RunLink(std::move(asDesigned), seconds), bare);

    auto pollUnbounded = std::make_unique<TConnTCPfun>(false);
    pollUnbounded->SetMaxQueuedChunks(0);
    Print("poll() wait, unbounded queue", RunLink(std::move(pollUnbounded), seconds), bare);

    auto ours = std::make_unique<TConnTCPfun>(false);
    if (argc > 2)
        ours->SetMaxQueuedChunks(std::atoi(argv[2]));
    const Result shipped = RunLink(std::move(ours), seconds);
    Print("poll() wait, bounded backlog (ours)", shipped, bare);
    std::printf("goal >= 50000 packets/s with p99 < 5 ms: %s\n", shipped.pps >= 50000 && shipped.p99 < 5 ? "met" : "NOT met");
    return 0;
}
