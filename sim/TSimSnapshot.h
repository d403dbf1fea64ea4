#pragma once
// What a simulated receiver holds and has seen, copied out for tests and tools.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <cstdint>

struct TSimSnapshot {
    bool DataListening = false;
    bool StatusListening = false;
    bool Connected = false;      // a data client is attached
    bool LoggedIn = false;
    bool Scanning = false;
    bool Rbds = false;
    int FrequencyKHz = 0;
    uint32_t Wan = 0;
    int64_t ClockSetUtc = -1;    // last SetClock value, -1 before any
    int Connections = 0;         // data connections accepted
    int Logins = 0;              // accepted logins
    int Resets = 0;
    int Formats = 0;
    int PacketsSent = 0;         // on the current or last data link
    QByteArray Password;
    QMap<int, int> Received;     // packets received by id, over all links
    QMap<QString, QByteArray> Sections;
};
