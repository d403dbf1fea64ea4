/*
 * Tests the FTP spider that walks a receiver's year/month/day log tree and feeds decisions and
 * files to the log database. Pure helpers are checked first: listing parsing that drops names
 * leaving the tree, the order entries are visited in, and mapping a remote path to a log key.
 * Whole walks then run against a simulated receiver in Logger mode, with LogDownload deciding from
 * the database what to fetch, storing what arrives and, when asked, deleting fetched files and
 * emptied folders. The faulted walks show that a cut or mis-sized file is neither stored nor
 * deleted.
 */
#include "logs/LogDownload.h"
#include "logs/TFTPSpider.h"
#include "registry/TempDatabases.h"
#include "sim/SimClient.h"
#include "sim/TSimLogFiles.h"
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace simtest;
using qmtest::WaitUntil;

namespace {

// The simulated receiver's clock; with four log days it serves 30 and 31 January and 1 and 2
// February 2013.
const QDateTime kClock(QDate(2013, 2, 2), QTime(9, 30, 0));
const QString kSerial = QStringLiteral("LOG00007");

TSimConfig Logger(TSimFtpFault fault = TSimFtpFault::None)
{
    TSimConfig c = Receiver(kSerial.toLatin1());
    c.Mode = 1;
    c.LogClock = kClock;
    c.LogDays = 4; // 30 and 31 January, 1 and 2 February
    c.LogIntervalSeconds = 600;
    c.FtpUser = "logs";
    c.FtpPassword = "ftp-secret";
    c.FtpFault = fault;
    c.FaultSeconds = 2;
    return c;
}

// What one walk saw: names decided on, names stored, every command sent, whether it ended or
// failed, and the spider's remaining count.
struct Walk {
    QStringList decided, fetched, commands;
    bool ended = false, failed = false;
    int remaining = 0;
};

// One job's walk of the receiver's tree against the log database, until the walker disconnects.
Walk RunWalk(uint16_t port, TDMLogMgr& db, bool deleteAfter = false, bool mayFail = false)
{
    Walk w;
    TFTPSpider spider(QStringLiteral("127.0.0.1"), QStringLiteral("ftp-secret"), QStringLiteral("logs"), port);
    spider.Client().SetTimeouts(10000, 10000, 10000);
    spider.DeleteAfterDownload = deleteAfter;
    // Each file's download choice is left to the database lookup for this serial, name and listed
    // size.
    spider.OnDecide = [&](TFTPSpider*, const QString& name, bool& download, int64_t size) {
        w.decided << name;
        download = LogDownload::Decide(&db, kSerial, name, size);
    };
    spider.OnFile = [&](TFTPSpider*, const QString& name, const QByteArray& data) {
        w.fetched << name;
        // The callback's result is the store's result, so a failed store is visible to the spider.
        return LogDownload::Store(&db, kSerial, QStringLiteral("Logger"), name, data);
    };
    spider.OnCommand = [&](TCustomFTP*, const TFTPCommand& c) { w.commands << QString::fromLatin1(c.Data.trimmed()); };
    // An error state counts both as failed and as the end of the walk.
    spider.OnState = [&](TCustomFTP*, uint8_t s) {
        w.failed |= s == fsError;
        w.ended |= s == fsDisconnected || s == fsError;
    };
    spider.Start();
    EXPECT_TRUE(WaitUntil([&] { return w.ended; }, 60000));
    w.remaining = spider.Remaining();
    // Walks that may fail skip the checks for no error and nothing left, and the caller checks
    // remaining itself.
    if (!mayFail) {
        EXPECT_FALSE(w.failed);
        EXPECT_EQ(w.remaining, 0);
    }
    return w;
}

// A negative row ID means no log is stored under the key, giving an empty array.
QByteArray Stored(TDMLogMgr& db, const TLogKey& key)
{
    const TLogLookup row = db.FindLog(key);
    return row.ID < 0 ? QByteArray() : db.ReadLog(row.ID).Data;
}

TLogKey Key(int m, int d)
{
    // The day becomes a two-digit file name, so day 5 gives "05.log".
    return TLogKey {kSerial, 2013, m, d, QStringLiteral("%1.log").arg(d, 2, 10, QLatin1Char('0'))};
}

// A receiver in Logger mode and an empty log database.
class SimulatedLogger : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(holder.Start());
        tmp.CreateLogDb();
        db = std::make_unique<TDMLogMgr>(TLogDbLocation::Embedded(tmp.Dir()));
        port = holder.fleet->FtpPort(0);
    }

    SimFleetHolder holder {{Logger()}};
    TempDatabases tmp;
    std::unique_ptr<TDMLogMgr> db;
    uint16_t port = 0;
    const TSimLogFiles model {Logger()};
};

} // namespace

TEST(FtpSpider, ListingKeepsOnlyNamesThatStayInsideTheTree)
{
    auto line = [](bool dir, const QByteArray& size, const QByteArray& name) {
        // Builds DOS-style listing lines: directories carry <DIR>, files a size right-justified to
        // nine characters before the name.
        return QByteArray("02-02-13  09:30AM       ") + (dir ? QByteArray("<DIR>         ") : "     " + size.rightJustified(9, ' ')) + ' ' + name;
    };
    QByteArray listing;
    for (const QByteArray& bad : {QByteArray("../../etc/passwd"), QByteArray("/etc/passwd"), QByteArray("a\\b.log"),
                                  QByteArray("c:x.log"), QByteArray("nul\0x", 5), QByteArray(300, 'n'), QByteArray(".. "),
                                  QByteArray("dots..")})
        listing += line(false, "10", bad) + "\r\n";
    // The "." and ".." directories are dropped without reaching the skip callback; only the eight
    // bad names do.
    listing += line(true, "", ".") + "\r\n" + line(true, "", "..") + "\r\n";
    // The last line ends with a bare LF and is still parsed.
    listing += line(true, "", "JAN") + "\r\n" + line(false, "1234", "05.log") + "\r\n" + line(false, "x12", "06.log") + "\n";
    QStringList skipped;
    const QList<TFTPEntry> got = TFTPSpider::ParseListing(listing, QStringLiteral("\\2013"),
                                                          [&](const QByteArray& l, const QString&) { skipped << QString::fromLatin1(l); });
    ASSERT_EQ(got.size(), 3) << skipped.join('|').toStdString();
    EXPECT_EQ(skipped.size(), 8);
    EXPECT_EQ(got[0].FullName(), "\\2013\\JAN");
    EXPECT_EQ(got[0].Flags, efDirectory);
    EXPECT_EQ(got[1].FullName(), "\\2013\\05.log");
    EXPECT_EQ(got[1].Size, 1234);
    // The size field "x12" cannot be read as a number, so the size is 0.
    EXPECT_EQ(got[2].Size, 0); // unreadable size
    // The root's entries sit under "\".
    EXPECT_EQ(TFTPSpider::ParseListing(line(true, "", "2013"), QStringLiteral("\\"))[0].FullName(), "\\2013");
}

TEST(FtpSpider, UnvisitedFilesSortFirstThenEverythingByName)
{
    QList<TFTPEntry> l = {{0, "2013", "\\", efDirectory}, {5, "b.log", "\\", 0}, {0, "2012", "\\", efDirectory},
                          {5, "a.log", "\\", efVisited}, {5, "c.log", "\\", 0}};
    TFTPSpider::Sort(l);
    QStringList names;
    for (const TFTPEntry& e : l)
        names << QString::fromLatin1(e.Name);
    // Unvisited files come first by name; directories and visited files follow by name, digits
    // before letters.
    EXPECT_EQ(names, QStringList({"b.log", "c.log", "2012", "2013", "a.log"}));
}

TEST(FtpSpider, KeyFromTheRemoteTree)
{
    struct Case {
        QString path;
        bool ok;
        int y, m, d;
    } cases[] = {
        {"\\2013\\JAN\\05.log", true, 2013, 1, 5},
        {"\\2013\\DEC\\31.log", true, 2013, 12, 31},
        {"\\2013\\jan\\05.log", true, 2013, 0, 5}, // a lower-case month is not recognised
        {"\\20x3\\JAN\\05.log", false, 0, 0, 0},
        {"\\2013\\JAN\\xx.log", false, 0, 0, 0},
        {"\\2013\\05.log", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TLogKey k;
        EXPECT_EQ(LogDownload::KeyFromPath(kSerial, c.path, &k), c.ok) << c.path.toStdString();
        if (c.ok) {
            EXPECT_EQ(k.Year, c.y);
            EXPECT_EQ(k.Month, c.m);
            EXPECT_EQ(k.Day, c.d);
            EXPECT_EQ(k.FileName, c.path.mid(c.path.lastIndexOf('\\') + 1));
        }
    }
    // Outside the layout a file is never fetched, whatever the database says.
    EXPECT_FALSE(LogDownload::Decide(nullptr, kSerial, "\\2013\\05.log", 10));
    EXPECT_TRUE(LogDownload::Decide(nullptr, kSerial, "\\2013\\JAN\\05.log", 10));
}

TEST_F(SimulatedLogger, FetchesWhatTheDatabaseLacksOnceAndAGrownFileAgain)
{

    const Walk first = RunWalk(port, *db);
    // Every day's file is fetched once, FEB before JAN.
    EXPECT_EQ(first.fetched, QStringList({"\\2013\\FEB\\01.log", "\\2013\\FEB\\02.log", "\\2013\\JAN\\30.log", "\\2013\\JAN\\31.log"}));
    // Directories sort after unvisited files, so both months are listed before a file is fetched.
    const qsizetype firstRetr = first.commands.indexOf(QRegularExpression("RETR .*"));
    ASSERT_GT(firstRetr, 0);
    EXPECT_LT(first.commands.indexOf(QRegularExpression("CWD .*JAN")), firstRetr);
    EXPECT_LT(first.commands.indexOf(QRegularExpression("CWD .*FEB")), firstRetr);
    for (const QDate& day : model.Days(kClock))
        EXPECT_EQ(Stored(*db, Key(day.month(), day.day())), model.DayFile(day, kClock)) << day.toString().toStdString();

    const Walk second = RunWalk(port, *db);
    EXPECT_EQ(second.decided.size(), 4);
    // The second walk decides on all four files but, with all held, fetches none.
    EXPECT_TRUE(second.fetched.isEmpty());
    EXPECT_TRUE(second.commands.filter(QRegularExpression("^RETR ")).isEmpty());

    // Today's file as an earlier job saw it, an hour ago: shorter than it is now.
    const QDate today = kClock.date();
    // The stored copy is the model's file as of an hour before the clock, which is shorter than
    // the current one.
    ASSERT_TRUE(LogDownload::Store(db.get(), kSerial, "Logger", "\\2013\\FEB\\02.log", model.DayFile(today, kClock.addSecs(-3600))));
    ASSERT_LT(db->FindLog(Key(2, 2)).Size, model.DayFile(today, kClock).size());
    const Walk third = RunWalk(port, *db);
    // Only the grown file is fetched again.
    EXPECT_EQ(third.fetched, QStringList({"\\2013\\FEB\\02.log"}));
    EXPECT_EQ(Stored(*db, Key(2, 2)), model.DayFile(today, kClock));
    // None of the walks touched the device's files.
    EXPECT_TRUE(third.commands.filter(QRegularExpression("^(DELE|RMD) ")).isEmpty());
}

TEST_F(SimulatedLogger, DeleteAfterDownloadEmptiesTheTreeButKeepsTheRoot)
{
    // One file is held already: it is skipped, and deleted all the same.
    ASSERT_TRUE(LogDownload::Store(db.get(), kSerial, "Logger", "\\2013\\JAN\\30.log", model.DayFile(QDate(2013, 1, 30), kClock)));

    const Walk w = RunWalk(port, *db, true);
    EXPECT_EQ(w.fetched.size(), 3);
    // All four files are deleted, including the one already held, while only three are fetched.
    EXPECT_EQ(w.commands.filter(QRegularExpression("^DELE ")).size(), 4);
    EXPECT_EQ(w.commands.filter(QRegularExpression("^RMD ")).size(), 3); // JAN, FEB, 2013
    // Matches RMD alone or followed only by a backslash, so the root is never removed.
    EXPECT_TRUE(w.commands.filter(QRegularExpression("^RMD\\s*\\\\?$")).isEmpty());
    // Each DELE of a fetched file follows its RETR.
    for (const QString& name : w.fetched) {
        const QString file = name.mid(name.lastIndexOf('\\') + 1);
        // RETR carries the full path while DELE carries only the file name, since the client
        // deletes after entering the folder.
        EXPECT_LT(w.commands.indexOf("RETR " + name), w.commands.indexOf("DELE " + file)) << file.toStdString();
    }
    const Walk after = RunWalk(port, *db, true);
    // After the deleting walk the tree is empty, so the next walk decides on nothing.
    EXPECT_TRUE(after.decided.isEmpty());
}

TEST(FtpSpider, AFileCutOrOfAnotherLengthIsNeitherStoredNorDeleted)
{
    // Each fault gets its own receiver and database, so no state passes between faults.
    for (const TSimFtpFault fault : {TSimFtpFault::WrongLength, TSimFtpFault::DropData, TSimFtpFault::DropControl}) {
        SCOPED_TRACE(int(fault));
        SimFleetHolder holder({Logger(fault)});
        ASSERT_TRUE(holder.Start());
        TempDatabases tmp;
        tmp.CreateLogDb();
        TDMLogMgr db(TLogDbLocation::Embedded(tmp.Dir()));
        const Walk w = RunWalk(holder.fleet->FtpPort(0), db, true, true);
        EXPECT_TRUE(w.ended);
        EXPECT_FALSE(w.commands.filter(QRegularExpression("^RETR ")).isEmpty()); // the walk got as far as a file
        EXPECT_TRUE(w.fetched.isEmpty()) << w.fetched.join(' ').toStdString();
        EXPECT_TRUE(w.commands.filter(QRegularExpression("^DELE ")).isEmpty());
        // Neither January day may have a row after the faulted walk.
        for (const int day : {30, 31})
            EXPECT_LT(db.FindLog(Key(1, day)).ID, 0);
        // The walk still ends: a file that failed is given up for this job, not retried forever.
        if (fault != TSimFtpFault::DropControl)
            EXPECT_EQ(w.remaining, 0);
    }
}
