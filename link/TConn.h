#pragma once
// Connection to one receiver's data port: a connection thread that connects, reads and watches
// for silence, and a delivery thread (TBuffer) that hands every chunk and status to the main
// thread, synchronously and in order.
#include "link/TConnStatus.h"
#include "link/TDateTime.h"
#include "link/TMethodList.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

class TConn;
class TBuffer;

// (conn, data, size, arrival time, chunk number); only the first size bytes of data count.
using TOnDataList = TMethodList<TConn*, const QByteArray&, int32_t, TDateTime, uint32_t>;
using TOnStatusList = TMethodList<TConn*, TConnStatus>;

class TConn {
public:
    explicit TConn(bool silent);
    virtual ~TConn();
    TConn(const TConn&) = delete;
    TConn& operator=(const TConn&) = delete;

    virtual QString Name() const = 0;
    virtual int Kind() const = 0;

    virtual bool Connect();
    virtual void Disconnect(TConnStatus status);
    bool Connected() const;
    void ClearBuffer();
    // Sends min(high + 1, count) bytes; count -1 means all. Runs on the caller's thread.
    void Send(const QByteArray& data, int high, int count = -1);
    void Send(const QByteArray& head, const QByteArray& tail);
    virtual void SetParams(const QList<QByteArray>& params) = 0;

    bool Silent() const;
    void SetSilent(bool silent);

    // Toggle rule: adding the same handler twice removes it.
    template <class C> void AddDataReceivedListener(C* o, void (C::*m)(TConn*, const QByteArray&, int32_t, TDateTime, uint32_t)) { m_received.Toggle(o, m); }
    template <class C> void AddDataSentListener(C* o, void (C::*m)(TConn*, const QByteArray&, int32_t, TDateTime, uint32_t)) { m_sent.Toggle(o, m); }
    template <class C> void AddStatusListener(C* o, void (C::*m)(TConn*, TConnStatus)) { m_status.Toggle(o, m); }
    TOnDataList& DataReceivedListeners() { return m_received; }
    TOnDataList& DataSentListeners() { return m_sent; }
    TOnStatusList& StatusListeners() { return m_status; }

    // Ends the connection thread; WaitFor blocks until it has. The registry calls both before
    // freeing a connection.
    void Terminate();
    void WaitFor();

    // The program's times; tests shorten them.
    void SetRetryInterval(int ms);
    void SetRetries(int n);
    void SetIdleTimeout(int ms);
    void SetIdleCheck(bool on);

protected:
    TOnDataList m_received;
    TOnDataList m_sent;
    TOnStatusList m_status;
    // The implementation keeps its own state; see TConn.cpp.
};
