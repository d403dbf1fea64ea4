/*
 * Runs the log download jobs headless for the Logger receivers that the arguments pick out of the
 * registry. Download first checks the arguments. SelectJobs then turns the registry's device
 * records into jobs, and ReadOptions reads the log database settings once; if either fails, its
 * exit code is returned before anything is fetched. The jobs run in a TSchList inside the Qt event
 * loop, whose signals feed Progress and record each finished status by upper-case serial. OnSignal
 * turns SIGINT and SIGTERM into a byte on g_signalPipe, which the loop reads to cancel all jobs;
 * afterwards the statuses are folded into one exit code and an optional JSON summary.
 */
#include "DownloadCommand.h"
#include "logs/TDMLogMgr.h"
#include "logs/TSchList.h"
#include "registry/DatabaseSetup.h"
#include "registry/FbError.h"
#include "registry/TDM.h"
#include "registry/TDeviceConfig.h"
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <map>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A socket pair: the signal handler writes to the second end and a socket notifier in Download
// reads the first; both stay -1 until Download creates them.
int g_signalPipe[2] = {-1, -1};

// Does nothing but write one byte, which keeps the handler to work a signal handler may do;
// (void)! discards the result without an unused-result warning.
void OnSignal(int)
{
    const char b = 1;
    (void)!::write(g_signalPipe[1], &b, 1);
}

// One stream over standard error for the whole run, created on first use.
QTextStream& Err()
{
    static QTextStream s(stderr);
    return s;
}

// Prints the message on standard error and hands back the given exit code, so a caller can store
// or return it in one step.
int Fail(const QString& message, int code)
{
    Err() << "qm7100-logs: " << message << Qt::endl;
    return code;
}

// Maps a finished job's outcome to the tool's exit code; any outcome not named here counts as
// Partial.
int ExitOf(int outcome)
{
    switch (outcome) {
    case soDone:
        return DownloadExit::Done;
    case soUnreachable:
        return DownloadExit::Unreachable;
    case soSerialMismatch:
        return DownloadExit::SerialMismatch;
    case soLoginRefused:
        return DownloadExit::LoginRefused;
    case soCanceled:
        return DownloadExit::Interrupted;
    default:
        return DownloadExit::Partial;
    }
}

// The message for a database that another program holds exclusively, paired with
// DownloadExit::DatabaseInUse.
QString InUse(const QString& file)
{
    return QStringLiteral("%1 is held exclusively by another program (is the QM7100 Device Manager running?); nothing was downloaded")
        .arg(file);
}

// The registry's Logger devices that the arguments name, in registry order.
bool SelectJobs(const QString& dir, const DownloadArgs& a, QList<TSchJob>& out, int* code)
{
    const QString file = DatabaseSetup::ConfigDbFile(dir);
    try {
        TDM dm(file);
        if (!dm.VersionAccepted()) {
            *code = Fail(QStringLiteral("%1: Incompatible DataBase!").arg(file), DownloadExit::Error);
            return false;
        }
        int32_t group = -1;
        if (!a.Group.isEmpty()) {
            for (const TGroupDescr& g : dm.ReadAllGroups())
                if (g.Name == a.Group)
                    group = g.ID;
            if (group < 0) {
                *code = Fail(QStringLiteral("no group named \"%1\"").arg(a.Group), DownloadExit::Usage);
                return false;
            }
        }
        // Each name given is crossed off once some device matches it; names still left after the
        // whole registry has been read make the run fail with Usage, and the first of them is
        // reported.
        QStringList unmatched = a.Devices;
        for (const TDeviceDescr& d : dm.ReadAllDevices()) {
            TDeviceConfig c;
            c.FromBytes(d.Config);
            bool named = false;
            for (const QString& n : a.Devices) {
                // An alias must match exactly, while a serial matches in any letter case; one name
                // can match several devices, and all of them are taken.
                if (n == c.Alias() || n.toUpper() == c.Serial().toUpper()) {
                    named = true;
                    // removeAll also drops repeats of the same name, so a name given twice is
                    // crossed off at once.
                    unmatched.removeAll(n);
                }
            }
            // A device asked for by name must be a Logger, or the whole run stops; a device picked
            // only through --group or --all is skipped quietly when it is not a Logger.
            if (named && c.Mode() != dmLogger) {
                *code = Fail(QStringLiteral("%1 [%2] is not a Logger").arg(c.Alias(), c.Serial()), DownloadExit::Usage);
                return false;
            }
            // Names, --all and the group are alternatives: a device is taken as soon as any one of
            // them covers it.
            const bool wanted = named || a.All || (group >= 0 && c.GroupID() == group);
            if (!wanted || c.Mode() != dmLogger)
                continue;
            // Only the fields the download job uses are copied from the decoded record, together
            // with the registry row's ID.
            TSchJob j;
            j.ID = d.ID;
            j.IP = c.IP();
            j.StatusPort = c.StatusPort();
            j.Serial = c.Serial();
            j.FTPUser = c.FTPUser();
            j.FTPPassword = c.FTPPassword();
            j.Mode = c.Mode();
            j.GroupID = c.GroupID();
            j.Alias = c.Alias();
            out.append(j);
        }
        if (!unmatched.isEmpty()) {
            *code = Fail(QStringLiteral("no device with alias or serial \"%1\"").arg(unmatched.first()), DownloadExit::Usage);
            return false;
        }
        return true;
    } catch (const FbError& e) {
        *code = e.ErrorKind() == FbError::FileInUse ? Fail(InUse(file), DownloadExit::DatabaseInUse) : Fail(e.Message(), DownloadExit::Error);
        return false;
    }
}

// The settings of the log database, read once; the jobs open their own connections.
bool ReadOptions(const QString& dir, TSchOptions& options, int* code)
{
    // The log database is opened only to check its version and read its settings; the connection
    // closes again when db leaves the try block.
    const TLogDbLocation location = TLogDbLocation::FromProgramDir(dir);
    try {
        TDMLogMgr db(location);
        if (!db.Usable()) {
            *code = Fail(QStringLiteral("%1: %2").arg(location.Name, QString::fromLatin1(TDMLogMgr::IncompatibleText)), DownloadExit::Error);
            return false;
        }
        TLogMgrSettings settings;
        db.ReadSettings(settings);
        options = TSchOptions::FromSettings(dir, location, settings);
        return true;
    } catch (const FbError& e) {
        *code = e.ErrorKind() == FbError::FileInUse ? Fail(InUse(location.Name), DownloadExit::DatabaseInUse) : Fail(e.Message(), DownloadExit::Error);
        return false;
    }
}

const char* FileWord(int result)
{
    // Any result other than fetched or skipped reads as failed.
    return result == sfFetched ? "fetched" : result == sfSkipped ? "skipped" : "failed";
}

// Progress on standard output: a bar redrawn in place on a terminal, one line per file otherwise.
class Progress {
public:
    // With --json the progress goes to standard error so that standard output carries only the
    // JSON; the in-place bar is used only outside JSON mode and when standard output is a
    // terminal.
    Progress(int jobs, bool json) : m_jobs(jobs), m_json(json), m_tty(!json && ::isatty(STDOUT_FILENO)), m_out(json ? stderr : stdout) {}

    void File(const QString& serial, const TSchFile& f)
    {
        // Counts per result, indexed by the result's value; m_files has room for three results.
        ++m_files[f.Result];
        if (m_tty) {
            m_current = serial + u' ' + f.FullName;
            Bar();
        } else if (f.Result != sfSkipped) {
            m_out << serial << ' ' << FileWord(f.Result) << ' ' << f.FullName << ' ' << f.Size << Qt::endl;
        }
    }
    void Finished(const TSchStatus& s)
    {
        // Clears the bar, prints the job's summary line, then redraws the bar only while jobs
        // remain, so the last summary is not followed by a bar.
        ++m_done;
        ClearBar();
        m_out << s.Caption << ": " << SchOutcomeText(s.Outcome) << " (fetched " << s.Counts.Fetched << ", skipped " << s.Counts.Skipped
              << ", failed " << s.Counts.Failed << ", " << s.Counts.Bytes << " bytes) " << s.ResultText << Qt::endl;
        if (m_tty && m_done < m_jobs)
            Bar();
    }
    void Note(const QString& text)
    {
        // Clears the bar first so that the note does not land in the middle of it.
        ClearBar();
        m_out << text << Qt::endl;
    }

private:
    void Bar()
    {
        constexpr int kWidth = 20;
        // The bar fills in proportion to finished jobs: 3 of 4 gives 20 * 3 / 4 = 15 '#' and 5
        // '.'; with zero jobs it shows full instead of dividing by zero.
        const int filled = m_jobs ? kWidth * m_done / m_jobs : kWidth;
        // "\r\033[K" returns to the start of the line and erases it, so each redraw overwrites the
        // previous bar; the current file name is cut to 40 characters.
        m_out << "\r\033[K[" << QString(filled, u'#') << QString(kWidth - filled, u'.') << "] " << m_done << '/' << m_jobs
              << " receivers, " << m_files[sfFetched] << " fetched, " << m_files[sfSkipped] << " skipped, " << m_files[sfFailed]
              << " failed  " << m_current.left(40) << Qt::flush;
        m_barShown = true;
    }
    void ClearBar()
    {
        if (m_barShown)
            m_out << "\r\033[K" << Qt::flush;
        m_barShown = false;
    }

    int m_jobs;
    bool m_json;
    bool m_tty;
    QTextStream m_out;
    int m_done = 0;
    int m_files[3] = {0, 0, 0};
    QString m_current;
    // Records whether a bar is on screen, so ClearBar erases only a line that Bar drew.
    bool m_barShown = false;
};

} // namespace

namespace LogsCommands {

int Download(const QString& dir, const DownloadArgs& a)
{
    // At least one way of choosing receivers is required.
    if (a.Devices.isEmpty() && a.Group.isEmpty() && !a.All)
        return Fail(QStringLiteral("download needs --device ALIAS|SERIAL, --group NAME or --all"), DownloadExit::Usage);
    // Stays Error unless SelectJobs or ReadOptions replaces it, and both set it whenever they
    // return false.
    int code = DownloadExit::Error;
    QList<TSchJob> jobs;
    TSchOptions options;
    if (!SelectJobs(dir, a, jobs, &code) || !ReadOptions(dir, options, &code))
        return code;
    // No Logger matched: this is not an error, so the run exits with 0, printing an empty device
    // list in JSON mode.
    if (jobs.isEmpty()) {
        Err() << "qm7100-logs: no Logger receivers selected" << Qt::endl;
        if (a.Json)
            QTextStream(stdout) << QJsonDocument(QJsonObject {{"devices", QJsonArray()}, {"exit", 0}}).toJson(QJsonDocument::Compact) << Qt::endl;
        return DownloadExit::Done;
    }

    // SIGINT and SIGTERM reach the event loop through a socket pair; the jobs are then stopped
    // between files, so a file is stored whole or not at all.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return Fail(QStringLiteral("cannot set up signal handling"), DownloadExit::Error);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing.
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);

    Progress progress(int(jobs.size()), a.Json);
    std::map<QString, TSchStatus> finished;
    bool interrupted = false;
    {
        TSchList list;
        list.SetOptions(options);
        QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
        // Each signal leaves one byte to drain; only the first cancels the jobs, and later ones
        // are read and ignored.
        QObject::connect(&notifier, &QSocketNotifier::activated, &list, [&] {
            char b;
            (void)!::read(g_signalPipe[0], &b, 1);
            if (interrupted)
                return;
            interrupted = true;
            progress.Note(QStringLiteral("stopping: the file under way is stored whole or dropped"));
            list.CancelAll();
        });
        // list is the context object of every connection, so none of them can run after list is
        // destroyed at the end of this block.
        QObject::connect(&list, &TSchList::FileDone, &list, [&](const QString& serial, const TSchFile& f) { progress.File(serial, f); });
        QObject::connect(&list, &TSchList::JobFinished, &list, [&](const TSchStatus& s) {
            // Keyed by upper-case serial, the same key the summary loop looks up, so letter case
            // in a serial does not lose the result.
            finished[s.Serial.toUpper()] = s;
            progress.Finished(s);
        });
        // AllFinished ends exec; when no job started, the loop is never entered, since nothing
        // would ever end it.
        QObject::connect(&list, &TSchList::AllFinished, &list, [] { QCoreApplication::exit(0); });
        int started = 0;
        for (const TSchJob& j : jobs) {
            // A job that does not start is reported and left out of the count.
            if (list.DownloadDevice(j, drManual) == TSchList::srStarted)
                ++started;
            else
                progress.Note(QStringLiteral("%1: listed twice, downloaded once").arg(j.Caption()));
        }
        if (started > 0)
            QCoreApplication::exec();
    }
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);

    int exit = DownloadExit::Done;
    QJsonArray devices;
    for (const TSchJob& j : jobs) {
        // A job with no finished status is left out of the summary.
        const auto it = finished.find(j.Serial.toUpper());
        if (it == finished.end())
            continue;
        const TSchStatus& s = it->second;
        // Only the first job, in registry order, whose outcome is not Done decides the exit code.
        if (exit == DownloadExit::Done)
            exit = ExitOf(s.Outcome);
        devices.append(QJsonObject {{"serial", j.Serial},
                                    {"alias", j.Alias},
                                    {"outcome", QString::fromLatin1(SchOutcomeText(s.Outcome))},
                                    {"result", s.ResultText},
                                    {"fetched", s.Counts.Fetched},
                                    {"skipped", s.Counts.Skipped},
                                    {"failed", s.Counts.Failed},
                                    {"deleted", s.Counts.Deleted},
                                    {"bytes", double(s.Counts.Bytes)}});
    }
    // An interruption by signal overrides every job outcome.
    if (interrupted)
        exit = DownloadExit::Interrupted;
    if (a.Json)
        QTextStream(stdout) << QJsonDocument(QJsonObject {{"devices", devices}, {"exit", exit}}).toJson(QJsonDocument::Compact) << Qt::endl;
    return exit;
}

} // namespace LogsCommands
