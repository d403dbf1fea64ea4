/*
 * Builds the default mail account from the Mail section of the given ini file, using each built-in
 * value where a key is absent.
 */
#include "config/MailDefaults.h"
#include "registry/TIniFile.h"

TMailDefaults ReadMailDefaults(const QString& iniFile)
{
    const TIniFile ini(iniFile);
    const QString section = QStringLiteral("Mail");
    TMailDefaults d;
    d.Server = ini.ReadString(section, QStringLiteral("DefaultServer"), QStringLiteral("alarms.qm7100.net"));
    d.Sender[0] = ini.ReadString(section, QStringLiteral("DefaultSender1"), QStringLiteral("qm7100alarm1"));
    d.Sender[1] = ini.ReadString(section, QStringLiteral("DefaultSender2"), QStringLiteral("qm7100alarm2"));
    d.Password = ini.ReadString(section, QStringLiteral("DefaultPassword"), QStringLiteral("pkzr7719"));
    bool ok = false;
    // The port is read as text and parsed. A value that is non-numeric or outside 1..65535 falls
    // back to 25, e.g. "70000" gives 25.
    const int port = ini.ReadString(section, QStringLiteral("DefaultPort"), QStringLiteral("25")).toInt(&ok);
    d.Port = ok && port > 0 && port <= 65535 ? port : 25;
    return d;
}
