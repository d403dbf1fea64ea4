#pragma once
// A log database filled as downloads fill it: every day a simulated receiver holds, under its
// serial and the day's file name ("05.log").
#include "logs/TDMLogMgr.h"
#include "sim/TSimLogFiles.h"
#include <QMap>

namespace logtest {

// Returns the stored files by day of the month.
inline QMap<int, QByteArray> StoreSimDays(TDMLogMgr& dm, const TSimLogFiles& files, const QString& serial, const QString& deviceName,
                                          const QDateTime& now)
{
    QMap<int, QByteArray> stored;
    for (const QDate& d : files.Days(now)) {
        const QByteArray data = files.DayFile(d, now);
        dm.StoreLog(TLogKey {serial, d.year(), d.month(), d.day(), d.toString(QStringLiteral("dd")) + QStringLiteral(".log")}, deviceName, data);
        stored[d.day()] = data;
    }
    return stored;
}

} // namespace logtest
