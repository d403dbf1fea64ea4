#pragma once
// The delivery thread of a connection: one FIFO shared by data and status messages, each
// handed to the main thread synchronously and in order.
#include "link/TConnStatus.h"
#include "link/TWorkerThread.h"
#include <QByteArray>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

class TConn;

class TBuffer final : public TWorkerThread {
public:
    // A data message holds the chunk followed by this trailer: the arrival time (8-byte
    // date-time) and the chunk number (4 bytes, little-endian).
    static constexpr int TrailerSize = 12;

    explicit TBuffer(TConn* owner);
    ~TBuffer() override;

    void PostData(QByteArray chunkWithTrailer);
    void PostStatus(TConnStatus status);
    // Drop queued data and deliver queued statuses at the next chance.
    void RequestClear();
    // Data messages queued and not yet taken for delivery.
    int PendingData() const;
    // Waits up to ms until the queue holds fewer than n data messages.
    void WaitBelow(int n, int ms);

protected:
    void Execute() override;
    void WakeUp() override;

private:
    struct Message {
        QByteArray data;              // empty for a status message
        TConnStatus status = stUnknown;
        bool isData = false;
    };

    bool Take(Message& m);
    void Flush();
    void DeliverData(const QByteArray& msg);
    void DeliverStatuses();

    TConn* m_owner;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;  // a message or a clear request arrived, or terminate
    std::condition_variable m_taken; // a data message left the queue
    std::deque<Message> m_queue;
    int m_queuedData = 0;
    bool m_clear = false;
    std::vector<TConnStatus> m_pending; // statuses waiting for the main thread
};
