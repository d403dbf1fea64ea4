// The log manager's Viewer page over a log database of its expected size: 100 receivers x 365
// daily logs (36,500 rows). Times opening the page (every row, the four lists filled, the first
// log shown as text), a filter change (one device chosen, then its year, then one month: lists,
// grid and text view refilled), and charting one month of one receiver (the month's files read
// out of the database, parsed on the collector's thread, drawn). The charted receiver's month
// holds the simulator's real daily files, a line per channel every minute; the other rows hold
// a short file each.
// Baselines of the same run: the bare filter over the same query with lists that are no
// widgets (as bench_log_store measures it), and parsing the month's bytes straight from memory
// (as bench_log_parse does): what the page adds on top of each.
#include "logs/LogLineParser.h"
#include "logs/TDMLogMgr.h"
#include "logs/TDataSetFilter.h"
#include "logs/ui/TLogChartPage.h"
#include "logs/ui/TLogViewerPage.h"
#include "monitor/ui/QCustomPlot.h"
#include "registry/DatabaseSetup.h"
#include "registry/FbStatement.h"
#include "registry/ZlibStream.h"
#include "sim/TSimLogFiles.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kReceivers = 100;
constexpr int kRuns = 3;
const QString kCharted = QStringLiteral("S0000042");
constexpr int kChartedMonth = 3;

QString Serial(int r)
{
    return QStringLiteral("S%1").arg(r, 7, 10, QLatin1Char('0'));
}

TSimConfig ChartedReceiver()
{
    TSimConfig c;
    c.Serial = kCharted.toLatin1();
    c.Stations = {TSimStation {88100, 55}};
    c.AltFreqs = {TSimAltFreq {87600, false}, TSimAltFreq {101300, true}};
    c.LogIntervalSeconds = 60;
    c.LogDays = 400;
    return c;
}

// Returns the charted month's files, as stored.
std::vector<QByteArray> MakeStore(const QString& folder)
{
    const TLogDbLocation loc = TLogDbLocation::Embedded(folder);
    DatabaseSetup::CreateLogDb(loc.Name, loc.Login, DatabaseSetup::ReadScript(DatabaseSetup::SchemaFile(QStringLiteral("logmgr.sql"))));
    FbDatabase db(loc.Name, loc.Login);
    FbBurst burst(db);
    FbStatement ins(db, QStringLiteral("INSERT INTO LOGS(SERIAL, DNAME, DY, DM, DD, FNAME, LFILE, LSIZE, FLAGS, MDTCR)\n"
                                       "values (:SERIAL, :DNAME, :DY, :DM, :DD, :FNAME, :LFILE, :LSIZE, 0, :MDTCR)"));
    const QByteArray small = QByteArray("10 15 30    1  98.50 Off     65.2 kHz   75.3  82.1  12.0   7.5   3.9 Stereo\r\n").repeated(50);
    const QByteArray smallPacked = ZlibCompress(small);
    const TSimLogFiles charted(ChartedReceiver());
    const QDateTime seen(QDate(2014, 1, 1), QTime(12, 0));
    std::vector<QByteArray> month;
    for (int r = 0; r < kReceivers; ++r) {
        for (QDate d(2013, 1, 1); d.year() == 2013; d = d.addDays(1)) {
            QByteArray file = small, packed = smallPacked;
            if (Serial(r) == kCharted && d.month() == kChartedMonth) {
                file = charted.DayFile(d, seen);
                packed = ZlibCompress(file);
                month.push_back(file);
            }
            ins.SetString(QStringLiteral("SERIAL"), Serial(r)).SetString(QStringLiteral("DNAME"), QStringLiteral("Receiver %1").arg(r));
            ins.SetInt(QStringLiteral("DY"), d.year()).SetInt(QStringLiteral("DM"), d.month()).SetInt(QStringLiteral("DD"), d.day());
            ins.SetString(QStringLiteral("FNAME"), QStringLiteral("%1.log").arg(d.day(), 2, 10, QLatin1Char('0')));
            ins.SetBlob(QStringLiteral("LFILE"), packed).SetInt(QStringLiteral("LSIZE"), file.size());
            ins.SetInt(QStringLiteral("MDTCR"), MdtcrFromLocal(QDateTime(d.addDays(1), QTime(1, 0))));
            ins.Execute();
        }
    }
    return month;
}

double Ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

void Pick(QListWidget* list, const QString& text)
{
    const auto items = list->findItems(text, Qt::MatchExactly);
    if (items.size() != 1) {
        std::fprintf(stderr, "no item %s\n", qPrintable(text));
        std::exit(1);
    }
    list->setCurrentItem(items.first());
}

struct Times {
    double open = 1e9, device = 1e9, year = 1e9, month = 1e9, chart = 1e9;
    double bareOpen = 1e9, bareDevice = 1e9, bareMonth = 1e9, parse = 1e9;
    int records = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QElapsedTimer fill;
    fill.start();
    const std::vector<QByteArray> month = MakeStore(dir.path());
    qint64 monthBytes = 0;
    for (const QByteArray& f : month)
        monthBytes += f.size();
    std::printf("bench_log_viewer: %d rows (%d receivers x 365 days) stored in %.1f s; the charted month: %zu files, %.1f MB\n",
                kReceivers * 365, kReceivers, fill.nsecsElapsed() / 1e9, month.size(), monthBytes / 1e6);

    Times best;
    for (int run = 0; run < kRuns; ++run) {
        TDMLogMgr dm(TLogDbLocation::Embedded(dir.path()));
        TLogMgrSettings settings;
        dm.ReadSettings(settings);
        {
            // Baseline: the same filter and query without widgets.
            TDataSetFilter f(dm.Logs());
            for (const char* field : {"SERIAL", "DY", "DM", "DD"})
                f.AddPart(QString::fromLatin1(field), std::make_unique<TListAdapter>(), QStringLiteral("Any"));
            f.ResetLists();
            QElapsedTimer t;
            t.start();
            f.SetActive(true);
            best.bareOpen = std::min(best.bareOpen, Ms(t));
            t.restart();
            static_cast<TListAdapter*>(f.Part(0).Adapter.get())->Click(kCharted);
            best.bareDevice = std::min(best.bareDevice, Ms(t));
            static_cast<TListAdapter*>(f.Part(1).Adapter.get())->Click(QStringLiteral("2013"));
            t.restart();
            static_cast<TListAdapter*>(f.Part(2).Adapter.get())->Click(QString::number(kChartedMonth));
            best.bareMonth = std::min(best.bareMonth, Ms(t));
            f.SetActive(false);
        }
        {
            // Baseline: parsing the month's bytes from memory.
            QElapsedTimer t;
            t.start();
            std::vector<TLogRecord> records;
            TLogTexts texts;
            for (const QByteArray& file : month)
                LogLineParser::ParseBuffer(file, records, texts);
            best.parse = std::min(best.parse, Ms(t));
        }

        QElapsedTimer t;
        t.start();
        TLogViewerPage page(&dm, settings);
        page.resize(800, 500);
        page.show();
        QCoreApplication::processEvents();
        best.open = std::min(best.open, Ms(t));

        t.restart();
        Pick(page.lbFilterDevice, QStringLiteral("[%1] Receiver 42").arg(kCharted));
        QCoreApplication::processEvents();
        best.device = std::min(best.device, Ms(t));
        t.restart();
        Pick(page.lbFilterYear, QStringLiteral("2013"));
        QCoreApplication::processEvents();
        best.year = std::min(best.year, Ms(t));
        t.restart();
        Pick(page.lbFilterMonth, QStringLiteral("Mar"));
        QCoreApplication::processEvents();
        best.month = std::min(best.month, Ms(t));
        if (page.CurrentRow() < 0) {
            std::fprintf(stderr, "the filter did not select the month\n");
            return 1;
        }

        t.restart();
        page.AddAllToPreview();
        while (page.Collecting())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        page.LogView()->chSpectrum->replot();
        QCoreApplication::processEvents();
        best.chart = std::min(best.chart, Ms(t));
        best.records = page.LogView()->Series(1)->dataCount();
    }

    std::printf("  open the page (all rows, lists, grid, first text): %8.1f ms   bare filter %8.1f ms   ratio %.2fx\n", best.open,
                best.bareOpen, best.open / best.bareOpen);
    std::printf("  filter change, one device:                        %8.1f ms   bare filter %8.1f ms   ratio %.2fx  (goal: < 100 ms)\n",
                best.device, best.bareDevice, best.device / best.bareDevice);
    std::printf("  filter change, its year:                          %8.1f ms\n", best.year);
    std::printf("  filter change, one month:                         %8.1f ms   bare filter %8.1f ms   ratio %.2fx  (goal: < 100 ms)\n",
                best.month, best.bareMonth, best.month / best.bareMonth);
    std::printf("  chart one month of one receiver (%d points/series): %8.1f ms   parse only %8.1f ms   ratio %.2fx  (goal: < 2000 ms)\n",
                best.records, best.chart, best.parse, best.chart / best.parse);
    return 0;
}
