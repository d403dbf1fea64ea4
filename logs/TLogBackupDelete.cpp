/*
 * Backs up the log rows a where-clause selects into a new ZIP archive, and deletes those rows only
 * after the archive has been written and read back. Run picks an unused archive name and opens its
 * own TDMLogMgr. It builds unique entry names with EntryName and gives TLogZipWriter a fetch
 * callback that reads each row's content by index. The entries vector and rows share that index
 * throughout. The deletes then run inside one FbAtomic transaction that commits only when no
 * cancel came, and every path that ends without deleting leaves no archive behind.
 */
#include "logs/TLogBackupDelete.h"
#include "link/CodePage.h"
#include "link/Translate.h"
#include "logs/TDMLogMgr.h"
#include "logs/TLogZipWriter.h"
#include "registry/FbAtomic.h"
#include "registry/FbStatement.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// Marks a copy of the result as failed with the reason; messages already added to it stay.
TMaintenanceResult Failed(TMaintenanceResult r, const QString& why)
{
    r.Result = TMaintenanceResult::mrFailed;
    r.Error = why;
    return r;
}

} // namespace

TWhereClause TLogBackupDelete::ById(int32_t id)
{
    TWhereClause w;
    w.Sql = QStringLiteral("WHERE ID = :ID");
    // The ID travels as text tagged as an integer, e.g. id 42 is bound to :ID as "42".
    w.Params.push_back(TSqlParam {QStringLiteral("ID"), TSqlParam::spInteger, QString::number(id)});
    return w;
}

QString TLogBackupDelete::ArchiveFile(const QString& programDir, const QDateTime& now)
{
    // Two-digit year, then month, day, hour, minute and second; the backup subfolder of programDir
    // is only named here, never created.
    return QDir(programDir).filePath(QStringLiteral("backup/backup_") + now.toString(QStringLiteral("yy_MM_dd_hh_mm_ss")) + QStringLiteral(".zip"));
}

QByteArray TLogBackupDelete::EntryName(const TStoredLog& log)
{
    // Untranslated abbreviations; month 0 (a month folder that was not recognised) has none.
    const char* month = LogMonthAbbreviation(log.Key.Month) ? LogMonthAbbreviation(log.Key.Month) : "---";
    // The day is zero-padded to two digits and the year printed in full; serial, device name and
    // file name are converted to the stored code page before joining.
    QByteArray name = ToCodePage(log.Key.Serial) + '_' + ToCodePage(log.DeviceName) + '_'
                      + QString::asprintf("%.2d_%s_%d_", log.Key.Day, month, log.Key.Year).toLatin1() + ToCodePage(log.Key.FileName);
    // Slashes, backslashes, control bytes and DEL become '_' so an entry never names a folder;
    // bytes above 0x7F are kept as they are.
    for (char& c : name)
        if (c == '/' || c == '\\' || uchar(c) < 0x20 || c == 0x7F)
            c = '_';
    return name;
}

TMaintenanceResult TLogBackupDelete::Run(const TLogDbLocation& location, const QString& programDir, const TWhereClause& where,
                                         const TMaintenanceProgress& progress, const QDateTime& now)
{
    TMaintenanceResult r;
    QString archive = ArchiveFile(programDir, now);
    // The folder is checked, not created: without it the run stops before touching the database.
    const QFileInfo folder(QFileInfo(archive).absolutePath());
    if (!folder.isDir())
        return Failed(r, TrFormat("The backup folder %s does not exist; nothing was deleted.", qUtf8Printable(folder.absoluteFilePath())));
    // Two deletes within one second get archives of their own.
    for (int n = 2; QFileInfo::exists(archive); ++n)
        archive = ArchiveFile(programDir, now).chopped(4) + QStringLiteral("_%1.zip").arg(n);

    try {
        TDMLogMgr dm(location);
        // A database this code cannot use returns the incompatibility text before anything is
        // selected.
        if (!dm.Usable())
            return Failed(r, Tr(TDMLogMgr::IncompatibleText));
        const std::vector<TStoredLog> rows = dm.SelectLogs(where);
        // An empty selection returns the default result, with no archive written.
        if (rows.empty())
            return r;

        std::vector<TLogZipWriter::TEntry> entries;
        entries.reserve(rows.size());
        QSet<QByteArray> names;
        for (const TStoredLog& row : rows) {
            QByteArray name = EntryName(row);
            if (names.contains(name)) // only possible where "_" replaced a character
                name += '_' + QByteArray::number(row.ID);
            names.insert(name);
            entries.push_back({name, row.Size});
        }
        // The writer calls label and fetch with an entry index, which is also the index into rows
        // because entries were built in the same order.
        const auto label = [&](int i) { return Tr("Backup: ") + FromCodePage(entries[size_t(i)].Name); };
        const auto fetch = [&](int i, QByteArray& content, QString& why) {
            // Content is read per entry when the writer asks for it, not all up front.
            TStoredLog log = dm.ReadLog(rows[size_t(i)].ID);
            if (!log.Ok()) {
                why = TrFormat("The log %s cannot be read (%s); nothing was deleted.", qUtf8Printable(FromCodePage(entries[size_t(i)].Name)),
                               qUtf8Printable(log.Error));
                return false;
            }
            content = std::move(log.Data);
            return true;
        };

        TLogZipWriter zip;
        // A failed Write leaves no archive, since the writer removes the file itself.
        if (!zip.Write(archive, entries, fetch, progress, label)) {
            if (zip.Cancelled()) {
                r.Result = TMaintenanceResult::mrCancelled;
                r.Error = Tr("Cancelled; nothing was deleted.");
                return r;
            }
            return Failed(r, zip.Error() + u' ' + Tr("Nothing was deleted."));
        }
        // Verify reopens the closed archive and compares every entry's name, length and CRC with
        // what was written.
        if (!zip.Verify(archive, entries)) {
            QFile::remove(archive);
            return Failed(r, zip.Error() + u' ' + Tr("Nothing was deleted."));
        }

        // All rows or none: a failure or a cancel half-way rolls every delete back.
        bool cancelled = false;
        try {
            FbAtomic atomic(dm.Database());
            // One statement is reused for every row, with only the ID parameter changing.
            FbStatement del(dm.Database(), QStringLiteral("Delete from LOGS\nWHERE ID = :ID"));
            for (size_t i = 0; i < rows.size() && !cancelled; ++i) {
                // Cancel is checked before each delete, so a cancel can stop the loop between two
                // deletes.
                cancelled = progress.Cancelled();
                if (cancelled)
                    break;
                progress.Report(Tr("Delete: ") + FromCodePage(entries[i].Name), int(i), int(rows.size()));
                del.SetInt(QStringLiteral("ID"), rows[i].ID);
                del.Execute();
            }
            if (!cancelled)
                atomic.Commit();
        } catch (const FbError&) {
            // The archive of a delete that did not happen is removed before the error reaches the
            // outer handler.
            QFile::remove(archive);
            throw;
        }
        if (cancelled) {
            QFile::remove(archive);
            r.Result = TMaintenanceResult::mrCancelled;
            r.Error = Tr("Cancelled; nothing was deleted.");
            return r;
        }
        // A final report with position equal to count, e.g. 5 of 5 rows.
        progress.Report(QString(), int(rows.size()), int(rows.size()));
        r.Messages << Tr("Backup: ") + QDir::toNativeSeparators(archive);
        r.Messages << Tr("Deleted: ") + QString::number(rows.size()) + Tr(" record(s)");
    } catch (const FbError& e) {
        // Database errors from opening, selecting or deleting all end here as a failed result.
        return Failed(r, e.Message() + u' ' + Tr("Nothing was deleted."));
    }
    return r;
}
