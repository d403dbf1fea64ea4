/*
 * Implements the log database commands of qm7100-logs: listing, exporting, importing and checking
 * stored logs, plus the cleanup and backup-then-delete maintenance operations. Every command that
 * reads logs opens the database through OpenLogs, which throws FbError on a version it refuses, so
 * each command's own catch turns any database failure into a message and exit code 1. WhereOf
 * turns a selection into a parameterised WHERE clause, and list, export, check and delete all use
 * it. Every command returns 0 on success and 1 when anything failed.
 */
#include "LogsCommands.h"
#include "tools/TextTable.h"
#include "logs/LogExport.h"
#include "logs/LogLineParser.h"
#include "logs/TDMLogMgr.h"
#include "logs/TLogBackupDelete.h"
#include "logs/TLogDbCleanup.h"
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>
#include <memory>

namespace {

// A shared stream over standard output, created on first use and reused by every command.
QTextStream& Out()
{
    static QTextStream s(stdout);
    return s;
}

// Every failure of these commands exits with 1.
int Fail(const QString& message)
{
    QTextStream(stderr) << "qm7100-logs: " << message << Qt::endl;
    return 1;
}

// Upper-case month abbreviations of the month folders in a YYYY/MON/DD path; index 0 is month 1.
const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Opens the log database the program folder names; refuses another version.
std::unique_ptr<TDMLogMgr> OpenLogs(const QString& dir)
{
    auto dm = std::make_unique<TDMLogMgr>(TLogDbLocation::FromProgramDir(dir));
    // Throwing lets callers handle a refused version in the same catch as any other database
    // error.
    if (!dm.get()->Usable())
        throw FbError(QStringLiteral("%1 has version %2, expected %3 (%4)")
                          .arg(dm->Location().Name)
                          .arg(dm->DbVersion())
                          .arg(TDMLogMgr::Version)
                          .arg(QString::fromLatin1(TDMLogMgr::IncompatibleText)));
    return dm;
}

TWhereClause WhereOf(const LogSelection& sel)
{
    TWhereClause w;
    QStringList terms;
    // Each term is SQL text with a named placeholder and its value goes into Params, so no value
    // from the command line is spliced into the statement.
    const auto add = [&](const QString& term, const QString& name, TSqlParam::Kind kind, const QString& value) {
        terms << term;
        w.Params.push_back(TSqlParam {name, kind, value});
    };
    if (!sel.Serial.isEmpty())
        add(QStringLiteral("SERIAL = :SERIAL"), QStringLiteral("SERIAL"), TSqlParam::spText, sel.Serial);
    if (!sel.DeviceName.isEmpty())
        add(QStringLiteral("DNAME = :DNAME"), QStringLiteral("DNAME"), TSqlParam::spText, sel.DeviceName);
    // Dates compare as the single number year * 10000 + month * 100 + day, built the same way from
    // DY, DM and DD in the database, so a range spanning months or years still orders correctly;
    // month 2 and day 3, for instance, contribute 203.
    const auto dayNumber = [](const QDate& d) { return QString::number(d.year() * 10000 + d.month() * 100 + d.day()); };
    if (sel.From.isValid())
        add(QStringLiteral("DY * 10000 + DM * 100 + DD >= :DFROM"), QStringLiteral("DFROM"), TSqlParam::spInteger, dayNumber(sel.From));
    if (sel.To.isValid())
        add(QStringLiteral("DY * 10000 + DM * 100 + DD <= :DTO"), QStringLiteral("DTO"), TSqlParam::spInteger, dayNumber(sel.To));
    // With no selection both Sql and Params stay empty, which Delete reads as nothing selected.
    if (!terms.isEmpty())
        w.Sql = QStringLiteral("WHERE ") + terms.join(QStringLiteral(" AND "));
    return w;
}

QString DateText(const TLogKey& k)
{
    // Zero-padded to four, two and two digits, so month 3 and day 7 print as 03-07.
    return QStringLiteral("%1-%2-%3").arg(k.Year, 4, 10, QLatin1Char('0')).arg(k.Month, 2, 10, QLatin1Char('0')).arg(k.Day, 2, 10, QLatin1Char('0'));
}

} // namespace

namespace LogsCommands {

bool DateFromPath(const QString& path, int& year, int& month, int& day)
{
    // Backslashes become slashes so Windows paths split too, and empty parts are dropped, so
    // doubled separators do not shift the positions.
    const QStringList parts = QString(path).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return false;
    bool okYear = false, okDay = false;
    // The year comes from the third-to-last part, and the day from the first two characters of the
    // file name before its last extension.
    year = parts[parts.size() - 3].toInt(&okYear);
    day = QFileInfo(parts.last()).completeBaseName().left(2).toInt(&okDay);
    month = 0;
    // Month names compare case-sensitively; a folder that is no month name leaves month at 0
    // without failing the call, because only year and day must parse.
    for (int m = 0; m < 12; ++m)
        if (parts[parts.size() - 2] == QLatin1String(kMonths[m]))
            month = m + 1;
    return okYear && okDay;
}

int List(const QString& dir, const LogSelection& sel)
{
    try {
        auto dm = OpenLogs(dir);
        // The first row is the header for PrintTable.
        QList<QStringList> rows {{QStringLiteral("ID"), QStringLiteral("SERIAL"), QStringLiteral("NAME"), QStringLiteral("DATE"),
                                  QStringLiteral("FILE"), QStringLiteral("SIZE"), QStringLiteral("DOWNLOADED")}};
        const std::vector<TStoredLog> logs = dm->SelectLogs(WhereOf(sel));
        for (const TStoredLog& l : logs)
            rows << QStringList {QString::number(l.ID), l.Key.Serial, l.DeviceName, DateText(l.Key), l.Key.FileName,
                                 QString::number(l.Size), l.StoredAt.toString(u"yyyy-MM-dd HH:mm:ss")};
        PrintTable(Out(), rows);
        Out() << logs.size() << " log(s)" << Qt::endl;
        return 0;
    } catch (const FbError& e) {
        return Fail(e.Message());
    }
}

int Export(const QString& dir, const LogSelection& sel, const ExportArgs& args)
{
    const bool json = args.Format == QLatin1String("json");
    if (!json && args.Format != QLatin1String("csv"))
        return Fail(QStringLiteral("--format must be csv or json"));
    try {
        auto dm = OpenLogs(dir);
        QFile stdoutFile;
        QSaveFile saveFile(args.OutFile);
        QIODevice* out = nullptr;
        // Without --out the records go straight to standard output; with it they go through
        // QSaveFile, so the target only appears or changes at commit.
        if (args.OutFile.isEmpty()) {
            if (!stdoutFile.open(stdout, QIODevice::WriteOnly))
                return Fail(QStringLiteral("cannot write to standard output"));
            out = &stdoutFile;
        } else {
            if (!saveFile.open(QIODevice::WriteOnly))
                return Fail(QStringLiteral("cannot write %1: %2").arg(args.OutFile, saveFile.errorString()));
            out = &saveFile;
        }
        // CSV gets one header line, and JSON lines get none.
        if (!json)
            out->write(LogExport::CsvHeader());
        int skipped = 0;
        size_t records = 0;
        for (const TStoredLog& row : dm->SelectLogs(WhereOf(sel))) {
            // SelectLogs supplies the rows, and each log's data is read separately by ID.
            const TStoredLog log = dm->ReadLog(row.ID);
            if (!log.Ok()) {
                // Reported and left out, never exported as an empty log.
                QTextStream(stderr) << "qm7100-logs: skipped log " << row.ID << " (" << row.Key.Serial << ' ' << DateText(row.Key)
                                    << ' ' << row.Key.FileName << "): " << log.Error << Qt::endl;
                ++skipped;
                continue;
            }
            std::vector<TLogRecord> recs;
            TLogTexts texts;
            LogLineParser::ParseBuffer(log.Data, recs, texts);
            // Records are ordered by time; stable_sort keeps the parsed order among equal times.
            std::stable_sort(recs.begin(), recs.end(), [](const TLogRecord& a, const TLogRecord& b) { return a.TimeMs < b.TimeMs; });
            const LogExport::TSource source {log.Key.Serial, log.DeviceName, QDate(log.Key.Year, log.Key.Month, log.Key.Day), log.Key.FileName};
            for (const TLogRecord& r : recs) {
                const std::vector<LogExport::TCell> cells = LogExport::Row(source, r);
                out->write(json ? LogExport::JsonLine(cells) : LogExport::CsvLine(cells));
            }
            records += recs.size();
        }
        // The target is replaced only here; if commit fails or an exception leaves earlier, the
        // uncommitted save file is discarded and the target is left as it was.
        if (!args.OutFile.isEmpty() && !saveFile.commit())
            return Fail(QStringLiteral("cannot write %1: %2").arg(args.OutFile, saveFile.errorString()));
        QTextStream(stderr) << "qm7100-logs: " << records << " record(s) exported" << Qt::endl;
        // Skipped logs make the exit status 1, even though the rest were exported and the file
        // committed.
        return skipped ? 1 : 0;
    } catch (const FbError& e) {
        return Fail(e.Message());
    }
}

int Import(const QString& dir, const ImportArgs& args)
{
    if (args.Serial.isEmpty() || args.Serial.size() > 8)
        return Fail(QStringLiteral("--serial must have 1 to 8 characters"));
    if (args.Files.isEmpty())
        return Fail(QStringLiteral("import needs at least one FILE"));
    try {
        auto dm = OpenLogs(dir);
        int rc = 0;
        // Each file is handled on its own: a failing file sets rc to 1 and the loop goes on with
        // the next one.
        for (const QString& file : args.Files) {
            TLogKey key;
            key.Serial = args.Serial;
            key.FileName = QFileInfo(file).fileName();
            if (key.FileName.size() > 255) {
                rc = Fail(QStringLiteral("%1: the file name is longer than 255 characters").arg(file));
                continue;
            }
            // An explicit --date applies to every file and takes precedence over the path.
            if (args.Date.isValid()) {
                key.Year = args.Date.year();
                key.Month = args.Date.month();
                key.Day = args.Date.day();
            } else if (!DateFromPath(QFileInfo(file).absoluteFilePath(), key.Year, key.Month, key.Day)) {
                rc = Fail(QStringLiteral("%1: no date in the path (YYYY/MON/DD.log); give --date").arg(file));
                continue;
            }
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) {
                rc = Fail(QStringLiteral("cannot read %1: %2").arg(file, f.errorString()));
                continue;
            }
            const QByteArray data = f.readAll();
            // Looked up before storing only to report whether an existing log with the same key
            // was replaced; a negative ID means there was none.
            const bool replaced = dm->FindLog(key).ID >= 0;
            // The device name defaults to the serial.
            const int32_t id = dm->StoreLog(key, args.DeviceName.isEmpty() ? args.Serial : args.DeviceName, data);
            Out() << file << ": " << (replaced ? "replaced" : "stored") << " as log " << id << " (" << key.Serial << ' '
                  << DateText(key) << ' ' << key.FileName << ", " << data.size() << " bytes)" << Qt::endl;
        }
        return rc;
    } catch (const FbError& e) {
        return Fail(e.Message());
    }
}

int Check(const QString& dir, const LogSelection& sel)
{
    try {
        auto dm = OpenLogs(dir);
        int bad = 0;
        const std::vector<TStoredLog> logs = dm->SelectLogs(WhereOf(sel));
        for (const TStoredLog& row : logs) {
            // Reading each log back is the check itself; ReadLog reports a damaged log through Ok
            // and Error.
            const TStoredLog log = dm->ReadLog(row.ID);
            if (!log.Ok()) {
                Out() << "log " << row.ID << " (" << row.Key.Serial << ' ' << DateText(row.Key) << ' ' << row.Key.FileName
                      << "): " << log.Error << Qt::endl;
                ++bad;
            }
        }
        Out() << logs.size() << " log(s) checked, " << bad << " damaged" << Qt::endl;
        return bad ? 1 : 0;
    } catch (const FbError& e) {
        return Fail(e.Message());
    }
}

// The same operations as the Maintenance page's, so one set of rules holds for both.
static int Finish(const TMaintenanceResult& r)
{
    // Messages are printed even when the operation failed, and the error then goes to standard
    // error.
    for (const QString& line : r.Messages)
        Out() << line << Qt::endl;
    if (!r.Ok())
        return Fail(r.Error);
    return 0;
}

int Cleanup(const QString& dir)
{
    TMaintenanceProgress progress;
    QString shown;
    progress.OnProgress = [&](const QString& label, int, int) {
        if (label != shown)
            QTextStream(stderr) << std::exchange(shown, label) << "..." << Qt::endl;
    };
    return Finish(TLogDbCleanup::Run(TLogDbLocation::FromProgramDir(dir), progress));
}

int Delete(const QString& dir, const LogSelection& sel, bool all)
{
    const TWhereClause where = WhereOf(sel);
    // An empty clause would select every log, so it needs --all; with --all, any selection given
    // still narrows the delete.
    if (where.Params.empty() && !all)
        return Fail(QStringLiteral("delete needs a selection (--serial, --name, --from, --to) or --all"));
    return Finish(TLogBackupDelete::Run(TLogDbLocation::FromProgramDir(dir), dir, where));
}

} // namespace LogsCommands
