/*
 * Exercises the log database's maintenance on a temporary embedded database: TLogDbCleanup::Run
 * must shrink the file yet keep every row, ID and setting; TLogBackupDelete::Run must write a zip
 * of the chosen logs before deleting them; and TDMLogMgr's merge and rename must change every name
 * or none. The fixture fills the database through TDMLogMgr with incompressible random logs and
 * compares Snapshot maps of ID to bytes taken before and after each operation. Faults are injected
 * one loop pass at a time through files and folders in the way, a process file-size limit, cancel
 * flags set from progress callbacks, and triggers raising a test exception. Each pass undoes what
 * it changed before the next one runs.
 */
#include "logs/TDMLogMgr.h"
#include "logs/TLogBackupDelete.h"
#include "logs/TLogDbCleanup.h"
#include "registry/FbService.h"
#include "registry/FbStatement.h"
#include "registry/TempDatabases.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// A fixed clock for the backup and for stored times, so archive names and log dates are
// predictable.
const QDateTime kNow(QDate(2013, 1, 7), QTime(10, 20, 30));

// Files larger than limit cannot be written while it is alive: a full disk for this process.
class FileSizeLimit {
public:
    // Only the soft limit changes and the hard limit is kept, so the destructor can put the old
    // value back.
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a failed write instead of a signal
        rlimit l = m_old;
        l.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    // The limit is restored before the old handler, so that handler is back only once large writes
    // are allowed again.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    // Values saved by the constructor for the destructor to restore.
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

// The inode shows whether the database file was replaced by a new file under the same name; a
// failed stat leaves the zeroed struct and gives 0.
ino_t Inode(const QString& file)
{
    struct stat st {};
    stat(QFile::encodeName(file).constData(), &st);
    return st.st_ino;
}

class LogMaintenanceTest : public ::testing::Test {
protected:
    // Each test starts with a fresh log database and an existing backup folder.
    void SetUp() override
    {
        tmp.CreateLogDb();
        QDir(tmp.Dir()).mkpath(QStringLiteral("backup"));
    }

    TLogDbLocation Location() const { return TLogDbLocation::Embedded(tmp.Dir()); }

    // Logs of random bytes (they do not compress), stored in one burst.
    void Fill(const QString& serial, const QString& name, int days, int size)
    {
        // Day d goes to month 1 + (d-1)/28 and day 1 + (d-1)%28, so 36 days cover days 1 to 28 of
        // month 1 and days 1 to 8 of month 2; the file name is d % 24 in two digits, and the
        // stored time is d days before kNow.
        TDMLogMgr dm(Location());
        FbBurst burst(dm.Database());
        // The seed depends only on days and size, so the same call always gives the same data.
        QRandomGenerator rng(uint(days * 31 + size));
        for (int d = 1; d <= days; ++d) {
            QByteArray data(size, Qt::Uninitialized);
            // size / 4 words fill the buffer; every size used here is a multiple of 4, so no byte
            // is left unset.
            rng.fillRange(reinterpret_cast<quint32*>(data.data()), size / 4);
            dm.StoreLog(TLogKey {serial, 2013, 1 + (d - 1) / 28, 1 + (d - 1) % 28, QStringLiteral("%1.log").arg(d % 24, 2, 10, QLatin1Char('0'))},
                        name, data, kNow.addDays(-d));
        }
    }

    // Every stored file by ID, read back and checked against its size.
    std::map<int32_t, QByteArray> Snapshot()
    {
        std::map<int32_t, QByteArray> all;
        TDMLogMgr dm(Location());
        for (const TStoredLog& row : dm.SelectLogs(TWhereClause())) {
            // Each row is read back on its own by ID, and a failed read is reported as a test
            // failure.
            const TStoredLog log = dm.ReadLog(row.ID);
            EXPECT_TRUE(log.Ok()) << log.Error.toStdString();
            all[row.ID] = log.Data;
        }
        return all;
    }

    // Runs the statement on a separate attachment of the log database.
    void Ddl(const QString& sql) { tmp.Open(tmp.LogDb())->ExecuteImmediate(sql); }

    QStringList Archives() const { return QDir(tmp.Dir() + QStringLiteral("/backup")).entryList(QDir::Files); }

    // The serial is bound as a named parameter instead of being pasted into the SQL.
    TWhereClause Serial(const QString& serial) const
    {
        TWhereClause w;
        w.Sql = QStringLiteral("WHERE SERIAL = :SERIAL");
        w.Params.push_back(TSqlParam {QStringLiteral("SERIAL"), TSqlParam::spText, serial});
        return w;
    }

    TempDatabases tmp;
};

// Runs the system unzip, waits up to 60 s and returns its standard output; exitCode, when given,
// receives the exit code.
QByteArray Unzip(const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

} // namespace

TEST_F(LogMaintenanceTest, CleanUpShrinksTheFileAndKeepsEveryRowBlobAndSetting)
{
    // 36 logs of 64 KiB; keeping only days divisible by 6 leaves days 6, 12, 18 and 24 of month 1
    // and day 6 of month 2, the five rows asserted below.
    Fill(QStringLiteral("S1"), QStringLiteral("Tower"), 36, 65536);
    {
        TDMLogMgr dm(Location());
        TLogMgrSettings s;
        ASSERT_TRUE(dm.ReadSettings(s));
        // A changed setting that has to survive the clean-up.
        s.SetWidth(1234);
        dm.WriteSettings(s);
        FbBurst burst(dm.Database());
        for (const TStoredLog& row : dm.SelectLogs(TWhereClause()))
            if (row.Key.Day % 6 != 0)
                dm.DeleteLog(row.ID);
    }
    const auto before = Snapshot();
    ASSERT_EQ(before.size(), 5u);
    const qint64 sizeBefore = QFileInfo(tmp.LogDb()).size();

    QStringList labels;
    TMaintenanceProgress progress;
    // Records each distinct stage label once, in the order it first appears.
    progress.OnProgress = [&](const QString& label, int, int) {
        if (!labels.contains(label))
            labels << label;
    };
    const TMaintenanceResult r = TLogDbCleanup::Run(Location(), progress);
    ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
    EXPECT_EQ(labels, (QStringList {QStringLiteral("Garbage Collection"), QStringLiteral("Cleaning")}));

    const qint64 sizeAfter = QFileInfo(tmp.LogDb()).size();
    // 31 of the 36 logs were deleted, so a file under half its old size shows that their space was
    // given back.
    EXPECT_LT(sizeAfter, sizeBefore / 2) << "the space of the deleted logs is gone";
    ASSERT_EQ(r.Messages.size(), 3);
    EXPECT_EQ(r.Messages[0], QStringLiteral("Current DB size: %1").arg(sizeBefore));
    EXPECT_EQ(r.Messages[1], QStringLiteral("Optimized DB size: %1").arg(sizeAfter));
    EXPECT_EQ(r.Messages[2], QStringLiteral("Saved: %1").arg(sizeBefore - sizeAfter));
    // After success the backup file stays, while the restore file is gone.
    EXPECT_TRUE(QFileInfo::exists(TLogDbCleanup::BackupFileFor(tmp.LogDb()))) << "the backup stays on disk";
    EXPECT_FALSE(QFileInfo::exists(TLogDbCleanup::RestoreFileFor(tmp.LogDb())));

    EXPECT_EQ(Snapshot(), before) << "same IDs, same files";
    TDMLogMgr dm(Location());
    ASSERT_TRUE(dm.Usable());
    TLogMgrSettings s;
    ASSERT_TRUE(dm.ReadSettings(s));
    EXPECT_EQ(s.Width(), 1234);
    const int32_t id = dm.StoreLog(TLogKey {QStringLiteral("S9"), 2014, 1, 1, QStringLiteral("00.log")}, QStringLiteral("New"), "x");
    // A new ID above the highest old one shows the generator carried on rather than starting over.
    EXPECT_GT(id, before.rbegin()->first) << "the ID generator went on where it was";
}

// Each way a clean-up can fail leaves the very same database file with every row.
TEST_F(LogMaintenanceTest, CleanUpFailuresLeaveTheDatabaseAsItWas)
{
    Fill(QStringLiteral("S1"), QStringLiteral("Tower"), 6, 4096);
    const auto rows = Snapshot();
    const QString backup = TLogDbCleanup::BackupFileFor(tmp.LogDb());

    enum Fault { fBackupFails, fRestoreFails, fCancel, fRemote };
    for (Fault fault : {fBackupFails, fRestoreFails, fCancel, fRemote}) {
        SCOPED_TRACE(int(fault));
        // Clears a backup file or folder left by the previous pass.
        QDir(backup).removeRecursively();
        QFile::remove(backup);
        if (fault == fBackupFails)
            QDir().mkpath(backup); // the engine cannot write its backup file there
        // Taken before the run, to tell afterwards whether the file was swapped.
        const ino_t inode = Inode(tmp.LogDb());
        std::atomic<bool> cancel {false};
        TMaintenanceProgress progress;
        progress.CancelFlag = &cancel;
        bool restoring = false;
        progress.OnProgress = [&](const QString& label, int, int) {
            // Acts only on the first Cleaning report: std::exchange sets restoring, so every later
            // report returns early.
            if (label != QLatin1String("Cleaning") || std::exchange(restoring, true))
                return;
            if (fault == fCancel)
                cancel = true;
            if (fault == fRestoreFails) { // a damaged backup: the restore service fails
                QFile f(backup);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                // The backup is cut to half its size before the restore reads it.
                f.resize(f.size() / 2);
            }
        };
        TLogDbLocation loc = Location();
        // A remote location naming the local host must end in failure, with the local file
        // untouched.
        if (fault == fRemote) {
            loc.Remote = true;
            loc.Name = QStringLiteral("127.0.0.1/3050:") + loc.Name;
        }
        const TMaintenanceResult r = TLogDbCleanup::Run(loc, progress);
        // Only the cancel pass reports mrCancelled; every other fault is mrFailed, with an error
        // text.
        EXPECT_EQ(r.Result, fault == fCancel ? TMaintenanceResult::mrCancelled : TMaintenanceResult::mrFailed);
        EXPECT_FALSE(r.Error.isEmpty());
        // The engine may take a damaged backup for a short one: the rows are counted, not trusted.
        if (fault == fBackupFails || fault == fRestoreFails)
            EXPECT_TRUE(r.Error.contains(QLatin1String("left as it was"))) << r.Error.toStdString();
        if (fault == fBackupFails)
            EXPECT_TRUE(r.Error.contains(backup)) << r.Error.toStdString();
        // Same inode, no restore file left and the same rows: the file was neither replaced nor
        // changed.
        EXPECT_EQ(Inode(tmp.LogDb()), inode) << "the database file was not replaced";
        EXPECT_FALSE(QFileInfo::exists(TLogDbCleanup::RestoreFileFor(tmp.LogDb())));
        EXPECT_EQ(Snapshot(), rows);
    }
    QDir(backup).removeRecursively();
}

TEST_F(LogMaintenanceTest, DeleteWritesAVerifiedZipFirst)
{
    Fill(QStringLiteral("S1"), QStringLiteral("Tower"), 5, 3000);
    // The device name holds a slash and a backslash, which must not become folders inside the zip.
    Fill(QStringLiteral("S2"), QStringLiteral("A/B\\C"), 2, 100);
    const auto before = Snapshot();

    std::vector<std::pair<QString, int>> reports;
    TMaintenanceProgress progress;
    // Position and maximum are packed as pos * 100 + max, so one compare checks both: the first
    // report, 0 of 5, gives 5.
    progress.OnProgress = [&](const QString& label, int pos, int max) { reports.emplace_back(label, pos * 100 + max); };
    const TMaintenanceResult r = TLogBackupDelete::Run(Location(), tmp.Dir(), Serial(QStringLiteral("S1")), progress, kNow);
    ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
    // The archive name is built from kNow: two-digit year, then month, day, hour, minute and
    // second.
    const QString zip = tmp.Dir() + QStringLiteral("/backup/backup_13_01_07_10_20_30.zip");
    ASSERT_TRUE(QFileInfo::exists(zip));
    EXPECT_EQ(r.Messages.last(), QStringLiteral("Deleted: 5 record(s)"));
    // Five backup reports come before five delete reports, so the first delete report is the
    // sixth.
    ASSERT_GE(reports.size(), 10u);
    // An entry name joins serial, device name, two-digit day, month abbreviation, year and stored
    // file name with underscores.
    EXPECT_EQ(reports[0].first, QStringLiteral("Backup: S1_Tower_01_Jan_2013_01.log"));
    EXPECT_EQ(reports[0].second, 5);
    EXPECT_EQ(reports[5].first, QStringLiteral("Delete: S1_Tower_01_Jan_2013_01.log"));

    int code = -1;
    // -tq tests every entry quietly, -Z1 lists entry names one per line, and -p writes one entry
    // to standard output.
    Unzip({QStringLiteral("-tq"), zip}, &code);
    EXPECT_EQ(code, 0) << "unzip -t finds no fault";
    const QStringList names = QString::fromLatin1(Unzip({QStringLiteral("-Z1"), zip})).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(names.size(), 5);
    // unzip's own reading of every entry gives the stored file back.
    TDMLogMgr dm(Location());
    EXPECT_EQ(dm.SelectLogs(TWhereClause()).size(), 2u) << "only S2 is left";
    int i = 0;
    // The loop pairs the i-th ID of before with the i-th entry name, which is S1's log of day i +
    // 1; day and file number agree because d % 24 equals d for d up to 5, and it stops after the
    // five entries.
    for (const auto& [id, data] : before) {
        if (i >= names.size())
            break;
        const QString day = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("S1_Tower_%1_Jan_2013_%2.log").arg(day, day);
        EXPECT_EQ(names[i], name);
        EXPECT_EQ(Unzip({QStringLiteral("-p"), zip, name}), data) << name.toStdString();
        ++i;
    }
    // One plain deflated entry as the format of these archives has it: version 20, no flags,
    // method 8, no extra field.
    QFile f(zip);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The 30-byte local file header: signature, version needed at offset 4, flags at 6, method at
    // 8 and extra field length at 28.
    const QByteArray head = f.read(30);
    EXPECT_EQ(head.left(4), QByteArray("PK\x03\x04", 4));
    EXPECT_EQ(uchar(head[4]), 20);
    EXPECT_EQ(head.mid(6, 2), QByteArray(2, '\0'));
    EXPECT_EQ(uchar(head[8]), 8);
    EXPECT_EQ(head.mid(28, 2), QByteArray(2, '\0'));

    // Separators of a device name never make folders inside the archive.
    const int32_t s2 = dm.SelectLogs(TWhereClause()).front().ID;
    // Deletes one row by ID with no progress callback; a second archive in the same second gets a
    // _2 suffix instead of replacing the first.
    const TMaintenanceResult one = TLogBackupDelete::Run(Location(), tmp.Dir(), TLogBackupDelete::ById(s2), {}, kNow);
    ASSERT_TRUE(one.Ok()) << one.Error.toStdString();
    EXPECT_EQ(one.Messages.last(), QStringLiteral("Deleted: 1 record(s)"));
    const QString second = tmp.Dir() + QStringLiteral("/backup/backup_13_01_07_10_20_30_2.zip");
    // Both separators become underscores in the entry name.
    EXPECT_EQ(QString::fromLatin1(Unzip({QStringLiteral("-Z1"), second})).trimmed(),
              QStringLiteral("S2_A_B_C_01_Jan_2013_01.log"));
}

// Every way the backup or the delete can fail keeps every row, and no archive claims a delete
// that did not happen.
TEST_F(LogMaintenanceTest, DeleteFailuresDeleteNothing)
{
    // Four S1 logs of 20000 random bytes make an archive far larger than the 30000-byte limit set
    // below.
    Fill(QStringLiteral("S1"), QStringLiteral("Tower"), 4, 20000);
    Fill(QStringLiteral("S2"), QStringLiteral("Hill"), 3, 100);
    const auto rows = Snapshot();
    const QString backup = tmp.Dir() + QStringLiteral("/backup");
    // The exception the test triggers raise to force failures.
    Ddl(QStringLiteral("create exception QM_TEST_FAIL 'forced failure'"));

    enum Fault { fNoFolder, fFolderIsAFile, fDiskFull, fBadLog, fCancelBackup, fCancelDelete, fDeleteFails };
    for (Fault fault : {fNoFolder, fFolderIsAFile, fDiskFull, fBadLog, fCancelBackup, fCancelDelete, fDeleteFails}) {
        SCOPED_TRACE(int(fault));
        QDir(backup).removeRecursively();
        QFile::remove(backup);
        // fFolderIsAFile puts an empty file where the folder belongs, fNoFolder leaves nothing
        // there, and every other fault gets the folder.
        if (fault == fFolderIsAFile) {
            QFile f(backup);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else if (fault != fNoFolder) {
            QDir().mkpath(backup);
        }
        if (fault == fBadLog)
            tmp.Exec(tmp.LogDb(), QStringLiteral("update LOGS set LFILE = :B where SERIAL = 'S2' and DD = 2"), "not zlib", true);
        if (fault == fDeleteFails)
            Ddl(QStringLiteral("create trigger QM_TEST_NODELETE for LOGS before delete as begin if (old.DD = 3) then exception QM_TEST_FAIL; end"));

        std::atomic<bool> cancel {false};
        TMaintenanceProgress progress;
        progress.CancelFlag = &cancel;
        progress.OnProgress = [&](const QString& label, int pos, int) {
            // Cancels at the backup report with position 1 or at the delete report with position
            // 2, so each phase is already under way when the cancel comes.
            if ((fault == fCancelBackup && label.startsWith(QLatin1String("Backup: ")) && pos == 1)
                || (fault == fCancelDelete && label.startsWith(QLatin1String("Delete: ")) && pos == 2))
                cancel = true;
        };
        TMaintenanceResult r;
        {
            // An attachment held meanwhile keeps the engine from making new shared files under the limit.
            TDMLogMgr held(Location());
            // The limit lives only inside this block, so the later Snapshot and repairs are not
            // limited.
            std::unique_ptr<FileSizeLimit> full;
            if (fault == fDiskFull)
                full = std::make_unique<FileSizeLimit>(30000);
            r = TLogBackupDelete::Run(Location(), tmp.Dir(), TWhereClause(), progress, kNow);
        }
        const bool cancelled = fault == fCancelBackup || fault == fCancelDelete;
        EXPECT_EQ(r.Result, cancelled ? TMaintenanceResult::mrCancelled : TMaintenanceResult::mrFailed);
        // Matching without the first letter accepts "Nothing" with a capital or a small n.
        EXPECT_TRUE(r.Error.contains(QLatin1String("othing was deleted"))) << r.Error.toStdString();
        if (fault == fNoFolder || fault == fFolderIsAFile || fault == fDiskFull)
            EXPECT_TRUE(r.Error.contains(backup)) << "names the file or folder: " << r.Error.toStdString();
        if (fault == fBadLog)
            EXPECT_TRUE(r.Error.contains(QLatin1String("S2_Hill_02_Jan_2013_02.log"))) << r.Error.toStdString();
        // Where the backup folder exists, a failed run must leave no archive in it.
        if (QFileInfo(backup).isDir())
            EXPECT_EQ(Archives(), QStringList()) << "no archive of a delete that did not happen";
        if (fault == fBadLog) {
            // Put the damaged file back as it was.
            TDMLogMgr dm(Location());
            for (const TStoredLog& row : dm.SelectLogs(Serial(QStringLiteral("S2"))))
                if (row.Key.Day == 2)
                    dm.StoreLog(row.Key, row.DeviceName, rows.at(row.ID));
        }
        if (fault == fDeleteFails)
            Ddl(QStringLiteral("drop trigger QM_TEST_NODELETE"));
        EXPECT_EQ(Snapshot(), rows);
    }
}

// Merge and rename change every name they touch, or none when one update fails.
TEST_F(LogMaintenanceTest, MergeAndRenameAreAllOrNothing)
{
    const QDateTime t0(QDate(2013, 1, 1), QTime(0, 0));
    {
        TDMLogMgr dm(Location());
        for (const char* serial : {"S1", "S3"}) {
            // Each serial gets an older row named Old and a newer one named New; a successful
            // merge gives both rows the newer name.
            dm.StoreLog(TLogKey {QString::fromLatin1(serial), 2013, 1, 1, QStringLiteral("a.log")}, QStringLiteral("Old"), "a", t0);
            dm.StoreLog(TLogKey {QString::fromLatin1(serial), 2013, 1, 2, QStringLiteral("a.log")}, QStringLiteral("New"), "a", t0.addDays(1));
        }
    }
    Ddl(QStringLiteral("create exception QM_TEST_FAIL 'forced failure'"));
    // Both merging and renaming S3 update its day-2 row, so each throws after other rows may
    // already have changed.
    Ddl(QStringLiteral("create trigger QM_TEST_NOUPDATE for LOGS before update as begin if (new.SERIAL = 'S3' and new.DD = 2) then exception QM_TEST_FAIL; end"));
    // Reads serial and device name of every row on a separate attachment in a fixed order, so
    // before and after compare as lists.
    const auto names = [&] {
        QStringList out;
        auto db = tmp.Open(tmp.LogDb());
        FbStatement q(*db, QStringLiteral("select SERIAL, DNAME from LOGS order by SERIAL, DD"));
        for (bool more = q.Execute(); more; more = q.Next())
            out << q.GetString(QStringLiteral("SERIAL")) + u'=' + q.GetString(QStringLiteral("DNAME"));
        return out;
    };
    const QStringList before = names();
    TDMLogMgr dm(Location());
    EXPECT_THROW(dm.MergeEqualDevices(), FbError);
    EXPECT_EQ(names(), before) << "S1 was merged first, and is back as it was";
    EXPECT_THROW(dm.RenameDevice(QStringLiteral("S3"), QStringLiteral("Hill")), FbError);
    EXPECT_EQ(names(), before);

    Ddl(QStringLiteral("drop trigger QM_TEST_NOUPDATE"));
    // Without the trigger the merge succeeds and returns two entries.
    ASSERT_EQ(dm.MergeEqualDevices().size(), 2u);
    EXPECT_EQ(names(), (QStringList {QStringLiteral("S1=New"), QStringLiteral("S1=New"), QStringLiteral("S3=New"), QStringLiteral("S3=New")}));
}
