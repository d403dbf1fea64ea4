/*
 * Turns the qm7100-config arguments into a ConfigArgs and checks that they name one job: a get or
 * a set, on receivers named in exactly one way. Parsing and checking happen in a single pass, and
 * the first problem ends it with error set. main prints that error together with the usage text.
 * --help skips every check that follows the option loop.
 */
#include "ConfigArgs.h"

// Printed to standard output for --help, and to standard error after every usage error.
const char* const kConfigUsage =
    "usage: qm7100-config get|set RECEIVERS [options]\n"
    "RECEIVERS, one of:\n"
    "  --host H --data-port N --status-port N --serial S [--password-file F]\n"
    "                         one receiver; its password from F or standard input\n"
    "  --list FILE            lines of: host data-port status-port serial password-file\n"
    "  --registry DIR --group NAME\n"
    "                         every receiver of a group of the registry in DIR (conf folder)\n"
    "get options:\n"
    "  --raw                  section bytes as hex instead of fields\n"
    "  --show-secrets         passwords in clear instead of \"***\" (in --raw too)\n"
    "set options (one of):\n"
    "  --doc FILE             JSON field changes (the layout get prints, or {\"sections\": {...}})\n"
    "  --scheduler FILE       the same, limited to the channels and the scheduler fields\n"
    "common options:\n"
    "  --pretty               indented JSON\n"
    "  --timeout S            give up on a receiver after S seconds (default 120)\n"
    "Prints one JSON object per receiver. set uploads only what changed and reads it back.\n"
    "Exit status: 0 all done, 1 usage, 2 unreachable, 3 busy, 4 serial mismatch, 5 login refused,\n"
    "6 incompatible, 7 link lost, 8 retrieval failed, 9 document refused (before anything was sent,\n"
    "or by that receiver), 10 not confirmed, 11 timed out; with several receivers, the status of\n"
    "the first one that failed, in list order.\n";

ConfigArgs ConfigArgs::Parse(const QStringList& args)
{
    ConfigArgs a;
    // Every failure returns the partly filled struct with error set; callers test error, not the
    // other fields.
    const auto fail = [&](const QString& why) {
        a.error = why;
        return a;
    };
    int i = 0;
    // Only a leading word that is not an option becomes the command; a command placed after an
    // option reaches the loop and fails as an unknown option.
    if (!args.isEmpty() && !args[0].startsWith(QLatin1String("--")))
        a.command = args[i++];
    for (; i < args.size(); ++i) {
        const QString& o = args[i];
        // Consumes the next argument as the option's value by advancing the loop index; returns
        // false when the option is the last argument.
        const auto value = [&](QString* out) {
            if (i + 1 >= args.size())
                return false;
            *out = args[++i];
            return true;
        };
        // Accepts only a whole number within lo..hi. For example, --timeout 0, --data-port 70000
        // and a non-numeric value all fail.
        const auto number = [&](int* out, int lo, int hi) {
            QString v;
            bool ok = false;
            if (!value(&v))
                return false;
            *out = v.toInt(&ok);
            return ok && *out >= lo && *out <= hi;
        };
        bool ok = true;
        if (o == "--help" || o == "-h")
            a.help = true;
        else if (o == "--host")
            ok = value(&a.host);
        else if (o == "--data-port")
            ok = number(&a.dataPort, 1, 65535);
        else if (o == "--status-port")
            ok = number(&a.statusPort, 1, 65535);
        else if (o == "--serial")
            ok = value(&a.serial);
        else if (o == "--password-file")
            ok = value(&a.passwordFile);
        else if (o == "--list")
            ok = value(&a.listFile);
        else if (o == "--registry")
            ok = value(&a.registryDir);
        else if (o == "--group")
            ok = value(&a.group);
        else if (o == "--doc")
            ok = value(&a.docFile);
        else if (o == "--scheduler")
            ok = value(&a.schedulerFile);
        else if (o == "--raw")
            a.raw = true;
        else if (o == "--show-secrets")
            a.showSecrets = true;
        else if (o == "--pretty")
            a.pretty = true;
        else if (o == "--timeout")
            ok = number(&a.timeoutSeconds, 1, 86400);
        else if (o == "--password")
            return fail(QStringLiteral("passwords are not taken from the command line; use --password-file or standard input"));
        else
            return fail(QStringLiteral("unknown option %1").arg(o));
        // The message names the option itself, such as "--data-port needs a valid value".
        if (!ok)
            return fail(QStringLiteral("%1 needs a valid value").arg(o));
    }
    // Help wins over every later check, even a missing command.
    if (a.help)
        return a;
    if (a.command != "get" && a.command != "set")
        return fail(QStringLiteral("want get or set"));
    // Exactly one source is allowed: host and list together are refused, and so is naming no
    // source at all.
    const int sources = int(!a.host.isEmpty()) + int(!a.listFile.isEmpty()) + int(!a.registryDir.isEmpty());
    if (sources != 1)
        return fail(QStringLiteral("name the receivers once: --host, --list or --registry with --group"));
    // Ports default to 0, which number never accepts, so 0 here means the option was not given.
    if (!a.host.isEmpty() && (a.dataPort == 0 || a.statusPort == 0 || a.serial.isEmpty()))
        return fail(QStringLiteral("--host needs --data-port, --status-port and --serial"));
    if (!a.registryDir.isEmpty() && a.group.isEmpty())
        return fail(QStringLiteral("--registry needs --group"));
    // Comparing the two emptiness tests refuses both giving no file and giving both.
    if (a.command == "set" && (a.docFile.isEmpty() == a.schedulerFile.isEmpty()))
        return fail(QStringLiteral("set needs one of --doc or --scheduler"));
    if (a.command == "get" && (!a.docFile.isEmpty() || !a.schedulerFile.isEmpty()))
        return fail(QStringLiteral("get takes no document"));
    return a;
}
