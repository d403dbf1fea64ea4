#pragma once
// Connection to one receiver's data port: a connection thread that connects, reads and watches
// for silence, and a delivery thread (TBuffer) that hands every chunk and status to the main
// thread, synchronously and in the order they happened.
#include "link/TConnStatus.h"
#include "link/TDateTime.h"
#include "link/TMethodList.h"
#include "link/TWorkerThread.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

class TConn;
class TBuffer;

// (conn, data, size, arrival time, chunk number); only the first size bytes of data count.
using TOnDataList = TMethodList<TConn*, const QByteArray&, int32_t, TDateTime, uint32_t>;
using TOnStatusList = TMethodList<TConn*, TConnStatus>;

class TConn : public TWorkerThread {
public:
    // The connection thread starts with the first Connect or Disconnect, once the transport
    // is fully built.
    explicit TConn(bool silent);
    ~TConn() override;
    TConn(const TConn&) = delete;
    TConn& operator=(const TConn&) = delete;

    virtual QString Name() const = 0;
    virtual int Kind() const = 0;

    virtual bool Connect();
    virtual void Disconnect(TConnStatus status);
    virtual bool Connected() const;
    void ClearBuffer();
    // Sends min(high + 1, count) bytes; count -1 means all. Runs on the caller's thread.
    void Send(const QByteArray& data, int high, int count = -1);
    void Send(const QByteArray& head, const QByteArray& tail);
    virtual void SetParams(const QList<QByteArray>& params) = 0;

    bool Silent() const { return m_silent.load(); }
    void SetSilent(bool silent) { m_silent = silent; }

    // Toggle rule: adding the same handler twice removes it.
    template <class C> void AddDataReceivedListener(C* o, void (C::*m)(TConn*, const QByteArray&, int32_t, TDateTime, uint32_t)) { m_received.Toggle(o, m); }
    template <class C> void AddDataSentListener(C* o, void (C::*m)(TConn*, const QByteArray&, int32_t, TDateTime, uint32_t)) { m_sent.Toggle(o, m); }
    template <class C> void AddStatusListener(C* o, void (C::*m)(TConn*, TConnStatus)) { m_status.Toggle(o, m); }
    TOnDataList& DataReceivedListeners() { return m_received; }
    TOnDataList& DataSentListeners() { return m_sent; }
    TOnStatusList& StatusListeners() { return m_status; }

    // Terminate() ends the connection thread; WaitFor() blocks until it has (inherited).

    // The program's times; tests shorten them.
    void SetRetryInterval(int ms) { m_retryInterval = ms; }
    void SetRetries(int n) { m_retries = n; }
    void SetIdleTimeout(int ms) { m_idleTimeout = ms; }
    void SetIdleCheck(bool on) { m_idleCheck = on; }
    void SetNotConnectedPause(int ms) { m_notConnectedPause = ms; }
    // Undelivered chunks at which the thread stops reading until the main thread catches up
    // (0: read regardless, the queue grows without bound).
    void SetMaxQueuedChunks(int n) { m_maxQueuedChunks = n; }
    int RetryInterval() const { return m_retryInterval; }
    int Retries() const { return m_retries; }
    int IdleTimeout() const { return m_idleTimeout; }

protected:
    // Transport operations, run on the connection thread unless said otherwise.
    virtual void DoSend(const QByteArray& data, int high, int count); // caller's thread
    virtual TConnStatus DoConnect();
    virtual TConnStatus DoReceive(QByteArray& data, int& size);
    virtual TConnStatus DoCheck() { return stConnected; } // kept for transports; unused
    virtual TConnStatus DoDisconnect();
    // The thread's waits. untilReadable: an empty read, return as soon as bytes may be there,
    // the peer closes, or a disconnect is requested (WakeUp).
    virtual void Pause(int ms, bool untilReadable);

    // Queues a status for the main thread; any thread.
    void PostStatus(TConnStatus status);
    // Reports bytes about to be sent to the data-sent listeners, on the calling thread.
    void NotifySent(const QByteArray& data, int32_t size);
    // Concrete transports call this first in their destructor: it ends both threads in the
    // order that keeps every hand-over to the main thread answerable.
    void Shutdown();

    void Execute() override;
    void WakeUp() override;

    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_connecting{false};
    std::atomic<bool> m_disconnectRequest{false};

private:
    friend class TBuffer;
    void EnsureStarted();
    void HandOver(const QByteArray& chunk, int size);
    bool IdleExpired() const;
    int EmptyReadWait() const; // ms an empty read may wait for bytes

    std::atomic<bool> m_silent;
    std::unique_ptr<TBuffer> m_buffer;
    TOnDataList m_received;
    TOnDataList m_sent;
    TOnStatusList m_status;
    std::atomic<int> m_retryInterval{1000};
    std::atomic<int> m_retries{5};
    std::atomic<int> m_idleTimeout{60000};
    std::atomic<bool> m_idleCheck{true};
    std::atomic<int> m_notConnectedPause{1000};
    std::atomic<int> m_maxQueuedChunks{4};
    // Time of the last received data, for the idle check; "not yet" after Connect.
    std::atomic<bool> m_hasLastData{false};
    std::atomic<std::chrono::steady_clock::rep> m_lastData{0};
    uint32_t m_sequence = 0; // chunks read since the thread started
    QByteArray m_rx;         // read buffer, reused
    std::once_flag m_startOnce;
    bool m_shutDown = false;
};
