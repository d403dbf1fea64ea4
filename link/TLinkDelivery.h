#pragma once
// Hands the messages of every connection to the main thread. The link threads queue them and
// wake the main thread once per batch; each turn of its event loop then takes the connections
// with messages in rounds, one message per connection and round, so a slow handler of one
// device delays another device's next message by at most that one call. A connection's next
// message is not taken while its previous one is still being handled (a handler that runs an
// event loop of its own), so each device's stream stays in order and synchronous.
#include "link/TBuffer.h"
#include <memory>
#include <mutex>
#include <vector>

class TLinkDelivery : public std::enable_shared_from_this<TLinkDelivery> {
public:
    // The one every connection shares; it ends when the last connection is gone.
    static std::shared_ptr<TLinkDelivery> Shared();
    struct TKey {}; // only Shared makes one
    explicit TLinkDelivery(TKey) {}
    TLinkDelivery(const TLinkDelivery&) = delete;
    TLinkDelivery& operator=(const TLinkDelivery&) = delete;

    std::shared_ptr<TBuffer> Open(TConn* owner);
    // Drops everything queued; no handler of owner is called after this. Returns the statuses
    // that were still queued.
    std::vector<TConnStatus> Close(TBuffer& b);

    // Any thread.
    void PostData(TBuffer& b, QByteArray chunk, TDateTime arrival, uint32_t pid);
    void PostStatus(TBuffer& b, TConnStatus status);
    // Drops the queued data messages; statuses stay.
    void ClearData(TBuffer& b);
    // Data messages queued and not yet taken.
    int PendingData(const TBuffer& b);
    // True when at least max data messages are queued: the owner is then woken (WakeUp) as
    // soon as one is taken.
    bool FullSoWake(TBuffer& b, int max);

    // While one is alive, messages posted on this thread wake the main thread once, when the
    // last one ends: a poller's pass over the links that became ready together is one batch.
    class TBatch {
    public:
        TBatch();
        ~TBatch();
        TBatch(const TBatch&) = delete;
        TBatch& operator=(const TBatch&) = delete;
    };

private:
    void Schedule(std::unique_lock<std::mutex>& lk);
    void Drain();
    void Deliver(TConn* conn, const TBuffer::TMessage& m);

    std::mutex m_lock;
    std::deque<std::shared_ptr<TBuffer>> m_round; // connections with messages, in turn
    size_t m_queued = 0;                          // messages in all queues
    bool m_scheduled = false;                     // a drain is posted to the main thread
};
