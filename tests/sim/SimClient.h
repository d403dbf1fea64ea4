#pragma once
// A raw loopback client for the simulator tests: a QTcpSocket on the test's main thread, the
// program's own automaton to cut frames, and every received payload and byte kept for checks.
#include "link/Packets.h"
#include "link/TProtocolAutomata.h"
#include "sim/TSimFleet.h"
#include "support/Wait.h"
#include <QHostAddress>
#include <QMutex>
#include <QStringList>
#include <QTcpSocket>
#include <memory>
#include <vector>

namespace simtest {

struct Received {
    QByteArray payload;
    qint64 atMs;
};

class SimClient {
public:
    SimClient()
    {
        m_clock.start();
        m_automaton.SetPacketsEvent(this, &SimClient::OnPackets);
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] {
            const QByteArray bytes = m_socket.readAll();
            raw += bytes;
            m_automaton.Feed(bytes);
        });
    }

    bool Connect(uint16_t port, int ms = 5000)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        return qmtest::WaitUntil([&] { return m_socket.state() == QAbstractSocket::ConnectedState || m_socket.state() == QAbstractSocket::UnconnectedState; }, ms)
            && m_socket.state() == QAbstractSocket::ConnectedState;
    }
    bool Connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool WaitClosed(int ms = 5000)
    {
        return qmtest::WaitUntil([&] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, ms);
    }
    void Close() { m_socket.abort(); }

    void Send(const QByteArray& payload)
    {
        QByteArray frame;
        m_automaton.Encode(payload, int(payload.size()) - 1, frame);
        m_socket.write(frame);
        m_socket.flush();
    }
    void SendRaw(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }

    int Count(uint8_t id) const
    {
        int n = 0;
        for (const Received& r : packets)
            n += uint8_t(r.payload[0]) == id;
        return n;
    }
    std::vector<QByteArray> All(uint8_t id) const
    {
        std::vector<QByteArray> out;
        for (const Received& r : packets)
            if (uint8_t(r.payload[0]) == id)
                out.push_back(r.payload);
        return out;
    }
    QByteArray Last(uint8_t id) const
    {
        for (auto it = packets.rbegin(); it != packets.rend(); ++it)
            if (uint8_t(it->payload[0]) == id)
                return it->payload;
        return {};
    }
    bool WaitCount(uint8_t id, int n, int ms = 5000) { return qmtest::WaitUntil([&] { return Count(id) >= n; }, ms); }
    void Clear() { packets.clear(); raw.clear(); }
    qint64 Elapsed() const { return m_clock.elapsed(); }

    // Connects, asks for the serial and logs in; true once the login reply arrived.
    bool LogIn(uint16_t port, const QByteArray& password, uint8_t* code = nullptr)
    {
        if (!Connect(port))
            return false;
        Send(BuildRequest(RequestSerial));
        Send(TLoginPacket{password}.Build());
        if (!WaitCount(LoginReply, 1))
            return false;
        if (code)
            *code = TLoginReplyPacket::Parse(Last(LoginReply))->Code;
        return true;
    }

    std::vector<Received> packets;
    QByteArray raw;

private:
    void OnPackets(const TChangeArray& batch, int32_t count)
    {
        for (int i = 0; i < count; ++i)
            packets.push_back({batch[size_t(i)].Data, m_clock.elapsed()});
    }

    QTcpSocket m_socket;
    TPAQM7100 m_automaton;
    QElapsedTimer m_clock;
};

// A fleet on free loopback ports whose log lines the test can read.
class SimFleetHolder {
public:
    explicit SimFleetHolder(QList<TSimConfig> configs)
    {
        fleet = std::make_unique<TSimFleet>(std::move(configs), [this](const QString& line) {
            QMutexLocker lock(&m_mutex);
            m_lines.append(line);
        });
    }
    // The fleet logs into this object until its thread has stopped.
    ~SimFleetHolder() { fleet.reset(); }
    SimFleetHolder(const SimFleetHolder&) = delete;
    SimFleetHolder& operator=(const SimFleetHolder&) = delete;

    bool Start()
    {
        QString error;
        const bool ok = fleet->Start(&error);
        if (!ok)
            qWarning("fleet did not start: %s", qPrintable(error));
        return ok;
    }
    QStringList Lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    bool WaitLine(const QString& part, int ms = 5000) const
    {
        return qmtest::WaitUntil([&] { return !Lines().filter(part).isEmpty(); }, ms);
    }

    std::unique_ptr<TSimFleet> fleet;

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
};

inline TSimConfig Receiver(const QByteArray& serial = "TEST0001")
{
    TSimConfig c;
    c.Serial = serial;
    c.Password = "secret99";
    c.FrequencyKHz = 98500;
    c.HomeLevelDbuv = 60;
    c.Stations = {TSimStation{101100, 50}};
    c.Ps = "TESTFM";
    c.RadioTextA = "Radiotext A";
    c.RadioTextB = "Radiotext B";
    c.AltFreqs = {TSimAltFreq{101100, false}, TSimAltFreq{104600, true}};
    return c;
}

} // namespace simtest
