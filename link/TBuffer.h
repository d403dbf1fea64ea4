#pragma once
// The delivery queue of one connection: one FIFO shared by data and status messages. Its
// messages reach the main thread through TLinkDelivery, in order, one at a time, each handled
// before the next of the same connection is taken.
#include "link/TConnStatus.h"
#include "link/TDateTime.h"
#include <QByteArray>
#include <cstdint>
#include <deque>
#include <memory>

class TConn;

class TBuffer : public std::enable_shared_from_this<TBuffer> {
public:
    struct TMessage {
        QByteArray data;             // the chunk, for a data message
        TDateTime arrival = 0.0;
        uint32_t pid = 0;
        TConnStatus status = stUnknown;
        bool isData = false;
    };

private:
    // All of it is guarded by the delivery's lock.
    friend class TLinkDelivery;
    TConn* m_owner = nullptr;        // null once the connection is being freed
    std::deque<TMessage> m_queue;
    int m_queuedData = 0;
    bool m_ready = false;            // in the delivery's round
    bool m_busy = false;             // a message of it is being handled
    bool m_waitingForRoom = false;   // the reader stopped until a data message is taken
};
