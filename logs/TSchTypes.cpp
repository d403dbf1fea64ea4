/*
 * Holds the untranslated texts for reasons, states and outcomes. Each is a table indexed by the
 * enum value and checked against the enum's last member. Also builds the job's own copy of a
 * device's fields and the job options from the log manager's settings.
 */
#include "logs/TSchTypes.h"
#include "link/Translate.h"
#include "logs/TLogMgrSettings.h"
#include "registry/TDev.h"
#include "registry/TDeviceConfig.h"

const char* DownloadReasonText(int reason)
{
    static const char* const kTexts[] = {N_("Unknown"), N_("Manual Start"), N_("By Timed Schedule"), N_("By Schedule Recurrence")};
    // Out-of-range reasons fall back to "Unknown": 7 and -1 both give kTexts[0].
    return reason >= 0 && reason <= drScheduleRecurrence ? kTexts[reason] : kTexts[0];
}

const char* SchStateText(int state)
{
    static const char* const kTexts[] = {N_("Start Status Check"), N_("Wait Status Result"), N_("Check Status Result"),
                                         N_("Start Download"),     N_("Wait Download"),      N_("End")};
    // Unlike reasons, an out-of-range state gives an empty text.
    return state >= 0 && state <= shEnd ? kTexts[state] : "";
}

const char* SchOutcomeText(int outcome)
{
    // These texts are not marked with N_, so they stay machine-readable.
    static const char* const kTexts[] = {"running", "done", "partial", "unreachable", "serial-mismatch", "login-refused", "ftp-error", "canceled"};
    return outcome >= 0 && outcome <= soCanceled ? kTexts[outcome] : "";
}

TSchJob TSchJob::FromDevice(const TDev& dev)
{
    TSchJob j;
    // Dereferences the configuration, so the device must have one.
    const TDeviceConfig& c = *dev.Config();
    j.ID = dev.ID;
    j.IP = c.IP();
    j.StatusPort = c.StatusPort();
    j.Serial = c.Serial();
    j.FTPUser = c.FTPUser();
    j.FTPPassword = c.FTPPassword();
    j.Mode = c.Mode();
    j.GroupID = c.GroupID();
    j.Alias = c.Alias();
    return j;
}

QString TSchJob::Host() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(IP >> 24).arg((IP >> 16) & 255).arg((IP >> 8) & 255).arg(IP & 255);
}

QString TSchJob::Caption() const
{
    return QStringLiteral("%1 [%2]").arg(Alias, Serial);
}

TSchOptions TSchOptions::FromSettings(const QString& programDir, const TLogDbLocation& db, const TLogMgrSettings& s)
{
    // The time limits keep their default values.
    TSchOptions o;
    o.ProgramDir = programDir;
    o.Database = db;
    o.KeepFiles = s.KeepFilesOnDevice();
    o.SaveFilesLocally = s.SaveFilesLocally();
    o.SaveDeviceFtpLog = s.SaveDeviceFtpLog();
    o.SaveGeneralLog = s.SaveGeneralLog();
    return o;
}
