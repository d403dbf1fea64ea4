#pragma once
// Connection to one receiver's data port. What the connection thread of a link does (connect,
// read, watch for silence, disconnect) runs as steps on a small shared pool of poller threads
// (TLinkPoller); every chunk and status reaches the main thread through the connection's
// delivery queue (TBuffer), synchronously and in the order they happened.
#include "link/TConnStatus.h"
#include "link/TDateTime.h"
#include "link/TLinkPoller.h"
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
class TLinkDelivery;

// (conn, data, size, arrival time, chunk number); only the first size bytes of data count.
using TOnDataList = TMethodList<TConn*, const QByteArray&, int32_t, TDateTime, uint32_t>;
using TOnStatusList = TMethodList<TConn*, TConnStatus>;

class TConn : protected TLinkTask {
public:
    // The link starts with the first Connect or Disconnect, once the transport is fully built.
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

    // Ends the link: no step of it runs once this returns. WaitFor does the same; both may be
    // called more than once, and before the link ever started.
    void Terminate();
    void WaitFor();
    bool Terminated() const { return m_terminated.load(); }

    // The program's times; tests shorten them.
    void SetRetryInterval(int ms) { m_retryInterval = ms; }
    void SetRetries(int n) { m_retries = n; }
    void SetIdleTimeout(int ms) { m_idleTimeout = ms; }
    void SetIdleCheck(bool on) { m_idleCheck = on; }
    void SetNotConnectedPause(int ms) { m_notConnectedPause = ms; }
    // Undelivered chunks at which the link stops reading until the main thread catches up
    // (0: read regardless, the queue grows without bound).
    void SetMaxQueuedChunks(int n) { m_maxQueuedChunks = n; }
    int RetryInterval() const { return m_retryInterval; }
    int Retries() const { return m_retries; }
    int IdleTimeout() const { return m_idleTimeout; }

protected:
    // Transport operations, run on a poller thread unless said otherwise.
    virtual void DoSend(const QByteArray& data, int high, int count); // caller's thread
    virtual TConnStatus DoConnect();
    virtual TConnStatus DoReceive(QByteArray& data, int& size);
    virtual TConnStatus DoCheck() { return stConnected; } // kept for transports; unused
    virtual TConnStatus DoDisconnect();
    // The link's waits. untilReadable: an empty read; the wait ends as soon as bytes may be
    // there or the peer closes. Any wait ends early on WakeUp.
    virtual TLinkWait Pause(int ms, bool untilReadable);
    bool Fired(uint32_t revents, TLinkWait& wait) override;
    // Ends the link's current wait; any thread.
    void WakeUp();

    // Queues a status for the main thread; any thread.
    void PostStatus(TConnStatus status);
    // Reports bytes about to be sent to the data-sent listeners, on the calling thread.
    void NotifySent(const QByteArray& data, int32_t size);
    // Concrete transports call this first in their destructor: the link stops before the
    // transport it uses is taken apart.
    void Shutdown();

    static TLinkWait::Clock::time_point After(int ms);

    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_connecting{false};
    std::atomic<bool> m_disconnectRequest{false};

private:
    friend class TLinkDelivery;
    // Where the next step resumes the connection thread's loop.
    enum class TPhase { tpStart, tpConnecting, tpReading, tpAfterRead, tpDisconnect, tpAfterFinalRead };

    TLinkWait Step() override;
    void EnsureStarted();
    void HandOver(const QByteArray& chunk, int size);
    void DeliverLeftStatuses(const std::vector<TConnStatus>& statuses);
    bool IdleExpired() const;
    int EmptyReadWait() const; // ms an empty read may wait for bytes

    std::atomic<bool> m_silent;
    std::shared_ptr<TLinkDelivery> m_delivery;
    std::shared_ptr<TBuffer> m_buffer;
    std::shared_ptr<TLinkPoller> m_poller;
    std::shared_ptr<TLinkPoller::TSlot> m_slot; // set once, by the first Connect or Disconnect
    std::mutex m_startLock;
    std::atomic<bool> m_terminated{false};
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
    // The loop's own state, touched only by its steps.
    TPhase m_phase = TPhase::tpStart;
    TLinkWait::Clock::time_point m_lastAttempt;
    int m_attempts = 0;
    bool m_waitedForRoom = false;
    uint32_t m_sequence = 0; // chunks read since the link started
    QByteArray m_rx;         // read buffer, reused
    bool m_shutDown = false;
};
