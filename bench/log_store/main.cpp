// The log database at its expected size: 100 receivers x 365 daily logs (36,500 rows), and a
// tenth of it (3,650). Times the cascading filter of the log manager: choosing one device,
// then its year, then one month, each refilling the lists from the rows it lets through.
// Prints the best of a few runs per size and how the times grow.
#include "logs/TDMLogMgr.h"
#include "logs/TDataSetFilter.h"
#include "registry/DatabaseSetup.h"
#include "registry/FbStatement.h"
#include "registry/ZlibStream.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {


QString Serial(int r)
{
    // The number is zero-padded to 7 digits (42 gives "S0000042"), so serials sort as text in
    // receiver order.
    return QStringLiteral("S%1").arg(r, 7, 10, QLatin1Char('0'));
}

// One row per receiver and day of 2013, stored as the downloads store them.
QString MakeStore(const QTemporaryDir& dir, int receivers)
{
    // Each size gets its own folder (n10, n100) under the temporary directory, so the two
    // databases are kept apart.
    const QString folder = dir.path() + QStringLiteral("/n") + QString::number(receivers);
    const TLogDbLocation loc = TLogDbLocation::Embedded(folder);
    DatabaseSetup::CreateLogDb(loc.Name, loc.Login, DatabaseSetup::ReadScript(DatabaseSetup::SchemaFile(QStringLiteral("logmgr.sql"))));
    FbDatabase db(loc.Name, loc.Login);
    FbBurst burst(db);
    FbStatement ins(db, QStringLiteral("INSERT INTO LOGS(SERIAL, DNAME, DY, DM, DD, FNAME, LFILE, LSIZE, FLAGS, MDTCR)\n"
                                       "values (:SERIAL, :DNAME, :DY, :DM, :DD, :FNAME, :LFILE, :LSIZE, 0, :MDTCR)"));
    // Every row stores the same 50-line file, compressed once; LSIZE holds the uncompressed
    // length.
    const QByteArray file = QByteArray("10 15 30    1  98.50 Off     65.2 kHz   75.3  82.1  12.0   7.5   3.9 Stereo\r\n").repeated(50);
    const QByteArray packed = ZlibCompress(file);
    for (int r = 0; r < receivers; ++r) {
        // 2013 is not a leap year, so each receiver gets 365 rows.
        for (QDate d(2013, 1, 1); d.year() == 2013; d = d.addDays(1)) {
            ins.SetString(QStringLiteral("SERIAL"), Serial(r)).SetString(QStringLiteral("DNAME"), QStringLiteral("Receiver %1").arg(r));
            ins.SetInt(QStringLiteral("DY"), d.year()).SetInt(QStringLiteral("DM"), d.month()).SetInt(QStringLiteral("DD"), d.day());
            ins.SetString(QStringLiteral("FNAME"), QStringLiteral("%1.log").arg(d.day(), 2, 10, QLatin1Char('0')));
            ins.SetBlob(QStringLiteral("LFILE"), packed).SetInt(QStringLiteral("LSIZE"), file.size());
            // The creation time is set to 01:00 local time on the day after the log's day.
            ins.SetInt(QStringLiteral("MDTCR"), MdtcrFromLocal(QDateTime(d.addDays(1), QTime(1, 0))));
            ins.Execute();
        }
    }
    return folder;
}

struct Times {
    // Every field starts at 1e9, so the first run's std::min replaces it.
    double open = 1e9;   // activating the filter: every row, all lists filled
    double device = 1e9; // one device chosen
    double year = 1e9;
    double month = 1e9;  // one device and one month
    int rows = 0;
};

TListAdapter& List(TDataSetFilter& f, int part)
{
    // The cast holds only because every part added in Measure carries a TListAdapter.
    return *static_cast<TListAdapter*>(f.Part(part).Adapter.get());
}

Times Measure(const QString& folder, int receivers)
{
    Times best;
    for (int run = 0; run < 5; ++run) {
        // Each run builds a fresh manager and filter, so no run reuses the lists or the selection
        // left by an earlier one.
        TDMLogMgr dm(TLogDbLocation::Embedded(folder));
        TDataSetFilter f(dm.Logs());
        f.AddPart(QStringLiteral("SERIAL"), std::make_unique<TListAdapter>(), QStringLiteral("Any Device"));
        f.AddPart(QStringLiteral("DY"), std::make_unique<TListAdapter>(), QStringLiteral("Any Year"));
        f.AddPart(QStringLiteral("DM"), std::make_unique<TListAdapter>(), QStringLiteral("Any Month"));
        f.AddPart(QStringLiteral("DD"), std::make_unique<TListAdapter>(), QStringLiteral("Any Day"));
        // The lists are reset before the timer starts, so only the activation is timed.
        f.ResetLists();
        QElapsedTimer t;
        t.start();
        f.SetActive(true);
        best.open = std::min(best.open, t.nsecsElapsed() / 1e6);
        // The row count is read right after activation, before any choice narrows the rows.
        best.rows = dm.Logs()->RecordCount();
        // The device changes from run to run: with 10 receivers, runs 0 to 4 pick S0000000,
        // S0000007, S0000004, S0000001 and S0000008; with 100 receivers they pick S0000000,
        // S0000037, S0000074, S0000011 and S0000048.
        const QString device = Serial((run * 37) % receivers);
        t.restart();
        const bool ok1 = List(f, 0).Click(device);
        best.device = std::min(best.device, t.nsecsElapsed() / 1e6);
        t.restart();
        const bool ok2 = List(f, 1).Click(QStringLiteral("2013"));
        best.year = std::min(best.year, t.nsecsElapsed() / 1e6);
        t.restart();
        // Runs 0 to 4 pick months 2 to 6. February 2013 has the fewest days (28), which is why the
        // check below accepts 28 rows or more.
        const bool ok3 = List(f, 2).Click(QString::number(run + 2));
        best.month = std::min(best.month, t.nsecsElapsed() / 1e6);
        // A failed click, or too few rows left, would mean the times did not measure the intended
        // selection, so the bench exits instead of printing them.
        if (!ok1 || !ok2 || !ok3 || dm.Logs()->RecordCount() < 28) {
            std::fprintf(stderr, "the filter did not select one device and one month\n");
            std::exit(1);
        }
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Times t[2];
    // These give 3,650 and 36,500 rows.
    const int sizes[2] = {10, 100};
    for (int i = 0; i < 2; ++i) {
        QElapsedTimer fill;
        fill.start();
        const QString folder = MakeStore(dir, sizes[i]);
        // The fill time covers creating the database as well as inserting its rows.
        const double fillS = fill.nsecsElapsed() / 1e9;
        t[i] = Measure(folder, sizes[i]);
        std::printf("bench_log_store: %d rows (%d receivers x 365 days), stored in %.1f s\n", t[i].rows, sizes[i], fillS);
        std::printf("  all rows, lists filled:        %8.1f ms\n", t[i].open);
        std::printf("  one device:                    %8.1f ms\n", t[i].device);
        std::printf("  one device, one year:          %8.1f ms\n", t[i].year);
        std::printf("  one device, one month:         %8.1f ms  (goal: < 100 ms)\n", t[i].month);
    }
    // The row count grows tenfold between the two sizes, so a ratio near 10 means a time grows in
    // proportion to the rows, and a ratio well below 10 means it grows more slowly.
    std::printf("growth from %d to %d rows: all rows %.1fx, one device %.1fx, one device and month %.1fx\n", t[0].rows, t[1].rows,
                t[1].open / t[0].open, t[1].device / t[0].device, t[1].month / t[0].month);
    return 0;
}
