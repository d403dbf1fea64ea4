#pragma once
// "Merge Equal Devices" and "Rename Device" as maintenance operations: each opens its own
// attachment to the log database (so it can run on a worker thread), changes the names in one
// transaction and returns the lines for the messages list.
#include "logs/LogDbLocation.h"
#include "logs/TMaintenanceTask.h"

namespace TDeviceNameTasks {

TMaintenanceResult Merge(const TLogDbLocation& location);
TMaintenanceResult Rename(const TLogDbLocation& location, const QString& serial, const QString& name);

// Serials S merged to "S [name]".
QString MergedText(const QString& serial, const QString& name);

} // namespace TDeviceNameTasks
