// Many links share the poller threads and the main thread's delivery queue: each device keeps
// its own order, a slow device does not hold the others back beyond one of its calls, and a
// freed device is never called again.
#include "link/LoopbackPeer.h"
#include "link/TConnTCPfun.h"
#include "link/TProtocolAutomata.h"
#include "registry/TDev.h"
#include "registry/TDevManager.h"
#include "support/Wait.h"
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using qmtest::LoopbackPeer;
using qmtest::WaitUntil;

namespace {

constexpr double kMsPerDay = 86400000.0;

// What the main thread was handed, across devices, in handling order.
struct Delivery {
    char device;
    uint32_t pid;
    double delayMs; // arrival -> handling
};

struct Device {
    Device(char n, std::vector<Delivery>* l) : name(n), log(l) {}
    char name;
    std::vector<Delivery>* log;
    QByteArray data;
    std::vector<uint32_t> pids;
    bool onMainThread = true;
    std::function<void()> onData; // runs inside the handler

    void OnData(TConn*, const QByteArray& d, int32_t size, TDateTime arrival, uint32_t pid)
    {
        onMainThread &= TWorkerThread::IsMainThread();
        data.append(d.constData(), size);
        pids.push_back(pid);
        log->push_back({name, pid, (NowDateTime() - arrival) * kMsPerDay});
        if (onData)
            onData();
    }
};

std::unique_ptr<TConnTCPfun> Link(uint16_t port, Device& dev)
{
    auto c = std::make_unique<TConnTCPfun>(false);
    c->SetRetryInterval(30);
    c->SetNotConnectedPause(30);
    c->AddDataReceivedListener(&dev, &Device::OnData);
    c->SetParams({"127.0.0.1", QByteArray::number(port)});
    return c;
}

// A peer that sends `count` numbered records, one every `everyMs`, once `go` is set (if given)
// and startAfterMs have passed.
LoopbackPeer::TOnAccept Stream(char device, int count, int everyMs, int startAfterMs = 0, const std::atomic<bool>* go = nullptr)
{
    return [=](LoopbackPeer& p, int fd) {
        while (go && !*go && p.Hold(2)) {
        }
        p.Hold(startAfterMs);
        for (int i = 0; i < count && !p.Stopping(); ++i) {
            LoopbackPeer::SendAll(fd, QByteArray(1, device) + QByteArray::number(i).rightJustified(4, '0') + '|');
            p.Hold(everyMs);
        }
        return true;
    };
}

QByteArray Expected(char device, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray(1, device) + QByteArray::number(i).rightJustified(4, '0') + '|';
    return out;
}

TEST(LinkFleet, InterleavedDevicesKeepTheirOwnOrder)
{
    constexpr int kCount = 300;
    std::vector<Delivery> log;
    Device a{'A', &log}, b{'B', &log};
    LoopbackPeer peerA(Stream('A', kCount, 1)), peerB(Stream('B', kCount, 1));
    auto ca = Link(peerA.Port(), a);
    auto cb = Link(peerB.Port(), b);
    ASSERT_TRUE(ca->Connect());
    ASSERT_TRUE(cb->Connect());
    // Busy and idle stretches of the main thread, so both devices' chunks pile up and are
    // handed over in the same turns.
    const QByteArray wantA = Expected('A', kCount), wantB = Expected('B', kCount);
    for (int i = 0; i < 400 && (a.data.size() < wantA.size() || b.data.size() < wantB.size()); ++i) {
        QThread::msleep(15);
        qmtest::Spin(5);
    }
    ASSERT_TRUE(WaitUntil([&] { return a.data.size() >= wantA.size() && b.data.size() >= wantB.size(); }, 30000))
        << a.data.size() << " " << b.data.size();
    EXPECT_EQ(a.data, wantA);
    EXPECT_EQ(b.data, wantB);
    for (const Device* d : {&a, &b}) {
        EXPECT_TRUE(d->onMainThread);
        for (size_t i = 0; i < d->pids.size(); ++i)
            ASSERT_EQ(d->pids[i], uint32_t(i + 1)) << d->name;
    }
    int switches = 0;
    for (size_t i = 1; i < log.size(); ++i)
        switches += log[i].device != log[i - 1].device;
    EXPECT_GT(switches, 10) << "the two streams were not interleaved";
}

// A device whose handler blocks the main thread for a second delays another device's chunks
// by at most that call, one more call of the slow device per chunk the other device has queued
// (the link reads at most 4 ahead), and a turn of the event loop: after the blocking call, the
// other device is served before the slow device's next chunk.
TEST(LinkFleet, BlockingHandlerDelaysOtherDevicesByOneCallAtMost)
{
    constexpr int kBlockMs = 1000, kSlowMs = 50;
    constexpr double kBoundMs = kBlockMs + 4 * kSlowMs + 500; // 500 ms: a turn on a loaded machine
    std::vector<Delivery> log;
    Device slow{'S', &log}, fast{'F', &log};
    int slowCalls = 0;
    slow.onData = [&] { QThread::msleep(++slowCalls == 1 ? kBlockMs : kSlowMs); };
    // Both links are up, and their statuses handled, before the streams start.
    std::atomic<bool> go{false};
    LoopbackPeer peerSlow(Stream('S', 40, 20, 0, &go)), peerFast(Stream('F', 120, 20, 100, &go));
    auto cs = Link(peerSlow.Port(), slow);
    auto cf = Link(peerFast.Port(), fast);
    int connected = 0;
    struct Counter {
        int* n;
        void OnStatus(TConn*, TConnStatus s) { *n += s == stConnected; }
    } counter{&connected};
    cs->AddStatusListener(&counter, &Counter::OnStatus);
    cf->AddStatusListener(&counter, &Counter::OnStatus);
    ASSERT_TRUE(cs->Connect());
    ASSERT_TRUE(cf->Connect());
    ASSERT_TRUE(WaitUntil([&] { return connected == 2; }, 10000));
    qmtest::Spin(50);
    go = true;
    const QByteArray wantFast = Expected('F', 120);
    ASSERT_TRUE(WaitUntil([&] { return fast.data.size() >= wantFast.size(); }, 30000)) << fast.data.size();
    EXPECT_EQ(fast.data, wantFast);
    ASSERT_GE(slowCalls, 1);

    const auto first = std::find_if(log.begin(), log.end(), [](const Delivery& d) { return d.device == 'S'; });
    ASSERT_NE(first, log.end());
    ASSERT_NE(first + 1, log.end());
    double worst = 0;
    std::string seen; // device and delay of each chunk, in handling order
    for (const Delivery& d : log) {
        seen += d.device + std::to_string(int(d.delayMs)) + ' ';
        if (d.device == 'F')
            worst = std::max(worst, d.delayMs);
    }
    EXPECT_EQ((first + 1)->device, 'F') << "the slow device's next chunk went first: " << seen;
    EXPECT_GT(worst, kBlockMs * 0.5) << "the fast device never waited for the blocked call";
    EXPECT_LT(worst, kBoundMs) << seen;
}

// A handler that runs an event loop of its own (a message box): the other device's chunks go
// on arriving meanwhile, but this device's next chunk waits until the handler has returned.
TEST(LinkFleet, HandlerRunningAnEventLoopIsNotReentered)
{
    std::vector<Delivery> log;
    Device modal{'M', &log}, other{'O', &log};
    int depth = 0, maxDepth = 0, otherDuringLoop = 0;
    bool looped = false;
    modal.onData = [&] {
        maxDepth = std::max(maxDepth, ++depth);
        if (!looped) {
            looped = true;
            const size_t before = other.pids.size();
            qmtest::Spin(600);
            otherDuringLoop = int(other.pids.size() - before);
        }
        --depth;
    };
    LoopbackPeer peerM(Stream('M', 60, 10)), peerO(Stream('O', 60, 10));
    auto cm = Link(peerM.Port(), modal);
    auto co = Link(peerO.Port(), other);
    ASSERT_TRUE(cm->Connect());
    ASSERT_TRUE(co->Connect());
    const QByteArray wantM = Expected('M', 60), wantO = Expected('O', 60);
    ASSERT_TRUE(WaitUntil([&] { return modal.data.size() >= wantM.size() && other.data.size() >= wantO.size(); }, 30000))
        << modal.data.size() << " " << other.data.size();
    EXPECT_EQ(modal.data, wantM);
    EXPECT_EQ(other.data, wantO);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_GT(otherDuringLoop, 0) << "the other device waited for the inner event loop to end";
}

TEST(LinkFleet, DeviceFreedWhileItsChunksAreQueuedIsNeverCalled)
{
    // A's chunk arrives while the main thread sleeps; B's chunk came first, so B is handled
    // first in that turn and removes A, as the device tree does, with A's chunk still queued.
    std::vector<Delivery> log;
    Device a{'A', &log}, b{'B', &log};
    LoopbackPeer peerA([](LoopbackPeer& p, int fd) { return p.Hold(450) && LoopbackPeer::SendAll(fd, QByteArray("\x03" "abc", 4)); });
    LoopbackPeer peerB([](LoopbackPeer& p, int fd) { return p.Hold(300) && LoopbackPeer::SendAll(fd, "b"); });

    TDevManager registry;
    TDev* devA = registry.Add(std::make_unique<TDev>());
    devA->SetSilent(false);
    devA->SetAutomaton(std::make_unique<TPAQM7100>());
    struct Sink {
        int packets = 0;
        void OnPackets(TDev*, const TChangeArray&, int32_t n) { packets += n; }
    } sink;
    devA->AddPacketListener(&sink, &Sink::OnPackets);
    auto ca = Link(peerA.Port(), a);
    TConnTCPfun* linkA = ca.get();
    devA->SetConnection(ca.release()); // the registry frees it with the device
    auto cb = Link(peerB.Port(), b);
    ASSERT_TRUE(linkA->Connect());
    ASSERT_TRUE(cb->Connect());
    ASSERT_TRUE(WaitUntil([&] { return linkA->Connected() && cb->Connected(); }, 10000));
    bool removed = false;
    b.onData = [&] {
        if (!removed) {
            registry.Remove(devA);
            removed = true;
        }
    };
    QThread::msleep(1000); // both chunks are read and queued meanwhile
    ASSERT_TRUE(WaitUntil([&] { return removed; }, 10000));
    qmtest::Spin(300);
    EXPECT_TRUE(a.data.isEmpty()) << "the freed device's connection was called";
    EXPECT_EQ(sink.packets, 0) << "the freed device was called";
    EXPECT_EQ(registry.Count(), 0);
    EXPECT_EQ(b.data, "b");
}

} // namespace
