#pragma once
// The words an operator types to confirm a storage format or a device reset. They are not
// secrets of the receiver, only a guard against a slip of the mouse; they live in the
// program's ini file (section "Maintenance") so a site can change them, with the receiver
// maker's words as the defaults.
#include <QString>

enum class TGuardedAction { Format, Reset };

// conf/qm7100.ini beside the program.
QString MaintenanceIniFile(const QString& programDir);
QString ConfirmationPassword(TGuardedAction action, const QString& iniFile);
// Exact comparison, letter case included; an empty entry (a cancelled dialog) never matches.
bool ConfirmationMatches(TGuardedAction action, const QString& entered, const QString& iniFile);
