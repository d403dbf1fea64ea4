// qm7100-sim: serves a fleet of simulated QM7100 receivers on loopback until stopped.
#include "sim/TSimFleet.h"
#include "sim/TSimFleetFile.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler writes to end [1] and the event loop reads end [0]. Both are -1 until
// socketpair succeeds.
int g_signalFds[2] = {-1, -1};

// Inside a signal handler only a one-byte write is done. The notifier on the other end then quits
// the event loop in normal context.
void OnSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalFds[1], &c, 1);
}

QString KeysHelp()
{
    // Names are padded to 20 columns, so the help texts line up under each other.
    QString out = QStringLiteral("\nReceiver keys (fleet file lines \"key = value\", or --set key=value for all receivers):\n");
    for (const auto& [key, help] : SimConfigKeys())
        out += QStringLiteral("  %1%2\n").arg(key.leftJustified(20), help);
    out += QStringLiteral(
        "\nFleet file: one [SERIAL] section per receiver; a [defaults] section applies to the\n"
        "receivers after it. Lines starting with # or ; are comments. Example:\n"
        "  [defaults]\n  password = demo1234\n  [DEMO0001]\n  data_port = 20011\n  status_port = 20012\n"
        "\nEach receiver logs connections, logins, uploads, tunes and scans on standard output,\n"
        "one line each with its serial. SIGINT or SIGTERM stops the simulator.\n");
    return out;
}

// Every start-up and usage error exits with code 2 and a message on standard error.
int Fail(const QString& text)
{
    std::fprintf(stderr, "qm7100-sim: %s\n", qPrintable(text));
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qm7100-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QM_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated QM7100 receivers: each one answers on its own status port and data port, the\n"
        "way a receiver does, so the program, its tools and its tests have something to talk to."));
    // A help option of its own, not addHelpOption, so the receiver keys can be printed after the
    // normal help.
    const QCommandLineOption helpOpt(QStringList{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help, with every receiver key."));
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("fleet-file"), QStringLiteral("Fleet file describing the receivers (optional with --count)."));
    const QCommandLineOption countOpt(QStringLiteral("count"), QStringLiteral("Also serve <n> generated receivers named <prefix>00001 ..."), QStringLiteral("n"));
    const QCommandLineOption prefixOpt(QStringLiteral("prefix"), QStringLiteral("Serial prefix of generated receivers (default SIM)."), QStringLiteral("prefix"), QStringLiteral("SIM"));
    const QCommandLineOption firstPortOpt(QStringLiteral("first-port"),
        QStringLiteral("Ports of generated receivers: data <port>+2i, status <port>+2i+1 (default 0: any free ports)."), QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption setOpt(QStringLiteral("set"), QStringLiteral("Receiver key for every receiver, after the fleet file (repeatable)."), QStringLiteral("key=value"));
    const QCommandLineOption portsOpt(QStringLiteral("ports-file"),
        QStringLiteral("Write one line per receiver once listening: serial host data-port status-port ftp-port."), QStringLiteral("file"));
    const QCommandLineOption tickOpt(QStringLiteral("tick-ms"), QStringLiteral("Period of the common send timer, 1-100 ms (default 10)."), QStringLiteral("ms"), QStringLiteral("10"));
    const QCommandLineOption quietOpt(QStringLiteral("quiet"), QStringLiteral("Do not log events on standard output."));
    parser.addOptions({helpOpt, countOpt, prefixOpt, firstPortOpt, setOpt, portsOpt, tickOpt, quietOpt});
    // parse, not process, so a bad option goes through Fail and exits with 2.
    if (!parser.parse(QCoreApplication::arguments()))
        return Fail(parser.errorText());
    if (parser.isSet(helpOpt)) {
        // The receiver keys follow the options, so every setting of the fleet file is documented too.
        std::fputs(qPrintable(parser.helpText() + KeysHelp()), stdout);
        return 0;
    }
    // With parse the version option is not handled on its own, so it is checked here by name.
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("qm7100-sim %s\n", QM_VERSION);
        return 0;
    }

    QList<TSimConfig> configs;
    QString error;
    // Fleet files load one after another into the same list, and the first file that fails stops
    // the program with its error.
    for (const QString& file : parser.positionalArguments())
        if (!TSimFleetFile::Load(file, &configs, &error))
            return Fail(error);
    if (parser.isSet(countOpt)) {
        bool ok1 = false, ok2 = false;
        const int count = parser.value(countOpt).toInt(&ok1);
        const int first = parser.value(firstPortOpt).toInt(&ok2);
        if (!ok1 || count < 1 || count > 5000)
            return Fail(QStringLiteral("--count wants 1-5000"));
        // With a first port set, the last receiver's status port is first + 2 * (count - 1) + 1 =
        // first + 2 * count - 1. For 3 receivers from 20000 that is 20005, and it must not pass
        // 65535. Port 0 skips the check and means any free ports.
        if (!ok2 || first < 0 || (first > 0 && first + 2 * count - 1 > 65535))
            return Fail(QStringLiteral("--first-port leaves no room for %1 receivers").arg(count));
        // Generated receivers go after the ones from the fleet files. The bound above keeps the
        // port within uint16_t.
        configs += TSimFleetFile::Generate(count, TSimConfig{}, parser.value(prefixOpt).toLatin1(), uint16_t(first));
    }
    if (configs.isEmpty())
        return Fail(QStringLiteral("no receivers: give a fleet file or --count (see --help)"));
    // The --set values are applied after every receiver exists, so they override fleet files and
    // generated defaults. They are applied in command-line order, so the last value for a key
    // wins.
    for (const QString& kv : parser.values(setOpt)) {
        const int eq = kv.indexOf('=');
        // eq is -1 when there is no '=' and 0 when the key is empty, and both are refused; an
        // empty value is accepted.
        if (eq <= 0)
            return Fail(QStringLiteral("--set wants key=value, got \"%1\"").arg(kv));
        for (TSimConfig& c : configs)
            if (!c.Apply(kv.left(eq), kv.mid(eq + 1), &error))
                return Fail(error);
    }

    // --quiet passes an empty sink, so no events are logged.
    TSimFleet fleet(configs, parser.isSet(quietOpt) ? TSimFleet::TLogSink{} : TSimFleet::StdoutSink());
    // A tick that is not a number reaches SetTickMs as 0.
    fleet.SetTickMs(parser.value(tickOpt).toInt());
    // The fleet starts before the ports file is written, so ports chosen freely (port 0) are
    // already known.
    if (!fleet.Start(&error))
        return Fail(error);

    if (parser.isSet(portsOpt)) {
        // Written whole under a temporary name, so a reader never sees half a list.
        const QString path = parser.value(portsOpt);
        QFile f(path + QStringLiteral(".tmp"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            return Fail(QStringLiteral("%1: %2").arg(f.fileName(), f.errorString()));
        QTextStream out(&f);
        for (int i = 0; i < fleet.Count(); ++i)
            out << fleet.Config(i).Serial << ' ' << fleet.Config(i).Host << ' ' << fleet.DataPort(i) << ' '
                << fleet.StatusPort(i) << ' ' << fleet.FtpPort(i) << '\n';
        out.flush();
        f.close();
        // The old file goes first, because QFile::rename does not replace an existing file.
        QFile::remove(path);
        if (!f.rename(path))
            return Fail(QStringLiteral("cannot write %1").arg(path));
    }

    // The pair and its notifier come before the handlers, so OnSignal never writes to -1.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) != 0)
        return Fail(QStringLiteral("socketpair failed"));
    QSocketNotifier notifier(g_signalFds[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(g_signalFds[0], &c, 1);
        QCoreApplication::quit();
    });
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // With SIGPIPE ignored, a write to a client that has gone returns an error and does not end
    // the process.
    std::signal(SIGPIPE, SIG_IGN);

    const int rc = app.exec();
    // The fleet is stopped only after the event loop returns, whether the quit came from SIGINT or
    // from SIGTERM.
    fleet.Stop();
    ::close(g_signalFds[0]);
    ::close(g_signalFds[1]);
    return rc;
}
