// Download jobs end to end against simulated receivers: status check, walk, decision, storing,
// raw copies, deleting on the device, text logs, faults and a hostile server.
#include "logs/DownloadLog.h"
#include "logs/LogDownload.h"
#include "logs/TSchList.h"
#include "registry/TempDatabases.h"
#include "sim/SimClient.h"
#include "sim/TSimHostileListing.h"
#include "sim/TSimLogFiles.h"
#include <QDirIterator>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <map>

using namespace simtest;
using qmtest::WaitUntil;

namespace {

// The log clock of the simulated receivers. Every expected day file is built for this same clock.
const QDateTime kClock(QDate(2013, 2, 2), QTime(9, 30, 0));

// Mode 1 marks a logger, which DownloadDevice requires. The interval is the number of seconds
// between measurement lines, so 3600 gives one line per hour. FaultSeconds is 2 unless a test
// raises it.
TSimConfig Logger(const QByteArray& serial, int days = 4, TSimFtpFault fault = TSimFtpFault::None, int interval = 3600)
{
    TSimConfig c = Receiver(serial);
    c.Mode = 1;
    c.LogClock = kClock;
    c.LogDays = days;
    c.LogIntervalSeconds = interval;
    c.FtpUser = "logs";
    c.FtpPassword = "ftp-Secret-7";
    c.FtpFault = fault;
    c.FaultSeconds = 2;
    return c;
}

// Builds the job for receiver i of the fleet, with ID i + 1. The serial and FTP login come from
// the simulator's own config, so they match unless a test changes them, and IP 0x7F000001 is
// 127.0.0.1.
TSchJob JobFor(const TSimFleet& fleet, int i, const QString& alias = QStringLiteral("Logger"))
{
    TSchJob j;
    j.ID = i + 1;
    j.IP = 0x7F000001;
    j.StatusPort = fleet.StatusPort(i);
    j.Serial = QString::fromLatin1(fleet.Config(i).Serial);
    j.FTPUser = QString::fromLatin1(fleet.Config(i).FtpUser);
    j.FTPPassword = QString::fromLatin1(fleet.Config(i).FtpPassword);
    j.Mode = 1;
    j.Alias = alias;
    return j;
}

// Every file offered is a day of the receiver's model; read back by key.
QByteArray Stored(TDMLogMgr& db, const QString& serial, const QDate& d)
{
    // The key is the serial, the date and the day as a two-digit .log name, which is the key a
    // download stores under.
    const TLogKey key {serial, d.year(), d.month(), d.day(), QStringLiteral("%1.log").arg(d.day(), 2, 10, QLatin1Char('0'))};
    const TLogLookup row = db.FindLog(key);
    // A negative ID means there is no row for the key, and that is returned as an empty array.
    return row.ID < 0 ? QByteArray() : db.ReadLog(row.ID).Data;
}

int RowCount(TempDatabases& tmp)
{
    // Opens the log database directly, outside TDMLogMgr, only to count rows.
    auto db = tmp.Open(tmp.LogDb());
    FbStatement q(*db, QStringLiteral("select count(*) as N from LOGS"));
    q.Execute();
    return q.GetInt(QStringLiteral("N"));
}

struct JobsRun {
    // Keyed by serial, so two jobs with one serial would count only once.
    std::map<QString, TSchStatus> finished; // by serial
    QList<QPair<QString, TSchFile>> files;
    QStringList messages;
};

// Starts one job per entry and waits until all have finished.
JobsRun RunJobs(TSchList& list, const QList<TSchJob>& jobs, int timeoutMs = 120000)
{
    JobsRun r;
    // ctx receives every connection and dies at return, which cuts the lambdas off before r,
    // captured by reference, goes out of scope.
    QObject ctx;
    QObject::connect(&list, &TSchList::JobFinished, &ctx, [&](const TSchStatus& s) { r.finished[s.Serial] = s; });
    QObject::connect(&list, &TSchList::FileDone, &ctx, [&](const QString& serial, const TSchFile& f) { r.files.append({serial, f}); });
    QObject::connect(&list, &TSchList::Message, &ctx, [&](const QString& line) { r.messages << line; });
    if (qEnvironmentVariableIsSet("QM_TEST_TRACE")) {
        QObject::connect(&list, &TSchList::JobChanged, &ctx, [](const TSchStatus& s) {
            if (qEnvironmentVariableIntValue("QM_TEST_TRACE") > 1)
                qInfo("%s %d %s | %s", qPrintable(s.Serial), s.State, qPrintable(s.ResultText), qPrintable(s.Progress));
        });
    }
    QElapsedTimer clock;
    clock.start();
    // Each start must be accepted; a refused start would leave finished short, and the wait below
    // would time out.
    for (const TSchJob& j : jobs)
        EXPECT_EQ(list.DownloadDevice(j, drManual), TSchList::srStarted) << j.Serial.toStdString();
    // Waits, up to timeoutMs, until every job has reported JobFinished once.
    EXPECT_TRUE(WaitUntil([&] { return int(r.finished.size()) == int(jobs.size()); }, timeoutMs));
    if (qEnvironmentVariableIsSet("QM_TEST_TRACE"))
        qInfo("jobs done in %lld ms", clock.elapsed());
    // Freed a second later; a new start for the same serial waits for that.
    EXPECT_TRUE(WaitUntil([&] { return list.Jobs().isEmpty(); }, 10000));
    return r;
}

QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A program folder with an empty log database and job options pointing at it.
class SchJobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh log database in its own temporary program folder.
        tmp.CreateLogDb();
        // Every file is still committed on its own; only the disk syncs are left out, which a
        // killed process (unlike a power cut) does not need.
        FbDatabase::SetForcedWrites(tmp.LogDb(), tmp.Login(), false);
        options.ProgramDir = tmp.Dir();
        options.Database = TLogDbLocation::Embedded(tmp.Dir());
        // A short status limit and 10 s FTP timeouts keep the fault cases quick. SaveDeviceFtpLog
        // makes each job write the ftp.log the tests read back.
        options.StatusTimeLimitMs = 3000;
        options.FtpConnectMs = options.FtpReplyMs = options.FtpDataMs = 10000;
        options.SaveDeviceFtpLog = true;
        list.SetOptions(options);
    }
    // Opens a separate manager on the database the jobs store into. Tests release it before the
    // next run.
    std::unique_ptr<TDMLogMgr> Db() { return std::make_unique<TDMLogMgr>(options.Database); }
    QString DeviceFolder(const QString& alias, const QString& serial) const
    {
        return DownloadLog::DeviceFolder(tmp.Dir(), alias, serial);
    }

    TempDatabases tmp;
    TSchOptions options;
    TSchList list;
};

} // namespace

TEST_F(SchJobs, AYearIsFetchedOnceAndAGrownFileAgain)
{
    // Four lines a day keep a year's files small: the walk is what is tried here.
    SimFleetHolder holder({Logger("LOG00365", 365, TSimFtpFault::None, 6 * 3600)});
    ASSERT_TRUE(holder.Start());
    const TSimLogFiles model(holder.fleet->Config(0));
    // The simulator offers one file per day, 365 of them here.
    const QList<QDate> days = model.Days(kClock);
    ASSERT_EQ(days.size(), 365);

    QElapsedTimer clock;
    clock.start();
    const JobsRun first = RunJobs(list, {JobFor(*holder.fleet, 0)});
    const qint64 firstMs = clock.elapsed();
    const TSchStatus& s = first.finished.at("LOG00365");
    EXPECT_EQ(s.Outcome, soDone) << s.ResultText.toStdString();
    EXPECT_EQ(s.ResultText, "Disconnected");
    EXPECT_EQ(s.Counts.Fetched, 365);
    EXPECT_EQ(s.Counts.Failed, 0);
    EXPECT_EQ(first.files.size(), 365);
    // A walk steps on each reply, not on the client's half-second heartbeat.
    EXPECT_LT(firstMs, 60000);
    {
        auto db = Db();
        // Each stored row must equal the simulator's day file byte for byte.
        for (const QDate& d : days)
            ASSERT_EQ(Stored(*db, "LOG00365", d), model.DayFile(d, kClock)) << d.toString().toStdString();
    }
    // Raw copies in the receiver's tree under the device's folder of the day.
    const QString dev = DeviceFolder("Logger", "LOG00365");
    EXPECT_EQ(ReadText(dev + "/2013/FEB/02.log").toLatin1(), model.DayFile(QDate(2013, 2, 2), kClock));
    // The text logs: the start, the end, and no FTP password anywhere.
    const QString general = ReadText(DownloadLog::DayFolder(tmp.Dir()) + "/LogMngr.log");
    EXPECT_TRUE(general.contains("Logger [LOG00365] Manual Start")) << general.toStdString();
    EXPECT_TRUE(general.contains("Logger [LOG00365] Finished : Disconnected")) << general.toStdString();
    const QString ftp = ReadText(dev + "/ftp.log");
    // The FTP log shows PASS masked as ***, and the real password appears in neither log.
    EXPECT_TRUE(ftp.contains(">: PASS ***"));
    EXPECT_TRUE(ftp.contains("@:Connected"));
    EXPECT_FALSE(ftp.contains("ftp-Secret-7"));
    EXPECT_FALSE(general.contains("ftp-Secret-7"));

    // Nothing new: every file is skipped, none fetched.
    const JobsRun second = RunJobs(list, {JobFor(*holder.fleet, 0)});
    EXPECT_EQ(second.finished.at("LOG00365").Counts.Fetched, 0);
    EXPECT_EQ(second.finished.at("LOG00365").Counts.Skipped, 365);
    EXPECT_EQ(second.finished.at("LOG00365").Outcome, soDone);

    // Today's file as an earlier job saw it four hours ago: it has grown since, and is fetched again.
    const QDate today = kClock.date();
    auto db = Db();
    // Stores today's file as it stood four hours before the clock, a shorter version, as if an
    // earlier job had fetched it then.
    ASSERT_TRUE(LogDownload::Store(db.get(), "LOG00365", "Logger", "\\2013\\FEB\\02.log", model.DayFile(today, kClock.addSecs(-4 * 3600))));
    ASSERT_LT(Stored(*db, "LOG00365", today).size(), model.DayFile(today, kClock).size());
    db.reset();
    const JobsRun third = RunJobs(list, {JobFor(*holder.fleet, 0)});
    // Only the grown file is fetched. The other 364 are skipped yet still reported through
    // FileDone, 365 in all.
    EXPECT_EQ(third.finished.at("LOG00365").Counts.Fetched, 1);
    ASSERT_EQ(third.files.size(), 365);
    // Fetched must hold for today's file and for no other.
    for (const auto& [serial, f] : third.files)
        EXPECT_EQ(f.Result == sfFetched, f.FullName == "\\2013\\FEB\\02.log") << f.FullName.toStdString();
    db = Db();
    EXPECT_EQ(Stored(*db, "LOG00365", today), model.DayFile(today, kClock));
    // Replacing the file keeps one row per day, so the count is still 365.
    EXPECT_EQ(RowCount(tmp), 365);
    {
        auto raw = tmp.Open(tmp.LogDb());
        FbStatement q(*raw, QStringLiteral("select FLAGS from LOGS where DY = 2013 and DM = 2 and DD = 2"));
        ASSERT_TRUE(q.Execute());
        EXPECT_EQ(q.GetInt(QStringLiteral("FLAGS")), 1) << "a replaced file is flagged";
    }
    // The same file fetched twice on one day: the second raw copy goes beside the first.
    EXPECT_EQ(ReadText(dev + "/2013/FEB/01_02.log").toLatin1(), model.DayFile(today, kClock));
}

TEST_F(SchJobs, ADeviceThatIsNotThereOrNotTheOneRegisteredGetsNoFtpConnection)
{
    SimFleetHolder holder({Logger("LOG00001"), Logger("LOG00002", 4, TSimFtpFault::RefuseLogin), Logger("LOG00003")});
    ASSERT_TRUE(holder.Start());
    // With the serial changed and the status port moved to a closed one, the status check finds
    // nobody.
    TSchJob gone = JobFor(*holder.fleet, 0);
    gone.Serial = "GONE0001";
    {
        QTcpServer probe; // a port nobody listens on
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        // The probe closes at the end of the block, so connections to its port are refused.
        gone.StatusPort = probe.serverPort();
    }
    TSchJob other = JobFor(*holder.fleet, 0);
    other.Serial = "OTHER001"; // the receiver answers with LOG00001
    TSchJob refused = JobFor(*holder.fleet, 1);
    const TSchJob good = JobFor(*holder.fleet, 2);

    // All four jobs run together, and each ends with its own outcome.
    const JobsRun r = RunJobs(list, {gone, other, refused, good});
    EXPECT_EQ(r.finished.at("GONE0001").Outcome, soUnreachable);
    EXPECT_EQ(r.finished.at("GONE0001").ResultText, "Device Unreachable");
    EXPECT_EQ(r.finished.at("OTHER001").Outcome, soSerialMismatch);
    EXPECT_EQ(r.finished.at("OTHER001").ResultText, "Serial Mismatch");
    EXPECT_EQ(r.finished.at("LOG00002").Outcome, soLoginRefused);
    // A refused login still reads Disconnected in the result text; only the Outcome tells the two
    // cases apart.
    EXPECT_EQ(r.finished.at("LOG00002").ResultText, "Disconnected");
    // The others do not hold up the good one.
    EXPECT_EQ(r.finished.at("LOG00003").Outcome, soDone);
    EXPECT_EQ(r.finished.at("LOG00003").Counts.Fetched, 4);
    EXPECT_TRUE(r.messages.filter("Finished : Device Unreachable").size() == 1);
    // The mismatched serial never reached the FTP server.
    EXPECT_TRUE(holder.Lines().filter("FTP: logs logged in").size() == 1) << holder.Lines().join('\n').toStdString();
    // The FTP log keeps the server's 530 reply to the refused login.
    EXPECT_TRUE(ReadText(DeviceFolder("Logger", "LOG00002") + "/ftp.log").contains("<: 530"));
}

TEST_F(SchJobs, StartsAreRefusedWhileBusyListedOrNotALogger)
{
    TSchJob job;
    job.Serial = "MON00001";
    job.Alias = "Monitor";
    job.IP = 0x7F000001;
    // Mode 0 is not a logger, so the start is refused and logged, and no job is listed.
    job.Mode = 0;
    QStringList messages;
    QObject::connect(&list, &TSchList::Message, [&](const QString& l) { messages << l; });
    EXPECT_EQ(list.DownloadDevice(job, drManual), TSchList::srNotLogger);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].endsWith(": Monitor [MON00001] Ignored : Not a Logger")) << messages[0].toStdString();
    EXPECT_TRUE(list.Jobs().isEmpty());

    job.Mode = 1;
    list.SetBusy(true);
    // While SetBusy is on, the start reports srBusy.
    EXPECT_EQ(list.DownloadDevice(job, drTimedSchedule), TSchList::srBusy);
    list.SetBusy(false);
    EXPECT_EQ(list.DownloadDevice(job, drTimedSchedule), TSchList::srStarted);
    job.Serial = "mon00001"; // serials compare in upper case
    // A second start for a serial that is already in the list is refused with srListed.
    EXPECT_EQ(list.DownloadDevice(job, drManual), TSchList::srListed);
    // CancelAll stops the running job, but the job stays listed until it is freed.
    list.CancelAll();
    EXPECT_TRUE(WaitUntil([&] { return list.Running() == 0; }, 10000));
    EXPECT_EQ(list.DownloadDevice(job, drManual), TSchList::srListed) << "until it is freed";
    EXPECT_TRUE(WaitUntil([&] { return list.Jobs().isEmpty(); }, 10000));
    // The timed start and the cancel each left exactly one message for the serial.
    EXPECT_TRUE(messages.filter("MON00001] By Timed Schedule").size() == 1);
    EXPECT_TRUE(messages.filter("MON00001] Canceled").size() == 1);
}

TEST_F(SchJobs, AFaultMidFileNeverLeavesATruncatedRowAndTheNextJobFetchesTheFile)
{
    options.KeepFiles = false; // nothing that was not stored whole may be deleted
    list.SetOptions(options);
    const struct {
        TSimFtpFault fault;
        int outcome;
        // Whether every file should arrive whole in the faulty run.
        bool allStored;
    } cases[] = {
        {TSimFtpFault::DropControl, soPartial, false},
        {TSimFtpFault::DropData, soPartial, false},
        {TSimFtpFault::WrongLength, soPartial, false},
        {TSimFtpFault::Stall, soDone, true},   // slow, but whole
        {TSimFtpFault::BadLine, soDone, true}, // a line that is no entry is passed over
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(SimFtpFaultName(c.fault));
        // A new serial for each fault, so each case starts with no stored rows.
        const QByteArray serial = "FLT0000" + QByteArray::number(++n);
        SimFleetHolder faulty({Logger(serial, 2, c.fault)});
        ASSERT_TRUE(faulty.Start());
        const TSimLogFiles model(faulty.fleet->Config(0));
        const JobsRun r = RunJobs(list, {JobFor(*faulty.fleet, 0)});
        const TSchStatus& s = r.finished.at(serial);
        EXPECT_EQ(s.Outcome, c.outcome) << s.ResultText.toStdString();
        // A case that cannot store everything must show failed files or a partial outcome, and a
        // case that can must show neither.
        EXPECT_EQ(s.Counts.Failed > 0 || s.Outcome == soPartial, !c.allStored);
        auto db = Db();
        for (const QDate& d : model.Days(kClock)) {
            const QByteArray got = Stored(*db, serial, d);
            // A row is either absent or the whole day file; a cut transfer never leaves part of a
            // file stored.
            EXPECT_TRUE(got.isEmpty() || got == model.DayFile(d, kClock)) << "a stored row is whole";
        }
        const int deleted = faulty.Lines().filter("FTP: DELE").size();
        // With KeepFiles off, a file is deleted only after it is stored, so the DELE commands
        // match Fetched.
        EXPECT_EQ(deleted, s.Counts.Fetched) << "only stored files are deleted";
        db.reset();

        // The same receiver without the fault: what is missing comes now, whole.
        TSimConfig healed = Logger(serial, 2);
        // The same serial and days without the fault: files stored whole before are skipped, and
        // the missing ones are fetched now.
        SimFleetHolder good({healed});
        ASSERT_TRUE(good.Start());
        const JobsRun again = RunJobs(list, {JobFor(*good.fleet, 0)});
        EXPECT_EQ(again.finished.at(serial).Outcome, soDone);
        db = Db();
        // After the second run every day is stored whole.
        for (const QDate& d : model.Days(kClock))
            EXPECT_EQ(Stored(*db, serial, d), model.DayFile(d, kClock)) << d.toString().toStdString();
    }
}

TEST_F(SchJobs, AHostileListingWritesNothingOutsideTheLogsFolder)
{
    options.KeepFiles = false;
    list.SetOptions(options);
    SimFleetHolder holder({Logger("EVIL0001", 3, TSimFtpFault::Hostile)});
    ASSERT_TRUE(holder.Start());
    const TSimLogFiles model(holder.fleet->Config(0));
    // An alias with parent-folder parts checks that the device folder stays inside the logs tree.
    TSchJob job = JobFor(*holder.fleet, 0, QStringLiteral("../../Evil/Alias"));
    const JobsRun r = RunJobs(list, {job});
    const TSchStatus& s = r.finished.at("EVIL0001");
    EXPECT_EQ(s.Outcome, soDone) << s.ResultText.toStdString();
    EXPECT_EQ(s.Counts.Fetched, 3);
    // Every hostile name but the dropped ".." is skipped with a log line, in every directory listed.
    EXPECT_GE(s.Counts.UnsafeNames, 4 * (TSimHostileListing::Names().size() - 1));
    EXPECT_FALSE(r.messages.filter("Skipped listing entry").isEmpty());
    // Only the three day files were fetched, only they and their folders were deleted.
    EXPECT_EQ(holder.Lines().filter("FTP: RETR").size(), 3);
    EXPECT_EQ(holder.Lines().filter("FTP: DELE").size(), 3);
    // Nothing outside conf/ and logs/ of the program folder.
    QDirIterator it(tmp.Dir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList outside;
    while (it.hasNext()) {
        const QString rel = QDir(tmp.Dir()).relativeFilePath(it.next());
        if (!rel.startsWith("conf/") && !rel.startsWith("logs/"))
            outside << rel;
    }
    EXPECT_TRUE(outside.isEmpty()) << outside.join(' ').toStdString();
    // The raw copy lands in the folder that DeviceFolder builds from this alias.
    EXPECT_TRUE(QFile::exists(DeviceFolder("../../Evil/Alias", "EVIL0001") + "/2013/FEB/02.log"));
    // That folder starts with the day folder and a slash, so the alias led nowhere outside it.
    EXPECT_TRUE(DeviceFolder("../../Evil/Alias", "EVIL0001").startsWith(DownloadLog::DayFolder(tmp.Dir()) + "/"));
}

TEST_F(SchJobs, NothingIsDeletedFromTheDeviceThatWasNotStored)
{
    options.KeepFiles = false;
    options.Database = TLogDbLocation::Embedded(tmp.Dir() + "/missing"); // no database to store into
    list.SetOptions(options);
    SimFleetHolder holder({Logger("KEEP0001", 3)});
    ASSERT_TRUE(holder.Start());
    const JobsRun r = RunJobs(list, {JobFor(*holder.fleet, 0)});
    const TSchStatus& s = r.finished.at("KEEP0001");
    // The files are fetched but none can be stored, so the job is partial with three failures and
    // no DELE sent.
    EXPECT_EQ(s.Outcome, soPartial);
    EXPECT_EQ(s.Counts.Fetched, 0);
    EXPECT_EQ(s.Counts.Failed, 3);
    EXPECT_TRUE(holder.Lines().filter("FTP: DELE").isEmpty());
    EXPECT_FALSE(r.messages.filter("Log database not available").isEmpty());
}

TEST_F(SchJobs, CancelEndsAJobInTheMiddleOfATransfer)
{
    TSimConfig slow = Logger("SLOW0001", 3, TSimFtpFault::Stall);
    // A 60 s stall far outlasts the 40 s bound below, so only the cancel can end the job in time.
    slow.FaultSeconds = 60;
    SimFleetHolder holder({slow});
    ASSERT_TRUE(holder.Start());
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(list.DownloadDevice(JobFor(*holder.fleet, 0), drManual), TSchList::srStarted);
    // Cancels only once the simulator reports the stalled transfer, so the cancel lands in the
    // middle of a transfer.
    ASSERT_TRUE(holder.WaitLine("transfer stalls", 30000));
    QList<TSchStatus> finished;
    QObject::connect(&list, &TSchList::JobFinished, [&](const TSchStatus& s) { finished << s; });
    list.Cancel("SLOW0001");
    ASSERT_TRUE(WaitUntil([&] { return finished.size() == 1; }, 10000));
    EXPECT_LT(clock.elapsed(), 40000);
    EXPECT_EQ(finished[0].Outcome, soCanceled);
    // The canceled job stored no row.
    EXPECT_EQ(RowCount(tmp), 0);
}

TEST_F(SchJobs, TwentyReceiversAtOnceEachFileArrivesOnceAndWhole)
{
    QList<TSimConfig> configs;
    // Serials FLEET000 to FLEET019, with ten days each.
    for (int i = 0; i < 20; ++i)
        configs << Logger(QStringLiteral("FLEET%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1(), 10);
    SimFleetHolder holder(configs);
    ASSERT_TRUE(holder.Start());
    QList<TSchJob> jobs;
    for (int i = 0; i < 20; ++i)
        jobs << JobFor(*holder.fleet, i, QStringLiteral("Site %1").arg(i));
    // Allows 180 s for the twenty jobs running in parallel.
    const JobsRun r = RunJobs(list, jobs, 180000);
    ASSERT_EQ(int(r.finished.size()), 20);
    std::map<QString, int> seen;
    // Counts the fetch reports per serial and file name: 20 receivers × 10 files give 200 keys,
    // and each must be seen exactly once.
    for (const auto& [serial, f] : r.files)
        if (f.Result == sfFetched)
            ++seen[serial + f.FullName];
    EXPECT_EQ(int(seen.size()), 200);
    for (const auto& [key, count] : seen)
        EXPECT_EQ(count, 1) << key.toStdString();
    auto db = Db();
    for (int i = 0; i < 20; ++i) {
        const QString serial = QString::fromLatin1(configs[i].Serial);
        EXPECT_EQ(r.finished.at(serial).Outcome, soDone);
        const TSimLogFiles model(configs[i]);
        for (const QDate& d : model.Days(kClock))
            EXPECT_EQ(Stored(*db, serial, d), model.DayFile(d, kClock)) << serial.toStdString() << ' ' << d.toString().toStdString();
    }
    // There are no duplicate rows either: exactly 200 in the table.
    EXPECT_EQ(RowCount(tmp), 200);
}
