#pragma once
// Asks receivers' status ports, one node after the other: connect, send the request, wait for
// the reply, record the outcome per node. A worker thread with a state machine; its callbacks
// run on the main thread, and callers wait by keeping the main event loop running (WaitIdle).
#include "link/TConnStatus.h"
#include "link/TDateTime.h"
#include "link/TTcpSocket.h"
#include "link/TWorkerThread.h"
#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

struct TTCPNode {
    int32_t NodeID = 0;       // the device ID, or 0
    QString Host;             // dotted IPv4 text
    int32_t Port = 0;
    TDateTime StepTime = 0.0; // start of the current connect or reply wait
    TConnStatus Result = stUnknown;
    QByteArray Request;
    QByteArray Reply;         // what arrived; a complete reply only when Result is stConnected
};

enum TScannerState : uint8_t {
    ssIdle = 0,
    ssDiscoveryStart,
    ssConnect,
    ssWaitConnection,
    ssConnected,
    ssWaitResponse,
    ssProcessNext,
    ssDiscoveryEnd,
};

// "Idle", "Discovery Start", ... untranslated.
const char* ScannerStateText(int state);

class TStatusPortScanner : public TWorkerThread {
public:
    // Called on the main thread for an answered node; leaving accept false refuses it.
    using TNodeDoneEvent = std::function<void(const TTCPNode& node, bool& accept)>;
    using TStateChangeEvent = std::function<void(TStatusPortScanner* scanner, uint8_t state, int index)>;

    // syncTarget: see TWorkerThread; the callbacks then run on that object's thread.
    explicit TStatusPortScanner(QObject* syncTarget = nullptr);
    // Stops the scan and ends the thread; a callback still pending then runs from here, so the
    // objects the callbacks use must outlive the scanner.
    ~TStatusPortScanner() override;

    // Both only while idle.
    void ClearNodes();
    void AddNode(int32_t id, const QString& host, const QByteArray& request, int32_t port);
    void AddNode(int32_t id, const QString& host, const char* request, int32_t port) { AddNode(id, host, QByteArray(request), port); }

    void StartScan();
    void StopScan();

    int NodeCount() const;
    // A copy; false when i is out of range.
    bool GetNode(int i, TTCPNode& node) const;
    TTCPNode Node(int i) const;
    int CurrentIndex() const { return m_index; }
    uint8_t State() const { return m_state; }
    bool Busy() const { return m_state != ssIdle; }

    // Keeps the main event loop running until the scan is over. Gives up after timeoutMs
    // (-1: no limit) or when cancel returns true; returns whether the scanner is idle.
    bool WaitIdle(int timeoutMs = -1, const std::function<bool()>& cancel = {});

    TNodeDoneEvent OnNodeDone;
    TStateChangeEvent OnStateChange;
    void SetStopAtFirstSuccess(bool on) { m_stopAtFirst = on; }

    // The program's times (5000 ms limit, 100 ms poll); tests shorten them.
    void SetTimeLimit(int ms) { m_limit = ms; }
    void SetPollInterval(int ms) { m_poll = ms; }

protected:
    void Execute() override;

private:
    using Clock = std::chrono::steady_clock;
    // Moves from one state to the next unless the caller changed it meanwhile (StopScan).
    bool Advance(uint8_t from, uint8_t to);
    void Finish(uint8_t from, TConnStatus result);
    bool StartConnect(int index);
    void Step(uint8_t state);
    void StepWaitConnection();
    void StepConnected();
    void StepWaitResponse();
    void StepProcessNext();
    int64_t MsSinceStep() const;

    std::atomic<uint8_t> m_state{ssIdle};
    uint8_t m_lastReported = ssIdle;
    mutable std::mutex m_nodesLock;
    std::vector<TTCPNode> m_nodes;
    TTcpSocket m_socket;     // used by the scanner thread only
    std::atomic<bool> m_stopAtFirst{false};
    std::atomic<int> m_index{0};
    Clock::time_point m_step;
    std::atomic<int> m_limit{5000};
    std::atomic<int> m_poll{100};
};
