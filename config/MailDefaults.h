#pragma once
// The e-mail account a receiver uses when the operator ticks "Use Defaults": the alarm mail
// server's host, one sender name per notification account, the password and port. They live in
// the program's ini file (section "Mail") so a site can name its own server; the defaults below
// apply while the file does not say. Read only: the settings dialog never writes them.
#include <QString>
#include <array>

struct TMailDefaults {
    QString Server;
    std::array<QString, 2> Sender; // notification account 1 and 2
    QString Password;
    int Port = 25;
};

// From conf/qm7100.ini (see MaintenanceIniFile), or the built-in values where it is silent.
TMailDefaults ReadMailDefaults(const QString& iniFile);
