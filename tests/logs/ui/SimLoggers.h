#pragma once
// Simulated Logger receivers and registry devices that point at them, for the log manager's
// window tests.
#include "registry/TDev.h"
#include "registry/TDeviceConfig.h"
#include "sim/SimClient.h"
#include <memory>

namespace qmtest {

// Three daily files (31 January to 2 February 2013); a stalled transfer stays stalled until
// its job is cancelled.
inline TSimConfig SimLogger(const QByteArray& serial, TSimFtpFault fault = TSimFtpFault::None)
{
    TSimConfig c = simtest::Receiver(serial);
    c.Mode = 1;
    c.LogClock = QDateTime(QDate(2013, 2, 2), QTime(9, 30, 0));
    c.LogDays = 3;
    c.LogIntervalSeconds = 600;
    c.FtpUser = "logs";
    c.FtpPassword = "ftp-secret";
    c.FtpFault = fault;
    c.FaultSeconds = 600;
    return c;
}

inline std::unique_ptr<TDev> SimLoggerDevice(const QString& alias, const QByteArray& serial, uint16_t statusPort, uint8_t mode = 1)
{
    auto cfg = std::make_unique<TDeviceConfig>();
    cfg->SetAlias(alias);
    cfg->SetSerial(QString::fromLatin1(serial));
    cfg->SetIP(0x7F000001);
    cfg->SetStatusPort(statusPort);
    cfg->SetMode(mode);
    cfg->SetFTPUser(QStringLiteral("logs"));
    cfg->SetFTPPassword(QStringLiteral("ftp-secret"));
    auto dev = std::make_unique<TDev>();
    dev->SetConfig(std::move(cfg));
    return dev;
}

} // namespace qmtest
