/*
 * Turns the command-line words into a MonitorArgs. It walks the words left to right, and each
 * option takes the word after it as its value. The combination is checked afterwards. The first
 * failure returns at once with error set and the fields parsed so far, so callers must check error
 * first. With help set, the later checks are skipped. kMonitorUsage is the text shown for --help
 * and for unusable arguments.
 */
#include "MonitorArgs.h"
#include "monitor/RdsCharTable.h"

const char* const kMonitorUsage =
    "Usage: qm7100-monitor --host H --data-port N --status-port N --serial S [options] < password\n"
    "       qm7100-monitor --fleet FILE [options]\n"
    "Holds a logged-in session with one receiver, the way the device window does, and prints one\n"
    "JSON object per line: type \"status\" (link status and status-bar text), \"message\",\n"
    "\"session\" (login and versions), \"measurement\" and \"rds\" (the RDS fields that changed).\n"
    "The password is read from the first line of standard input, or of --password-file.\n"
    "  --password-file F  read the password from F instead of standard input\n"
    "  --seconds S        stop after S seconds\n"
    "  --count N          stop after N measurements (all sessions together with --fleet)\n"
    "  --tune MHZ         send Tune with this frequency after the login (50 kHz raster, 87-108)\n"
    "  --table G0|G1|G2   RDS character table for PS and radiotext (default G0)\n"
    "  --fleet FILE       one session per line of FILE: host data-port status-port serial\n"
    "                     password-file (relative to FILE's folder; '#' starts a comment);\n"
    "                     prints a \"summary\" line per second (sessions logged in, packets per\n"
    "                     second, handling delay percentiles, CPU) and a \"total\" line at the end\n"
    "  --help             this text\n"
    "Exit status: 0 stopped normally, 1 bad arguments or password file, 2 device unreachable,\n"
    "3 device busy, 4 serial mismatch, 5 login refused, 6 incompatible firmware, 7 link lost.\n"
    "With --fleet: 0 when every session was logged in at the stop, else the status of the\n"
    "first session (in file order) that was not.\n";

namespace {

// i moves past the value only when one exists; a missing or non-numeric value yields false. The
// range is inclusive: 1-65535 accepts both 1 and 65535.
bool TakeInt(const QStringList& args, int& i, qint64 low, qint64 high, qint64& out)
{
    bool ok = false;
    out = i + 1 < args.size() ? args[++i].toLongLong(&ok) : 0;
    return ok && out >= low && out <= high;
}

} // namespace

MonitorArgs MonitorArgs::Parse(const QStringList& args)
{
    MonitorArgs a;
    const auto fail = [&](const QString& why) {
        a.error = why;
        return a;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& s = args[i];
        qint64 n = 0;
        // A missing value gives an empty string and leaves i unchanged. A missing --host or
        // --serial value is then caught by the required-options check, and a missing --table value
        // fails as an unknown table.
        const auto text = [&]() { return i + 1 < args.size() ? args[++i] : QString(); };
        if (s == "--help" || s == "-h") {
            a.help = true;
        } else if (s == "--host") {
            a.host = text();
        } else if (s == "--data-port") {
            if (!TakeInt(args, i, 1, 65535, n))
                return fail(QStringLiteral("--data-port wants 1-65535"));
            a.dataPort = int(n);
        } else if (s == "--status-port") {
            if (!TakeInt(args, i, 1, 65535, n))
                return fail(QStringLiteral("--status-port wants 1-65535"));
            a.statusPort = int(n);
        } else if (s == "--serial") {
            a.serial = text();
        } else if (s == "--password-file") {
            a.passwordFile = text();
        } else if (s == "--password") {
            // --password is refused outright so the secret never sits in the process's argument
            // list.
            return fail(QStringLiteral("the password is read from standard input or --password-file, never from the arguments"));
        } else if (s == "--fleet") {
            a.fleetFile = text();
        } else if (s == "--seconds") {
            // The upper bound is ten years of seconds, 315,360,000, which still fits in int.
            if (!TakeInt(args, i, 1, 10 * 365 * 86400, n))
                return fail(QStringLiteral("--seconds wants a positive number"));
            a.seconds = int(n);
        } else if (s == "--count") {
            if (!TakeInt(args, i, 1, qint64(1) << 50, n))
                return fail(QStringLiteral("--count wants a positive number"));
            a.count = n;
        } else if (s == "--tune") {
            bool ok = false;
            // The range 87-108 is inclusive. The 50 kHz raster named in the usage text is not
            // checked here.
            a.tuneMHz = i + 1 < args.size() ? args[++i].toDouble(&ok) : 0;
            if (!ok || a.tuneMHz < 87.0 || a.tuneMHz > 108.0)
                return fail(QStringLiteral("--tune wants a frequency in MHz, 87-108"));
        } else if (s == "--table") {
            // Upper-casing first makes "g1" and "G1" both acceptable.
            const QString t = text().toUpper();
            if (t == "G0")
                a.table = rtG0;
            else if (t == "G1")
                a.table = rtG1;
            else if (t == "G2")
                a.table = rtG2;
            else
                return fail(QStringLiteral("--table wants G0, G1 or G2"));
        } else {
            // Any word that is not a known option, including a bare positional word, ends parsing.
            return fail(QStringLiteral("unknown argument %1").arg(s));
        }
    }
    if (a.help)
        return a;
    // Without --fleet, all four receiver options are required. A port of 0 means "not given",
    // since TakeInt never accepts 0.
    if (a.fleetFile.isEmpty()) {
        if (a.host.isEmpty() || a.dataPort == 0 || a.statusPort == 0 || a.serial.isEmpty())
            return fail(QStringLiteral("--host, --data-port, --status-port and --serial are all needed"));
        if (a.serial.size() > 8)
            return fail(QStringLiteral("--serial has 8 characters at most"));
    } else if (!a.host.isEmpty() || a.dataPort || a.statusPort || !a.serial.isEmpty() || !a.passwordFile.isEmpty()) {
        // With --fleet, the per-receiver options (including --password-file) are refused.
        // --seconds, --count, --tune and --table are still accepted.
        return fail(QStringLiteral("--fleet takes every receiver from its file"));
    }
    return a;
}
