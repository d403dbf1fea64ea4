#pragma once
// A device dialog's entries for tests, valid unless a test changes them.
#include "registry/TDeviceEntryRules.h"

namespace qmtest {

inline TDeviceEntry DeviceEntry(const char* alias, const char* serial, uint32_t ip, int dataPort, int statusPort, int mode = 0)
{
    TDeviceEntry e;
    e.Alias = QLatin1String(alias);
    e.Serial = QLatin1String(serial);
    e.IP = ip;
    e.FirstOctet = int(ip >> 24);
    e.DataPort = dataPort;
    e.StatusPort = statusPort;
    e.FTPUser = QStringLiteral("qm");
    e.FTPPassword = QStringLiteral("ftp1");
    e.Password = QStringLiteral("pass");
    e.Mode = mode;
    return e;
}

} // namespace qmtest
