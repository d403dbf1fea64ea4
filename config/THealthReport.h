#pragma once
// A receiver's health as a monitoring system polls it: the readings of the maintenance page as
// numbers (JSON), judged against the caller's limits with the usual plug-in states
// (OK 0, WARNING 1, CRITICAL 2, UNKNOWN 3).
#include "config/TMaintenanceState.h"
#include <QDateTime>
#include <QJsonObject>
#include <QStringList>
#include <optional>

enum class THealthLevel { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

const char* HealthLevelName(THealthLevel level);
// The worse of two: CRITICAL, then UNKNOWN, then WARNING, then OK.
THealthLevel WorseHealth(THealthLevel a, THealthLevel b);

struct THealthLimits {
    std::optional<double> FreeWarnMB, FreeCritMB;     // free storage below
    std::optional<double> TempWarnC, TempCritC;       // temperature at or above
    std::optional<double> DriftWarnS, DriftCritS;     // |device clock - station clock| above
};

struct THealthVerdict {
    THealthLevel Level = THealthLevel::Ok;
    QStringList Reasons; // one short text per finding, worst first is not promised
};

// The zone the receiver shows its clock in, from its general settings section: the time-zone
// entry plus an hour with daylight saving. nullopt for a section too short or an index past the
// list.
struct TReceiverZone {
    int UtcOffsetSeconds = 0;
    QString Zone; // as the list shows it, e.g. "+5.45"
    bool DaylightSaving = false;
};
std::optional<TReceiverZone> ReceiverZone(const QByteArray& generalSection);

// The receiver's clock against the station's clock, seconds. The status block holds the
// receiver's wall-clock time; with its zone known both are compared as UTC, so a station in
// another zone sees no drift; without it, against the station's local clock. nullopt without a
// status block or with a date the block cannot hold.
std::optional<qint64> ClockDrift(const TDeviceStatusPacket& status, const QDateTime& stationNow,
                                 const std::optional<TReceiverZone>& zone = std::nullopt);

// Limits plus the states the receiver reports itself: an unmounted card and a failed fan are
// critical, a full card critical, a fan warning a warning. Without a status block: UNKNOWN.
THealthVerdict JudgeHealth(const TMaintenanceState& state, const THealthLimits& limits, const QDateTime& stationNow,
                           const std::optional<TReceiverZone>& zone = std::nullopt);

// The readings as numbers; fields the receiver has not sent are left out.
QJsonObject HealthReadings(const TMaintenanceState& state, const QDateTime& stationNow,
                           const std::optional<TReceiverZone>& zone = std::nullopt);
