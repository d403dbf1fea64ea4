#pragma once
// Command line of qm7100-probe: HOST[:STATUS_PORT] ... [--json] [--limit MS] [--help].
#include <QString>
#include <QStringList>
#include <vector>

struct ProbeTarget {
    QString host;
    int port = 1100;
};

struct ProbeArgs {
    std::vector<ProbeTarget> targets;
    bool json = false;
    bool help = false;
    int limitMs = 5000;
    QString error; // set when the arguments are not usable

    static ProbeArgs Parse(const QStringList& args); // without the program name
};

extern const char* const kProbeUsage;
