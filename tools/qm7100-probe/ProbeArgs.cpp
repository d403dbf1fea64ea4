/*
 * Turns qm7100-probe's arguments into a ProbeArgs: options, and HOST[:STATUS_PORT] targets in the
 * order given. Parsing stops at the first problem; error then says what it was, and the targets
 * read so far are not meant to be used. --help is honoured even with no hosts.
 */
#include "ProbeArgs.h"

const char* const kProbeUsage =
    "Usage: qm7100-probe [--json] [--limit MS] HOST[:STATUS_PORT] ...\n"
    "Asks each receiver's status port (1100 unless given) what it is doing and prints one\n"
    "line per node: host, port, result, and for an answered node its mode, data port,\n"
    "FTP port and serial number.\n"
    "  --json       one JSON object per node instead (keys host, port, result, mode,\n"
    "               mode_text, data_port, ftp_port, serial, reply_bytes)\n"
    "  --limit MS   time allowed for connecting and for the reply (default 5000)\n"
    "  --help       this text\n"
    "Exit status: 0 every node answered, 1 otherwise, 2 bad arguments.\n";

ProbeArgs ProbeArgs::Parse(const QStringList& args)
{
    ProbeArgs a;
    for (int i = 0; i < args.size(); ++i) {
        const QString& s = args[i];
        if (s == "--help" || s == "-h") {
            a.help = true;
        } else if (s == "--json") {
            a.json = true;
        } else if (s == "--limit") {
            bool ok = false;
            // A --limit with no value after it leaves ok false, so it is reported like a bad
            // number. Zero and negative numbers are also rejected.
            const int ms = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || ms <= 0) {
                a.error = QStringLiteral("--limit needs a positive number of milliseconds");
                return a;
            }
            a.limitMs = ms;
        } else if (s.startsWith('-')) {
            a.error = QStringLiteral("unknown option %1").arg(s);
            return a;
        } else {
            ProbeTarget t;
            // The last colon splits host from port. For example, "rx1:1200" gives host rx1 and
            // port 1200, and "rx1:" fails because toInt on an empty string is not ok. Without a
            // colon the port stays at 1100.
            const int colon = s.lastIndexOf(':');
            t.host = colon < 0 ? s : s.left(colon);
            if (colon >= 0) {
                bool ok = false;
                t.port = s.mid(colon + 1).toInt(&ok);
                if (!ok || t.port < 1 || t.port > 65535) {
                    a.error = QStringLiteral("bad status port in %1").arg(s);
                    return a;
                }
            }
            if (t.host.isEmpty()) {
                a.error = QStringLiteral("missing host in %1").arg(s);
                return a;
            }
            a.targets.push_back(t);
        }
    }
    // An empty target list is an error only when help was not asked for.
    if (!a.help && a.targets.empty())
        a.error = QStringLiteral("no host given");
    return a;
}
