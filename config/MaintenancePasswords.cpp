/*
 * Resolves the maintenance ini path and reads the confirmation word for a guarded action from its
 * Maintenance section. The key and the built-in fallback depend on the action. ConfirmationMatches
 * checks an entry against that word.
 */
#include "config/MaintenancePasswords.h"
#include "registry/TIniFile.h"
#include <QDir>

QString MaintenanceIniFile(const QString& programDir)
{
    return QDir(programDir).filePath(QStringLiteral("conf/qm7100.ini"));
}

QString ConfirmationPassword(TGuardedAction action, const QString& iniFile)
{
    // Any action other than Format reads the reset key.
    const bool format = action == TGuardedAction::Format;
    return TIniFile(iniFile).ReadString(QStringLiteral("Maintenance"),
                                        format ? QStringLiteral("FormatPassword") : QStringLiteral("ResetPassword"),
                                        format ? QStringLiteral("zb%yul") : QStringLiteral("q!rov"));
}

bool ConfirmationMatches(TGuardedAction action, const QString& entered, const QString& iniFile)
{
    // The word is read from the file on every check, so edits to the ini file take effect without
    // a restart.
    const QString expected = ConfirmationPassword(action, iniFile);
    return !entered.isEmpty() && entered == expected;
}
