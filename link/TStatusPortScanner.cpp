/*
 * Runs the status-port scan on a worker thread as a state machine kept in the atomic m_state.
 * Execute reports each newly seen state through Synchronize, sleeps one poll interval and calls
 * Step, which moves the current state one step on: connect to the current node, send its request,
 * collect the reply, record the result, then pick the next node. Callers change the state only
 * through StartScan and StopScan. The thread moves on only through Advance, a compare-exchange, so
 * a stop set meanwhile is not overwritten. Callers share the node list under m_nodesLock and get
 * copies of it.
 */
#include "link/TStatusPortScanner.h"
#include "link/Translate.h"
#include "link/TStatusReply.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>

const char* ScannerStateText(int state)
{
    static const char* const kTexts[] = {N_("Idle"), N_("Discovery Start"), N_("Connect to Status Port"), N_("Wait Connection"),
                                         N_("Connected"), N_("Wait Status Response"), N_("Process Next"), N_("Discovery End")};
    // The indexes follow TScannerState, and any other value gives an empty text.
    return state >= 0 && state < 8 ? kTexts[state] : "";
}

TStatusPortScanner::TStatusPortScanner(QObject* syncTarget) : TWorkerThread(syncTarget)
{
    Start();
}

TStatusPortScanner::~TStatusPortScanner()
{
    // Calls still pending while the thread winds down must not reach an owner being torn down.
    OnStateChange = nullptr;
    OnNodeDone = nullptr;
    StopScan();
    Terminate();
    WaitFor();
}

void TStatusPortScanner::ClearNodes()
{
    std::lock_guard lk(m_nodesLock);
    // While a scan runs this does nothing, because the thread reads the list by index.
    if (m_state == ssIdle)
        m_nodes.clear();
}

void TStatusPortScanner::AddNode(int32_t id, const QString& host, const QByteArray& request, int32_t port)
{
    std::lock_guard lk(m_nodesLock);
    if (m_state != ssIdle)
        return;
    for (const TTCPNode& n : m_nodes) {
        // A node whose ID, or whose host and port, is already listed is ignored, so the first
        // registration wins.
        if (n.NodeID == id || (n.Host == host && n.Port == port))
            return;
    }
    TTCPNode node;
    node.NodeID = id;
    node.Host = host;
    node.Port = port;
    node.Request = request;
    m_nodes.push_back(std::move(node));
}

void TStatusPortScanner::StartScan()
{
    // The thread picks this up on its next pass and starts again at node 0.
    m_state = ssDiscoveryStart;
}

void TStatusPortScanner::StopScan()
{
    // A Step already under way still stores its node's result, but its Advance then fails and the
    // state stays at the end.
    m_state = ssDiscoveryEnd;
}

int TStatusPortScanner::NodeCount() const
{
    std::lock_guard lk(m_nodesLock);
    return int(m_nodes.size());
}

bool TStatusPortScanner::GetNode(int i, TTCPNode& node) const
{
    std::lock_guard lk(m_nodesLock);
    if (i < 0 || i >= int(m_nodes.size()))
        return false;
    node = m_nodes[size_t(i)];
    return true;
}

TTCPNode TStatusPortScanner::Node(int i) const
{
    TTCPNode n;
    GetNode(i, n);
    return n;
}

bool TStatusPortScanner::WaitIdle(int timeoutMs, const std::function<bool()>& cancel)
{
    QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(qint64(timeoutMs));
    const bool main = IsMainThread();
    while (Busy()) {
        if ((cancel && cancel()) || deadline.hasExpired())
            return false;
        if (main) {
            // The scanner's hand-overs arrive as events: run the loop in short slices so the
            // state is looked at often and the callbacks run without delay.
            const qint64 left = deadline.isForever() ? 20 : deadline.remainingTime();
            QEventLoop loop;
            // Example: with 35 ms left, the loop runs a 20 ms slice and then one of about 15 ms. A
            // wait with no limit always uses 20 ms.
            QTimer::singleShot(int(std::clamp<qint64>(left, 1, 20)), &loop, &QEventLoop::quit);
            loop.exec();
        } else {
            QThread::msleep(20);
        }
    }
    return true;
}

bool TStatusPortScanner::Advance(uint8_t from, uint8_t to)
{
    return m_state.compare_exchange_strong(from, to);
}

int64_t TStatusPortScanner::MsSinceStep() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_step).count();
}

// The result is stored even when the Advance fails because the scan was stopped meanwhile.
void TStatusPortScanner::Finish(uint8_t from, TConnStatus result)
{
    {
        std::lock_guard lk(m_nodesLock);
        const int i = m_index;
        if (i >= 0 && i < int(m_nodes.size()))
            m_nodes[size_t(i)].Result = result;
    }
    Advance(from, ssProcessNext);
}

void TStatusPortScanner::Execute()
{
    while (!Terminated()) {
        const uint8_t state = m_state;
        // A state is reported when a pass finds it different from the last one reported, so a
        // state replaced before the next pass is never reported.
        if (state != m_lastReported) {
            const int index = m_index;
            Synchronize([this, state, index] {
                if (OnStateChange)
                    OnStateChange(this, state, index);
            });
            m_lastReported = state;
        }
        // A true result from Sleep ends the loop at once, without another Step.
        if (Sleep(m_poll))
            break;
        // m_state is read again here, so a StopScan made during the sleep is acted on in this
        // pass.
        Step(m_state);
    }
}

void TStatusPortScanner::Step(uint8_t state)
{
    switch (state) {
    case ssIdle:
        Sleep(m_poll);
        break;
    case ssDiscoveryStart:
        if (NodeCount() > 0) {
            m_index = 0;
            Advance(state, ssConnect);
        } else {
            Advance(state, ssIdle);
        }
        break;
    case ssConnect:
        if (StartConnect(m_index)) {
            {
                std::lock_guard lk(m_nodesLock);
                // Reply is cleared so that bytes from an earlier scan do not count toward this
                // one.
                if (m_index < int(m_nodes.size())) {
                    m_nodes[size_t(m_index)].Reply.clear();
                    m_nodes[size_t(m_index)].StepTime = NowDateTime();
                }
            }
            m_step = Clock::now();
            Advance(state, ssWaitConnection);
        }
        break; // a connect that cannot be started is tried again on the next pass
    case ssWaitConnection:
        StepWaitConnection();
        break;
    case ssConnected:
        StepConnected();
        break;
    case ssWaitResponse:
        StepWaitResponse();
        break;
    case ssProcessNext:
        StepProcessNext();
        break;
    case ssDiscoveryEnd:
        Advance(state, ssIdle);
        break;
    default:
        break;
    }
}

bool TStatusPortScanner::StartConnect(int index)
{
    TTCPNode node;
    if (!GetNode(index, node))
        return false;
    m_socket.Close();
    if (!m_socket.Open())
        return false;
    if (node.Port <= 0 || node.Port > 65535)
        return false;
    return m_socket.StartConnect(node.Host, uint16_t(node.Port));
}

void TStatusPortScanner::StepWaitConnection()
{
    using CS = TTcpSocket::TConnectState;
    const int64_t ms = MsSinceStep();
    uint8_t next = ssWaitConnection;
    TConnStatus result = stUnknown;
    // Trace: past the limit, a pending connect ends as stConnectTimeout and a refused one as
    // stUnableToConnect, while a connect found established still goes on to ssConnected.
    if (ms > m_limit) {
        next = ssProcessNext;
        result = stConnectTimeout;
    }
    const CS cs = m_socket.IsOpen() ? m_socket.CheckConnect(0) : CS::csFailed;
    if (cs == CS::csEstablished) {
        next = ssConnected;
    } else if (cs == CS::csFailed) {
        // Refused: keep trying within the limit (the time is not restarted).
        if (ms <= m_limit) {
            // StartConnect closes and reopens the socket, because a socket accepts only one
            // connect.
            StartConnect(m_index);
        } else {
            next = ssProcessNext;
            result = stUnableToConnect;
        }
    }
    if (next == ssProcessNext)
        Finish(ssWaitConnection, result);
    else if (next != ssWaitConnection)
        Advance(ssWaitConnection, next);
}

void TStatusPortScanner::StepConnected()
{
    TTCPNode node;
    GetNode(m_index, node);
    // A connection that has closed, or a node with no request, counts as stDisconnected.
    if (m_socket.ConnectState() != TTcpSocket::TConnectState::csEstablished || node.Request.isEmpty()) {
        Finish(ssConnected, stDisconnected);
        return;
    }
    // The write can hold this thread for up to the time limit.
    if (!m_socket.WriteAll(node.Request.constData(), int(node.Request.size()), m_limit)) {
        Finish(ssConnected, stSocketError);
        return;
    }
    {
        std::lock_guard lk(m_nodesLock);
        if (m_index < int(m_nodes.size()))
            m_nodes[size_t(m_index)].StepTime = NowDateTime();
    }
    m_step = Clock::now();
    Advance(ssConnected, ssWaitResponse);
}

void TStatusPortScanner::StepWaitResponse()
{
    const int avail = m_socket.Available();
    if (avail < 0) {
        Finish(ssWaitResponse, stSocketError);
        return;
    }
    if (avail > 0) {
        QByteArray got(avail, Qt::Uninitialized);
        const int n = m_socket.Read(got.data(), avail);
        if (n < 0) {
            Finish(ssWaitResponse, stSocketError);
            return;
        }
        got.truncate(n);
        int have;
        {
            std::lock_guard lk(m_nodesLock);
            if (m_index >= int(m_nodes.size()))
                return;
            m_nodes[size_t(m_index)].Reply.append(got);
            have = int(m_nodes[size_t(m_index)].Reply.size());
        }
        // A reply split over several segments is collected until it is complete.
        if (have >= TStatusReply::Size) {
            // Example: 8 bytes arrive and then 5 more. The second pass reaches 13, and the node
            // counts as answered. Any extra bytes also stay in Reply.
            Finish(ssWaitResponse, stConnected);
            return;
        }
    }
    // PeerClosed reports a close only once nothing is left unread, so a partial reply is read
    // before the node is marked as disconnected.
    if (m_socket.PeerClosed())
        Finish(ssWaitResponse, stDisconnectedFromDevice);
    else if (MsSinceStep() > m_limit)
        Finish(ssWaitResponse, stConnectTimeout);
}

void TStatusPortScanner::StepProcessNext()
{
    const int index = m_index;
    TTCPNode node;
    if (!GetNode(index, node)) {
        Advance(ssProcessNext, ssDiscoveryEnd);
        return;
    }
    TConnStatus result = node.Result;
    // With no OnNodeDone callback an answered node stays accepted. With one, accept starts false
    // and must be set to keep the node.
    if (result == stConnected) {
        // The callback is read on the main thread only, where the destructor clears it.
        bool asked = false;
        bool accept = false;
        Synchronize([this, &node, &accept, &asked] {
            if (OnNodeDone) {
                asked = true;
                OnNodeDone(node, accept);
            }
        });
        if (asked && !accept) {
            result = stDisconnected;
            std::lock_guard lk(m_nodesLock);
            if (index < int(m_nodes.size()))
                m_nodes[size_t(index)].Result = result;
        }
    }
    // When stop-at-first is on, the first answered node that is accepted ends the scan.
    if (result == stConnected && m_stopAtFirst) {
        Advance(ssProcessNext, ssDiscoveryEnd);
        return;
    }
    // The scan ends after the last node.
    if (index + 1 >= NodeCount()) {
        Advance(ssProcessNext, ssDiscoveryEnd);
        return;
    }
    // The index moves only if the scan was not stopped meanwhile.
    m_index = index + 1;
    // If StopScan or StartScan changed the state, the index is put back, so CurrentIndex still
    // names the node just finished.
    if (!Advance(ssProcessNext, ssConnect))
        m_index = index;
}
