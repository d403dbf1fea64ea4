#pragma once
// Command line of qm7100-monitor. The password never comes from the arguments: it is read from
// standard input or from --password-file.
#include <QString>
#include <QStringList>

struct MonitorArgs {
    QString host;
    int dataPort = 0;
    int statusPort = 0;
    QString serial;
    QString passwordFile;   // empty: standard input
    QString fleetFile;      // --fleet: one session per line
    int seconds = 0;        // 0: no time limit
    qint64 count = 0;       // measurements before stopping; 0: no limit
    double tuneMHz = 0;     // 0: no Tune
    int table = 1;          // rtG0
    bool help = false;
    QString error;          // set when the arguments are not usable

    static MonitorArgs Parse(const QStringList& args); // without the program name
};

extern const char* const kMonitorUsage;

// Exit statuses.
namespace MonitorExit {
constexpr int Stopped = 0;
constexpr int Usage = 1;
constexpr int Unreachable = 2;
constexpr int Busy = 3;
constexpr int SerialMismatch = 4;
constexpr int LoginRefused = 5;
constexpr int Incompatible = 6;
constexpr int LinkLost = 7;
} // namespace MonitorExit
