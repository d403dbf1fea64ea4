#pragma once
// What a log download job is started with and what it reports: the job record copied from
// the device, the options from the log manager's settings, the job's states, reasons and
// outcome, and the snapshot its owner shows as a row.
#include "logs/LogDbLocation.h"
#include <QMetaType>
#include <QString>
#include <cstdint>

class TDev;
class TLogMgrSettings;

// Who started a job; selects the text logged at its start.
enum TDownloadReason : int {
    drUnknown = 0,
    drManual = 1,             // "Manual Start"
    drTimedSchedule = 2,      // "By Timed Schedule"
    drScheduleRecurrence = 3, // "By Schedule Recurrence"
};

// The job's states; their names are shown, translated, in the Action column.
enum TSchState : int {
    shStartStatusCheck = 0,
    shWaitStatusResult,
    shCheckStatusResult,
    shStartDownload,
    shWaitDownload,
    shEnd,
};

// How a job ended, for tools and summaries (the window shows ResultText).
enum TSchOutcome : int {
    soRunning = 0,
    soDone,           // the walk went through; every file offered was fetched or already held
    soPartial,        // the walk went through or broke off, and some files were not stored
    soUnreachable,    // no status reply
    soSerialMismatch,
    soLoginRefused,
    soFtpError,       // the FTP connection failed before the walk was through, no file lost
    soCanceled,
};

// Untranslated texts; pass them through Tr() to show them.
const char* DownloadReasonText(int reason);
const char* SchStateText(int state);
const char* SchOutcomeText(int outcome);  // "done", "partial", ... (machine-readable, never translated)

// The job's private copy of what it needs of the device.
struct TSchJob {
    int32_t ID = 0;          // the device's ID
    uint32_t IP = 0;         // first octet in the most significant byte
    int32_t StatusPort = 0;
    QString Serial;          // up to 8 characters
    QString FTPUser;
    QString FTPPassword;
    uint8_t Mode = 0;        // copied, not used by the job
    int32_t GroupID = 0;     // copied, not used by the job
    QString Alias;

    static TSchJob FromDevice(const TDev& dev);
    QString Host() const;    // dotted IPv4 text
    QString Caption() const; // "alias [serial]"
};

struct TSchOptions {
    QString ProgramDir;          // text logs and raw copies go under ProgramDir/logs
    TLogDbLocation Database;     // every job opens its own connection
    bool KeepFiles = true;       // "Keep Files on Device"
    bool SaveFilesLocally = true;
    bool SaveDeviceFtpLog = false;
    bool SaveGeneralLog = true;
    // Limits; the program's values by default, tests shorten them.
    int StatusTimeLimitMs = 5000;
    int FtpConnectMs = 15000;
    int FtpReplyMs = 30000;
    int FtpDataMs = 30000;

    // The four switches from the log manager's settings record.
    static TSchOptions FromSettings(const QString& programDir, const TLogDbLocation& db, const TLogMgrSettings& s);
};

struct TSchCounts {
    int Fetched = 0;    // stored whole
    int Skipped = 0;    // already held at least as long
    int Failed = 0;     // cut, of another length than listed, or not stored
    int Deleted = 0;    // deleted on the device
    int UnsafeNames = 0; // listing entries left out
    int64_t Bytes = 0;  // bytes of the stored files
};

// One file's outcome, reported once per file (never per chunk).
enum TSchFileResult : int { sfFetched = 0, sfSkipped, sfFailed };

struct TSchFile {
    QString FullName;   // \YYYY\MON\DD.log
    int Result = sfFetched;
    int64_t Size = 0;   // the listed size
};

// What a row shows.
struct TSchStatus {
    QString Serial;      // the job's key, as registered
    QString Caption;     // "alias [serial]"
    int State = shStartStatusCheck;
    QString ResultText;  // translated
    QString Progress;    // the last FTP log line
    int Remaining = 0;   // entries left in the walker's work list
    TSchCounts Counts;
    int Outcome = soRunning;
    bool Finished() const { return State == shEnd; }
};

Q_DECLARE_METATYPE(TSchStatus)
Q_DECLARE_METATYPE(TSchFile)
