#pragma once
// The commands of qm7100-db. Each prints to stdout/stderr and returns the exit code.
#include <QString>

struct NewDeviceArgs {
    QString Group;      // group name; created when no group has it, as the New Device command does
    int GroupID = -1;   // or an existing group's ID
    QString Alias;
    QString Serial;
    QString IP;
    int DataPort = 0;
    int StatusPort = 0;
    QString Mode;       // "monitor" or "logger"
    QString FTPUser;
    QString Password;   // read from standard input or a file, never from the command line
    QString FTPPassword;
};

namespace DbCommands {

int Init(const QString& dir);
int Check(const QString& dir);
int List(const QString& dir);
int AddGroup(const QString& dir, const QString& name);
int AddDevice(const QString& dir, const NewDeviceArgs& args);

} // namespace DbCommands
