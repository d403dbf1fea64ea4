#pragma once
// Command line of qm7100-config. Passwords never come from the arguments: a single receiver's is
// read from standard input or --password-file, a list names a password file per line, and a
// registry group uses the passwords its records hold.
#include <QString>
#include <QStringList>

struct ConfigArgs {
    QString command;       // "get" or "set"
    QString host;
    int dataPort = 0;
    int statusPort = 0;
    QString serial;
    QString passwordFile;  // empty: standard input
    QString listFile;      // --list: one receiver per line
    QString registryDir;   // --registry DIR --group NAME
    QString group;
    QString docFile;       // set: --doc FILE (field changes)
    QString schedulerFile; // set: --scheduler FILE (channels and scheduler fields only)
    bool raw = false;
    bool showSecrets = false;
    bool pretty = false;
    int timeoutSeconds = 120;
    bool help = false;
    QString error;

    static ConfigArgs Parse(const QStringList& args); // without the program name
};

extern const char* const kConfigUsage;

// Exit statuses; 0-7 as qm7100-monitor's.
namespace ConfigExit {
constexpr int Ok = 0;
constexpr int Usage = 1;
constexpr int Unreachable = 2;
constexpr int Busy = 3;
constexpr int SerialMismatch = 4;
constexpr int LoginRefused = 5;
constexpr int Incompatible = 6;
constexpr int LinkLost = 7;
constexpr int RetrieveFailed = 8;
constexpr int Refused = 9;       // the document does not fit: nothing sent anywhere, or to that receiver
constexpr int NotConfirmed = 10; // written but not read back equal
constexpr int TimedOut = 11;
} // namespace ConfigExit
