/*
 * Runs the two device-name maintenance operations, each through its own TDMLogMgr built and
 * destroyed within the call, and turns their outcome into message lines.
 */
#include "logs/TDeviceNameTasks.h"
#include "link/Translate.h"
#include "logs/TDMLogMgr.h"

namespace TDeviceNameTasks {

QString MergedText(const QString& serial, const QString& name)
{
    // The template is translated with its "%0:s" marker still in place and filled in afterwards.
    // For serial "123" and name "Lab", the text ends in "123 [Lab]" in quotes.
    QString head = Tr("Serials %0:s merged to ");
    head.replace(QStringLiteral("%0:s"), serial);
    return head + u'"' + serial + QStringLiteral(" [") + name + QStringLiteral("]\"");
}

namespace {

TMaintenanceResult WithDb(const TLogDbLocation& location, const std::function<void(TDMLogMgr&, TMaintenanceResult&)>& work)
{
    TMaintenanceResult r;
    // The manager opens in its constructor, so a failed open throws FbError out of WithDb. A
    // database of another version gives mrFailed, the incompatible text, and no work run.
    TDMLogMgr dm(location);
    if (!dm.Usable()) {
        r.Result = TMaintenanceResult::mrFailed;
        r.Error = Tr(TDMLogMgr::IncompatibleText);
        return r;
    }
    work(dm, r);
    return r;
}

} // namespace

TMaintenanceResult Merge(const TLogDbLocation& location)
{
    return WithDb(location, [](TDMLogMgr& dm, TMaintenanceResult& r) {
        for (const auto& [serial, name] : dm.MergeEqualDevices())
            r.Messages << MergedText(serial, name);
        r.Messages << Tr("Merge Done.");
    });
}

TMaintenanceResult Rename(const TLogDbLocation& location, const QString& serial, const QString& name)
{
    return WithDb(location, [&](TDMLogMgr& dm, TMaintenanceResult& r) {
        dm.RenameDevice(serial, name);
        r.Messages << MergedText(serial, name);
    });
}

} // namespace TDeviceNameTasks
