#pragma once
// Command line of qm7100-health. A receiver's password never comes from the arguments.
#include "config/THealthReport.h"
#include <QString>
#include <QStringList>

struct HealthArgs {
    QString host;
    int dataPort = 0;
    int statusPort = 0;
    QString serial;
    QString passwordFile; // empty: standard input
    QString group;        // --group: every device of this registry group
    QString dir;          // program folder holding conf/qm7100.FDB
    int timeout = 30;     // seconds per receiver
    THealthLimits limits;
    bool help = false;
    QString error;

    static HealthArgs Parse(const QStringList& args);
};

extern const char* const kHealthUsage;
