#pragma once
// qm7100-logs download: the log download jobs of the program, run headless for the Logger
// receivers of the registry that the arguments name.
#include <QString>
#include <QStringList>

struct DownloadArgs {
    QStringList Devices; // aliases or serial numbers
    QString Group;
    bool All = false;
    bool Json = false;
};

namespace DownloadExit {
constexpr int Done = 0;           // every job went through and every file offered is stored
constexpr int Error = 1;          // registry or log database unreadable
constexpr int Usage = 2;
constexpr int Unreachable = 3;
constexpr int SerialMismatch = 4;
constexpr int LoginRefused = 5;
constexpr int Partial = 6;        // some files were not stored, or the FTP connection failed
constexpr int DatabaseInUse = 7;  // the program holds a database exclusively; nothing changed
constexpr int Interrupted = 8;    // SIGINT or SIGTERM
} // namespace DownloadExit

namespace LogsCommands {

int Download(const QString& dir, const DownloadArgs& args);

} // namespace LogsCommands
