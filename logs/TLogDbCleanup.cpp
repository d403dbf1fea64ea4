/*
 * Compacts a local log database by having the engine back it up and restore the backup into a new
 * file beside it, then renaming that file over the database. Run refuses remote databases and
 * keeps its own attachment (guard) open throughout. It takes a Census of the database with Count,
 * checks free disk space, then runs FbService Backup and Restore. Progress for both comes from the
 * service's verbose lines, parsed by RecordsIn. The restored copy takes the database's place only
 * when its Census equals the original's; otherwise the copy is deleted and the database stays as
 * it was.
 */
#include "logs/TLogDbCleanup.h"
#include "link/Translate.h"
#include "registry/DatabaseSetup.h"
#include "registry/FbService.h"
#include "registry/FbStatement.h"
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// What must survive the rebuild: the schema version and every stored file.
struct Census {
    // Schema version as DatabaseSetup reads it; a restore that changed it counts as a mismatch.
    int Version = 0;
    int64_t Rows = 0;
    int64_t Bytes = 0; // sum of LSIZE
    int64_t Blobs = 0; // sum of the stored (compressed) blob lengths
    // The defaulted equality compares all four fields, so a copy passes only when version, rows,
    // bytes and blob lengths all match.
    bool operator==(const Census&) const = default;
};

Census Count(FbDatabase& db)
{
    Census c;
    c.Version = DatabaseSetup::ReadVersion(db);
    // coalesce turns the sums of an empty table into 0, so an empty LOGS gives 0, 0, 0 rather than
    // nulls.
    FbStatement q(db, QStringLiteral("select count(*) as N, coalesce(sum(LSIZE), 0) as B, coalesce(sum(octet_length(LFILE)), 0) as Z from LOGS"));
    q.Execute();
    c.Rows = q.GetInt64(QStringLiteral("N"));
    c.Bytes = q.GetInt64(QStringLiteral("B"));
    c.Blobs = q.GetInt64(QStringLiteral("Z"));
    return c;
}

TMaintenanceResult Failed(TMaintenanceResult r, const QString& why)
{
    r.Result = TMaintenanceResult::mrFailed;
    r.Error = why;
    return r;
}

// A service's verbose lines tell how many records a table has so far.
int RecordsIn(const QString& line)
{
    // Captures the count before "record" or "records" and "written" or "restored", e.g. "1234
    // records written" gives 1234; any other line gives -1.
    static const QRegularExpression re(QStringLiteral("(\\d+) records? (written|restored)"));
    const QRegularExpressionMatch m = re.match(line);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

TMaintenanceResult TLogDbCleanup::Run(const TLogDbLocation& location, const TMaintenanceProgress& progress)
{
    TMaintenanceResult r;
    if (location.Remote)
        return Failed(r, Tr("Clean-up works only on a database file of this computer, not on a database server."));
    const QString file = location.Name;
    const QString backup = BackupFileFor(file);
    const QString restored = RestoreFileFor(file);
    // Size in bytes before the clean-up, used for the disk check and the reported saving.
    const qint64 before = QFileInfo(file).size();
    r.Messages << Tr("Current DB size: ") + QString::number(before);

    // Held to the end: the engine then keeps every other program out of the file.
    std::unique_ptr<FbDatabase> guard;
    Census census;
    try {
        guard = std::make_unique<FbDatabase>(file, location.Login);
        census = Count(*guard);
    } catch (const FbError& e) {
        return Failed(r, e.Message());
    }

    // The backup and the restored copy are each about as large as the database at most.
    const QStorageInfo disk(QFileInfo(file).absolutePath());
    // Needs twice the current size plus 1 MiB, e.g. a 100 MiB database needs 201 MiB free; storage
    // info that is not valid skips the check.
    if (disk.isValid() && disk.bytesAvailable() < 2 * before + (1 << 20))
        return Failed(r, TrFormat("Not enough free disk space for the clean-up of %s: %lld bytes needed, %lld bytes free.",
                                  qUtf8Printable(file), static_cast<long long>(2 * before + (1 << 20)),
                                  static_cast<long long>(disk.bytesAvailable())));

    // step(label) returns a line handler for one phase; lines without a count report 0 of 0.
    const auto step = [&](const QString& label) {
        return [&, label](const QString& line) {
            const int n = RecordsIn(line);
            // The position is capped at the census row count, so it never passes the total.
            progress.Report(label, n >= 0 ? int(std::min<int64_t>(n, census.Rows)) : 0, n >= 0 ? int(census.Rows) : 0);
        };
    };
    // Verbose interval: every 100 records, or every fiftieth of the rows for large tables, e.g.
    // 20000 rows give 400.
    const int interval = int(std::max<int64_t>(100, census.Rows / 50));
    // Only the restored copy is deleted; the backup file stays.
    const auto discard = [&] { QFile::remove(restored); };
    const auto cancelled = [&] {
        discard();
        r.Result = TMaintenanceResult::mrCancelled;
        r.Error = Tr("Clean-up cancelled; the database is left as it was.");
        return r;
    };

    try {
        progress.Report(Tr("Garbage Collection"));
        FbService::Backup(file, backup, location.Login, step(Tr("Garbage Collection")), interval);
        // Cancel is only noticed after a service call has returned, between the phases.
        if (progress.Cancelled())
            return cancelled();

        progress.Report(Tr("Cleaning"));
        // A leftover copy of an earlier run is removed before the restore writes to that name.
        if (QFileInfo::exists(restored) && !QFile::remove(restored))
            return Failed(r, TrFormat("Cannot remove the old file %s.", qUtf8Printable(restored)));
        FbService::Restore(backup, restored, location.Login, step(Tr("Cleaning")), interval);
        if (progress.Cancelled())
            return cancelled();

        // The copy must hold what the database held before it may take its place.
        Census copy;
        {
            // The check attachment closes at the end of this block, before the copy is renamed.
            FbDatabase check(restored, location.Login);
            copy = Count(check);
        }
        if (!(copy == census)) {
            discard();
            return Failed(r, TrFormat("The restored copy %s does not hold the same logs (%lld rows instead of %lld); the database is left as it was.",
                                      qUtf8Printable(restored), static_cast<long long>(copy.Rows), static_cast<long long>(census.Rows)));
        }
    } catch (const FbError& e) {
        discard();
        return Failed(r, e.Message() + u' ' + Tr("The database is left as it was."));
    }

    // The copy takes the database's permissions before it takes its name.
    QFile::setPermissions(restored, QFile::permissions(file));
    // rename() replaces the file in one step: the database path always names a whole database.
    if (std::rename(QFile::encodeName(restored).constData(), QFile::encodeName(file).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        discard();
        return Failed(r, TrFormat("Cannot replace %s by its cleaned copy: %s", qUtf8Printable(file), qUtf8Printable(why)));
    }
    // The guard attachment is released only after the rename, so no other program can open the
    // file in between.
    guard.reset();

    const qint64 after = QFileInfo(file).size();
    r.Messages << Tr("Optimized DB size: ") + QString::number(after);
    // abs keeps the figure positive even when the file grew.
    r.Messages << Tr("Saved: ") + QString::number(std::abs(before - after));
    return r;
}
