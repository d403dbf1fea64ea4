/*
 * Parses qm7100-health's arguments into a HealthArgs in a single pass from left to right. Each
 * option takes its value from the next argument, numeric values are range-checked, and the first
 * problem is stored in error and stops parsing. After the pass, unless help was asked for, the
 * code requires either --group, or --host, both ports and --serial. The six limit options share
 * one table that maps each name to its THealthLimits field and its allowed range.
 */
#include "HealthArgs.h"

const char* const kHealthUsage =
    "Usage: qm7100-health --host H --data-port N --status-port N --serial S [limits] < password\n"
    "       qm7100-health --group NAME [--dir DIR] [limits]\n"
    "Logs in to a receiver (or to every receiver of a registry group, one after another), reads\n"
    "its status, version and network blocks as the Maintenance page does, prints them as one\n"
    "JSON object and leaves. The password is read from the first line of standard input or of\n"
    "--password-file; with --group each device's stored password is used.\n"
    "  --password-file F   read the password from F\n"
    "  --dir DIR           program folder with conf/qm7100.FDB (default: this tool's folder)\n"
    "  --timeout S         seconds allowed per receiver (default 30)\n"
    "  --free-warn MB      WARNING when free storage is below MB; --free-crit MB: CRITICAL\n"
    "  --temp-warn C       WARNING at or above C degrees; --temp-crit C: CRITICAL\n"
    "  --drift-warn S      WARNING when the receiver's clock is more than S seconds from this\n"
    "                      station's clock (both in UTC: the receiver's time zone and daylight\n"
    "                      saving come from its settings); --drift-crit S: CRITICAL\n"
    "  --help              this text\n"
    "An unmounted or full storage card and a failed fan are CRITICAL, a fan warning a WARNING.\n"
    "Exit status (monitoring plug-in style): 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN (receiver\n"
    "unreachable, session refused, readings incomplete, or bad arguments). For a group the worst\n"
    "receiver decides: CRITICAL, then UNKNOWN, then WARNING.\n";

namespace {

// If a value follows, i is moved onto it. A missing or non-numeric value, or one outside
// low..high, returns false: "--timeout 0" reads 0 and fails the 1 to 3600 range.
bool TakeNumber(const QStringList& args, int& i, double low, double high, double& out)
{
    bool ok = false;
    out = i + 1 < args.size() ? args[++i].toDouble(&ok) : 0;
    return ok && out >= low && out <= high;
}

} // namespace

HealthArgs HealthArgs::Parse(const QStringList& args)
{
    HealthArgs a;
    const auto fail = [&](const QString& why) {
        a.error = why;
        return a;
    };
    struct LimitOption {
        const char* Name;
        // This is a pointer to a member of THealthLimits, so a single assignment at the end of the
        // loop serves all six options.
        std::optional<double> THealthLimits::*Field;
        double Low, High;
    };
    const LimitOption limits[] = {
        {"--free-warn", &THealthLimits::FreeWarnMB, 0, 4096},   {"--free-crit", &THealthLimits::FreeCritMB, 0, 4096},
        {"--temp-warn", &THealthLimits::TempWarnC, -60, 200},   {"--temp-crit", &THealthLimits::TempCritC, -60, 200},
        {"--drift-warn", &THealthLimits::DriftWarnS, 0, 1e9},   {"--drift-crit", &THealthLimits::DriftCritS, 0, 1e9},
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& s = args[i];
        double n = 0;
        // A missing value gives an empty string. For --host and --serial that is then caught by
        // the required-arguments check.
        const auto text = [&]() { return i + 1 < args.size() ? args[++i] : QString(); };
        const auto number = [&](const char* name, double low, double high) -> bool {
            if (TakeNumber(args, i, low, high, n))
                return true;
            // For example: "--timeout wants a number from 1 to 3600".
            a.error = QStringLiteral("%1 wants a number from %2 to %3").arg(QLatin1String(name)).arg(low).arg(high);
            return false;
        };
        const LimitOption* limit = nullptr;
        for (const LimitOption& o : limits)
            if (s == QLatin1String(o.Name))
                limit = &o;
        if (limit) {
            if (!number(limit->Name, limit->Low, limit->High))
                return a;
            // "--temp-warn 70" sets limits.TempWarnC to 70. A repeated option keeps its last
            // value.
            a.limits.*(limit->Field) = n;
        } else if (s == "--help" || s == "-h") {
            a.help = true;
        } else if (s == "--host") {
            a.host = text();
        } else if (s == "--data-port" || s == "--status-port") {
            if (!number(s == "--data-port" ? "--data-port" : "--status-port", 1, 65535))
                return a;
            (s == "--data-port" ? a.dataPort : a.statusPort) = int(n);
        } else if (s == "--serial") {
            a.serial = text();
        } else if (s == "--password-file") {
            a.passwordFile = text();
        } else if (s == "--group") {
            a.group = text();
        } else if (s == "--dir") {
            a.dir = text();
        } else if (s == "--timeout") {
            if (!number("--timeout", 1, 3600))
                return a;
            a.timeout = int(n);
        } else {
            return fail(QStringLiteral("unknown argument %1").arg(s));
        }
    }
    // --help skips the required-argument checks. Any earlier error has already returned.
    if (a.help)
        return a;
    if (!a.group.isEmpty()) {
        if (!a.host.isEmpty() || !a.serial.isEmpty())
            return fail(QStringLiteral("--group and --host/--serial exclude each other"));
    } else if (a.host.isEmpty() || !a.dataPort || !a.statusPort || a.serial.isEmpty()) {
        return fail(QStringLiteral("--host, --data-port, --status-port and --serial are needed (or --group)"));
    }
    return a;
}
