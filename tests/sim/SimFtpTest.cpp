#include "SimClient.h"
#include "sim/TSimFtpServer.h"
#include "sim/TSimLogFiles.h"
#include "support/FtpRecorder.h"
#include <QProcess>
#include <gtest/gtest.h>

using namespace simtest;
using qmtest::FtpRecorder;
using qmtest::FtpTransfer;

namespace {

const QDateTime kClock(QDate(2013, 2, 2), QTime(9, 30, 0));

TSimConfig Logger(TSimFtpFault fault = TSimFtpFault::None)
{
    TSimConfig c = Receiver("LOG00007");
    c.Mode = 1;
    c.LogClock = kClock;
    c.LogDays = 4; // 30 and 31 January, 1 and 2 February
    c.LogIntervalSeconds = 600;
    c.FtpUser = "logs";
    c.FtpPassword = "ftp-secret";
    c.FtpFault = fault;
    c.FaultSeconds = 4;
    return c;
}

std::unique_ptr<FtpRecorder> Client(SimFleetHolder& holder, const QString& password = "ftp-secret")
{
    auto c = std::make_unique<FtpRecorder>("127.0.0.1", holder.fleet->FtpPort(0), "logs", password);
    c->ftp->SetTimeouts(10000, 10000, 10000);
    return c;
}

// The size the listing gives for a name, or -1.
int64_t ListedSize(const QByteArray& listing, const QByteArray& name)
{
    for (const QByteArray& line : listing.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.size() >= 40 && l.mid(39) == name)
            return l.mid(29, 9).trimmed().toLongLong();
    }
    return -1;
}

TEST(SimFtp, ListingLinesPutFolderMarkSizeAndNameInTheirColumns)
{
    const QByteArray dir = TSimFtpServer::ListingLine(QDateTime(QDate(2013, 1, 5), QTime(0, 0)), true, 0, "JAN");
    EXPECT_EQ(dir, "01-05-13  12:00AM       <DIR>          JAN");
    EXPECT_EQ(dir[24], '<');
    const QByteArray file = TSimFtpServer::ListingLine(QDateTime(QDate(2013, 1, 5), QTime(13, 7)), false, 123456789, "05.log");
    EXPECT_EQ(file.mid(29, 9), "123456789");
    EXPECT_EQ(file.mid(39), "05.log");
    EXPECT_EQ(file.left(17), "01-05-13  01:07PM");
}

TEST(SimFtp, LogInWalkFetchDeleteAndRemoveAnEmptyFolder)
{
    SimFleetHolder holder({Logger()});
    ASSERT_TRUE(holder.Start());
    auto c = Client(holder);
    ASSERT_TRUE(c->LogIn()) << c->errors.join("; ").toStdString();
    EXPECT_EQ(c->ftp->Separator(), "\\"); // the receiver answers SYST as WINDOWS_NT
    EXPECT_TRUE(c->commands.contains("CWD \\"));

    c->ftp->List("\\");
    const FtpTransfer* root = c->NextTransfer();
    ASSERT_TRUE(root && root->complete);
    EXPECT_TRUE(root->data.contains("<DIR>          2013\r\n"));
    c->ftp->List("\\2013");
    const FtpTransfer* year = c->NextTransfer();
    ASSERT_TRUE(year && year->complete);
    EXPECT_TRUE(year->data.contains(" JAN\r\n"));
    EXPECT_TRUE(year->data.contains(" FEB\r\n"));
    c->ftp->List("\\2013\\JAN");
    const FtpTransfer* jan = c->NextTransfer();
    ASSERT_TRUE(jan && jan->complete);
    const QByteArray janListing = jan->data;

    TSimLogFiles model(Logger());
    const QByteArray expected = model.DayFile(QDate(2013, 1, 31), kClock);
    EXPECT_EQ(ListedSize(janListing, "31.log"), expected.size());
    c->ftp->Retrieve("\\2013\\JAN\\31.log", ListedSize(janListing, "31.log"));
    const FtpTransfer* file = c->NextTransfer();
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->complete);
    EXPECT_EQ(file->data, expected);

    // Today's file holds the lines up to the receiver's clock.
    c->ftp->List("\\2013\\FEB");
    const FtpTransfer* feb = c->NextTransfer();
    ASSERT_TRUE(feb);
    const QByteArray today = model.DayFile(kClock.date(), kClock);
    EXPECT_EQ(ListedSize(feb->data, "02.log"), today.size());
    EXPECT_TRUE(today.contains("\r\n09:30:00 "));

    // Deleting both January files empties the folder, which can then be removed.
    c->ftp->DeleteFile("\\2013\\JAN\\30.log");
    c->ftp->DeleteFile("\\2013\\JAN\\31.log");
    c->ftp->RemoveDir("\\2013\\JAN");
    ASSERT_TRUE(c->Settle());
    EXPECT_EQ(c->replies.filter("250 DELE").size(), 2);
    EXPECT_EQ(c->replies.filter("250 RMD").size(), 1);
    c->ftp->List("\\2013");
    const FtpTransfer* after = c->NextTransfer();
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->data.contains(" JAN\r\n"));
    // A folder with files stays.
    c->ftp->RemoveDir("\\2013\\FEB");
    ASSERT_TRUE(c->Settle());
    EXPECT_EQ(c->replies.last().left(3), "550");

    c->ftp->Disconnect();
    ASSERT_TRUE(c->WaitEnded());
    EXPECT_FALSE(c->Saw(fsError));
}

TEST(SimFtp, TheAccountIsTheOneInTheReceiversSettings)
{
    SimFleetHolder holder({Logger()});
    ASSERT_TRUE(holder.Start());
    auto c = Client(holder, "logs"); // the old default, no longer the receiver's
    c->ftp->Connect();
    ASSERT_TRUE(c->WaitEnded(30000));
    EXPECT_FALSE(c->replies.filter("530").isEmpty());
    EXPECT_TRUE(c->commands.contains("QUIT"));
    EXPECT_FALSE(c->Saw(fsError));
}

struct FtpFaultCase {
    TSimFtpFault fault;
    bool loginRefused;
    bool fileComplete;     // what the retrieval reports
    const char* errorPart; // the client ends in Error with this, or nullptr
};

TEST(SimFtp, InjectedFaults)
{
    const FtpFaultCase cases[] = {
        {TSimFtpFault::RefuseLogin, true, false, nullptr},
        {TSimFtpFault::DropControl, false, false, "closed by the server"},
        {TSimFtpFault::DropData, false, false, nullptr},
        {TSimFtpFault::Stall, false, false, "stalled"},
        {TSimFtpFault::BadLine, false, true, nullptr},
        {TSimFtpFault::WrongLength, false, false, nullptr},
    };
    for (const FtpFaultCase& fc : cases) {
        SCOPED_TRACE(SimFtpFaultName(fc.fault));
        SimFleetHolder holder({Logger(fc.fault)});
        ASSERT_TRUE(holder.Start());
        auto c = Client(holder);
        c->ftp->SetTimeouts(10000, 10000, 2000); // the stall lasts 4 s
        if (fc.loginRefused) {
            c->ftp->Connect();
            ASSERT_TRUE(c->WaitEnded(30000));
            EXPECT_FALSE(c->replies.filter("530").isEmpty());
            EXPECT_FALSE(c->Saw(fsError));
            continue;
        }
        ASSERT_TRUE(c->LogIn());
        c->ftp->List("\\2013\\JAN");
        const FtpTransfer* jan = c->NextTransfer();
        ASSERT_TRUE(jan && jan->complete);
        if (fc.fault == TSimFtpFault::BadLine) {
            EXPECT_TRUE(jan->data.startsWith(" Volume in drive C is LOGS\r\n"));
        }
        const int64_t size = ListedSize(jan->data, "31.log");
        ASSERT_GT(size, 0);
        c->ftp->Retrieve("\\2013\\JAN\\31.log", size);
        const FtpTransfer* file = c->NextTransfer(30000);
        if (fc.errorPart) {
            ASSERT_TRUE(c->WaitEnded(30000));
            ASSERT_FALSE(c->errors.isEmpty());
            EXPECT_TRUE(c->errors.first().contains(fc.errorPart)) << c->errors.first().toStdString();
            EXPECT_TRUE(!file || !file->complete);
            continue;
        }
        ASSERT_TRUE(file);
        EXPECT_EQ(file->complete, fc.fileComplete);
        if (!fc.fileComplete) {
            EXPECT_NE(int64_t(file->data.size()), size);
        }
        // The connection survives a file that came incomplete.
        ASSERT_TRUE(c->Settle());
        EXPECT_TRUE(c->ftp->Connected());
    }
}

TEST(SimFtp, CurlListsTheLogTree)
{
    if (QProcess::execute("curl", {"--version"}) != 0)
        GTEST_SKIP() << "curl is not installed";
    SimFleetHolder holder({Logger()});
    ASSERT_TRUE(holder.Start());
    QProcess curl;
    const QString base = QStringLiteral("ftp://logs:ftp-secret@127.0.0.1:%1").arg(holder.fleet->FtpPort(0));
    curl.start("curl", {"-sS", "--max-time", "30", base + "/2013/JAN/", base + "/2013/JAN/31.log"});
    ASSERT_TRUE(curl.waitForFinished(60000));
    const QByteArray out = curl.readAllStandardOutput();
    EXPECT_EQ(curl.exitCode(), 0) << curl.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(" 30.log")); // curl turns the listing's CR LF into LF
    EXPECT_TRUE(out.endsWith(TSimLogFiles(Logger()).DayFile(QDate(2013, 1, 31), kClock)));
}

} // namespace
