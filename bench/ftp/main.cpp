// FTP client throughput and log tree walking.
// 1. A 100 MB log-like text file fetched over loopback from a real FTP server (pyftpdlib), by
//    TCustomFTP and by curl from the same server in the same run, in ASCII mode (as the
//    receivers are asked) and in binary mode; best of five each. In ASCII mode curl turns
//    every CR LF into LF as it receives, which TCustomFTP does not, so the binary pair is the
//    like-for-like comparison; curl runs once into /dev/null and once into a file in memory,
//    as the client holds the whole file.
// 2. One simulated receiver holding 365 daily files: the whole tree listed and every file
//    fetched, reported as files per second.
// Usage: bench_ftp [megabytes, default 100] [days, default 365]
#include "../../tests/support/PyFtpd.h"
#include "logs/TCustomFTP.h"
#include "sim/TSimFleet.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Runs the event loop until pred holds. The loop sleeps between events (unlike a processEvents
// spin, which would take a core from the client and the server being measured), looking at
// pred after every hand-over from the FTP thread and every few milliseconds.
bool WaitUntil(const std::function<bool()>& pred, int ms)
{
    QDeadlineTimer deadline(ms);
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (pred() || deadline.hasExpired())
            loop.quit();
    });
    tick.start(2);
    if (!pred())
        loop.exec();
    return pred();
}

struct Client {
    std::unique_ptr<TCustomFTP> ftp = std::make_unique<TCustomFTP>();
    int transfers = 0;
    int64_t bytes = 0;
    bool incomplete = false;
    QByteArray lastData;
    QString lastPath;

    Client(int port, const QString& user, const QString& password)
    {
        ftp->SetHost(QStringLiteral("127.0.0.1"));
        ftp->SetPort(port);
        ftp->SetUserName(user);
        ftp->SetPassword(password);
        ftp->OnData = [this](TCustomFTP*, const QByteArray& d, int64_t, int, const QString& path, bool complete) {
            ++transfers;
            bytes += d.size();
            incomplete = incomplete || !complete;
            lastData = d;
            lastPath = path;
        };
    }
    bool LogIn()
    {
        ftp->Connect();
        return WaitUntil([&] { return (ftp->Connected() && ftp->PassiveReady() && !ftp->Busy()) || ftp->State() == fsDisconnected; }, 60000)
            && ftp->Connected();
    }
    bool WaitTransfers(int n, int ms = 600000)
    {
        return WaitUntil([&] { return transfers >= n || ftp->State() == fsDisconnected; }, ms) && transfers >= n;
    }
};

QByteArray LogLines(int64_t size)
{
    const QByteArray line =
        "12:00:00    1  98.50 Idle    60.3 kHz   42.1  75.3  18.7   6.8   3.5 Stereo -10.2 -10.6   -5.1   -5.3  -25.1  -24.9    2.0 Yes    RDS   97.2 0.0012 D3C2 SIMRADIO Pop M    M   Off On   1  A    Simulated receiver\r\n";
    QByteArray out;
    out.reserve(size);
    while (out.size() + line.size() <= size)
        out += line;
    out += QByteArray(size - out.size() - 2, 'x') + "\r\n";
    return out;
}

double CurlSeconds(const QString& url, const QString& out = QStringLiteral("/dev/null"))
{
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("-o"), out, QStringLiteral("-w"),
                                        QStringLiteral("%{time_total}"), url});
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0)
        return -1;
    return curl.readAllStandardOutput().toDouble();
}

void BigFile(int megabytes)
{
    QTemporaryDir dir;
    const int64_t size = int64_t(megabytes) * 1000 * 1000;
    {
        QFile f(dir.path() + QStringLiteral("/big.log"));
        if (!f.open(QIODevice::WriteOnly) || f.write(LogLines(size)) != size) {
            std::printf("cannot write the test file\n");
            return;
        }
    }
    qmtest::PyFtpd server(dir.path());
    QString error;
    if (!server.Start(&error)) {
        std::printf("%s\n", qPrintable(error));
        return;
    }
    const double mb = double(size) / 1e6;
    // Log-in and fetch by our client, in seconds; < 0 on failure. binary: TYPE I queued after
    // the log-in, so the server sends the file as it sends it to curl in binary mode.
    const auto ours = [&](bool binary) {
        Client c(server.Port(), server.User(), server.Password());
        QElapsedTimer t;
        t.start();
        if (!c.LogIn()) {
            std::printf("log-in failed: %s\n", qPrintable(c.ftp->ErrorText()));
            return -1.0;
        }
        if (binary)
            c.ftp->QueueCommand("TYPE I");
        c.ftp->Retrieve(QStringLiteral("/big.log"), size);
        if (!c.WaitTransfers(1) || c.incomplete || c.lastData.size() != size) {
            std::printf("fetch failed: %s\n", qPrintable(c.ftp->ErrorText()));
            return -1.0;
        }
        return t.nsecsElapsed() / 1e9;
    };
    double oursAscii = 1e9, oursBinary = 1e9, curlAscii = 1e9, curlBinary = 1e9, curlMemory = 1e9;
    // The client holds the whole file in memory for its one data event; curl into a file in
    // memory pays for that much fresh memory too, curl into /dev/null does not.
    const QString shm = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString memoryFile = shm + QStringLiteral("/qm-bench-ftp-%1.log").arg(QCoreApplication::applicationPid());
    const QString url = QStringLiteral("ftp://%1:%2@127.0.0.1:%3/big.log").arg(server.User(), server.Password()).arg(server.Port());
    for (int run = 0; run < 5; ++run) {
        const double a = ours(false), b = ours(true);
        if (a < 0 || b < 0)
            return;
        oursAscii = std::min(oursAscii, a);
        oursBinary = std::min(oursBinary, b);
        const double ca = CurlSeconds(url + QStringLiteral(";type=a"));
        const double cb = CurlSeconds(url);
        if (ca > 0)
            curlAscii = std::min(curlAscii, ca);
        if (cb > 0)
            curlBinary = std::min(curlBinary, cb);
        const double cm = CurlSeconds(url, memoryFile);
        QFile::remove(memoryFile);
        if (cm > 0)
            curlMemory = std::min(curlMemory, cm);
    }
    std::printf("%.0f MB file from pyftpdlib over loopback (log-in included, best of 5):\n", mb);
    std::printf("  TCustomFTP, TYPE A   %7.3f s  %8.1f MB/s   (as the receivers are asked)\n", oursAscii, mb / oursAscii);
    std::printf("  curl, TYPE A         %7.3f s  %8.1f MB/s   -> client/curl %.2fx (curl also turns CR LF into LF)\n", curlAscii,
                mb / curlAscii, curlAscii / oursAscii);
    std::printf("  TCustomFTP, TYPE I   %7.3f s  %8.1f MB/s\n", oursBinary, mb / oursBinary);
    std::printf("  curl, TYPE I         %7.3f s  %8.1f MB/s   -> client/curl %.2fx (same bytes and server path, into /dev/null)\n",
                curlBinary, mb / curlBinary, curlBinary / oursBinary);
    std::printf("  curl, TYPE I         %7.3f s  %8.1f MB/s   -> client/curl %.2fx (into a file in %s, held like the client's)\n",
                curlMemory, mb / curlMemory, curlMemory / oursBinary, qPrintable(shm));
}

// Entries of an MS-DOS style listing: name and, for files, the size.
struct Entry {
    QString name;
    bool dir;
    int64_t size;
};

QList<Entry> Parse(const QByteArray& listing)
{
    QList<Entry> out;
    for (const QByteArray& raw : listing.split('\n')) {
        const QByteArray l = raw.trimmed();
        if (l.size() < 40)
            continue;
        out.append({QString::fromLatin1(l.mid(39)), l[24] == '<', l.mid(29, 9).trimmed().toLongLong()});
    }
    return out;
}

void Tree(int days)
{
    TSimConfig c;
    c.Serial = "BENCH365";
    c.Mode = 1;
    c.LogDays = days;
    c.LogClock = QDateTime(QDate(2013, 12, 31), QTime(23, 0));
    TSimFleet fleet({c}, {});
    QString error;
    if (!fleet.Start(&error)) {
        std::printf("%s\n", qPrintable(error));
        return;
    }
    Client client(fleet.FtpPort(0), QString::fromLatin1(c.FtpUser), QString::fromLatin1(c.FtpPassword));
    if (!client.LogIn()) {
        std::printf("log-in to the simulator failed: %s\n", qPrintable(client.ftp->ErrorText()));
        return;
    }
    QElapsedTimer t;
    t.start();
    // Walk as the download does: list a folder, then what it holds, one command at a time.
    QList<QString> folders{QStringLiteral("\\")};
    int lists = 0, files = 0, done = 0;
    while (!folders.isEmpty()) {
        const QString dir = folders.takeFirst();
        client.ftp->List(dir);
        ++lists;
        if (!client.WaitTransfers(++done))
            return;
        const QByteArray listing = client.lastData;
        for (const Entry& e : Parse(listing)) {
            const QString path = (dir == QLatin1String("\\") ? dir : dir + QLatin1Char('\\')) + e.name;
            if (e.dir) {
                folders.append(path);
            } else {
                client.ftp->Retrieve(path, e.size);
                ++files;
                if (!client.WaitTransfers(++done))
                    return;
            }
        }
    }
    const double s = t.nsecsElapsed() / 1e9;
    std::printf("Simulated receiver, %d daily files: %d listings and %d files (%.1f MB) in %.2f s: %.1f files/s%s\n", days, lists, files,
                client.bytes / 1e6, s, files / s, client.incomplete ? " (some incomplete!)" : "");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const int days = argc > 2 ? std::max(1, atoi(argv[2])) : 365;
    if (!qmtest::PyFtpd::Installed())
        std::printf("python3-pyftpdlib is not installed: skipping the real-server part\n");
    else
        BigFile(megabytes);
    Tree(days);
    return 0;
}
