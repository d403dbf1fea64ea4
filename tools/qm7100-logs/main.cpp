// qm7100-logs: lists, exports, imports and checks the receiver logs stored in the log
// database (the embedded conf/LOGMGR.FDB, or the shared one conf/qm7100.ini names).
#include "DownloadCommand.h"
#include "LogsCommands.h"
#include "registry/DatabaseSetup.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

// Appended to the parser's description, so --help shows it; the exit statuses listed for download
// have to stay in step with the DownloadExit values.
const char* kUsage =
    "Commands:\n"
    "  list              print the stored logs: ID, serial, name, date, file, size, downloaded-on\n"
    "  export            write the records of the selected logs as CSV (--format csv, one header\n"
    "                    line) or JSON lines (--format json), to --out FILE or standard output\n"
    "  import FILE...    store log files copied off a receiver: --serial, --name, and --date\n"
    "                    unless each path ends in YYYY/MON/DD.log as on the receiver\n"
    "  check             inflate every selected log and compare it with its stored size\n"
    "  delete            back the selected logs up into backup/backup_yy_mm_dd_hh_nn_ss.zip,\n"
    "                    read the archive back, then delete them (every log only with --all)\n"
    "  cleanup           rebuild the database file through the engine's backup and restore;\n"
    "                    the program must not have it open\n"
    "  download          fetch the logs of the registry's Logger receivers, as the program's\n"
    "                    download jobs do: --device ALIAS|SERIAL (repeatable), --group NAME or\n"
    "                    --all; --json prints a summary per device. Exit status: 0 all fetched,\n"
    "                    3 unreachable, 4 serial mismatch, 5 FTP log-in refused, 6 some files not\n"
    "                    stored, 7 a database held by the running program, 8 stopped by a signal\n"
    "                    (for several receivers: the first one, in registry order, that failed)\n"
    "Selections (list, export, check, delete): --serial, --name, --from and --to (YYYY-MM-DD).\n"
    "--dir is the program's folder; it defaults to the folder of this tool.\n";

bool ParseDate(const QCommandLineParser& p, const QCommandLineOption& opt, QDate& out)
{
    // An absent option is not an error and leaves out as it was, an invalid QDate by default.
    if (!p.isSet(opt))
        return true;
    out = QDate::fromString(p.value(opt), Qt::ISODate);
    if (!out.isValid()) {
        // names().first() is the option's long name, used in the message.
        QTextStream(stderr) << "qm7100-logs: --" << opt.names().first() << " must be a date YYYY-MM-DD" << Qt::endl;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qm7100-logs"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Stored receiver logs of the QM7100 Device Manager.\n\n") + QString::fromLatin1(kUsage));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("command"), QStringLiteral("list, export, import, check, delete, cleanup or download"));
    const QCommandLineOption dirOpt(QStringLiteral("dir"), QStringLiteral("The program's folder."), QStringLiteral("DIR"));
    const QCommandLineOption serialOpt(QStringLiteral("serial"), QStringLiteral("Device serial number."), QStringLiteral("SERIAL"));
    const QCommandLineOption nameOpt(QStringLiteral("name"), QStringLiteral("Device name."), QStringLiteral("NAME"));
    const QCommandLineOption fromOpt(QStringLiteral("from"), QStringLiteral("First log date."), QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption toOpt(QStringLiteral("to"), QStringLiteral("Last log date."), QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption dateOpt(QStringLiteral("date"), QStringLiteral("Date of imported logs."), QStringLiteral("YYYY-MM-DD"));
    // The default makes p.value return csv when --format is absent.
    const QCommandLineOption formatOpt(QStringLiteral("format"), QStringLiteral("csv or json."), QStringLiteral("FORMAT"), QStringLiteral("csv"));
    const QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("Output file."), QStringLiteral("FILE"));
    const QCommandLineOption allOpt(QStringLiteral("all"), QStringLiteral("delete: every stored log; download: every Logger receiver."));
    const QCommandLineOption deviceOpt(QStringLiteral("device"), QStringLiteral("download: a receiver's alias or serial number."), QStringLiteral("ALIAS|SERIAL"));
    const QCommandLineOption groupOpt(QStringLiteral("group"), QStringLiteral("download: the Logger receivers of a group."), QStringLiteral("NAME"));
    const QCommandLineOption jsonOpt(QStringLiteral("json"), QStringLiteral("download: a JSON summary on standard output."));
    p.addOptions({dirOpt, serialOpt, nameOpt, fromOpt, toOpt, dateOpt, formatOpt, outOpt, allOpt, deviceOpt, groupOpt, jsonOpt});
    // process handles --help and unknown options itself and ends the program for them.
    p.process(app);

    const QStringList pos = p.positionalArguments();
    // Without a command the help text goes to standard error with status 2, the usage status.
    if (pos.isEmpty()) {
        QTextStream(stderr) << p.helpText();
        return 2;
    }
    const QString command = pos.first();
    // Without --dir, the program folder comes from DatabaseSetup::ProgramDir.
    const QString dir = p.isSet(dirOpt) ? p.value(dirOpt) : DatabaseSetup::ProgramDir();
    LogSelection sel;
    // --serial and --name are read for every command; import reuses the same values for the key
    // and device name of what it stores.
    sel.Serial = p.value(serialOpt);
    sel.DeviceName = p.value(nameOpt);
    // Dates are checked before dispatch, so a malformed --from or --to fails every command with 2,
    // even commands that ignore the selection.
    if (!ParseDate(p, fromOpt, sel.From) || !ParseDate(p, toOpt, sel.To))
        return 2;

    if (command == QLatin1String("list"))
        return LogsCommands::List(dir, sel);
    if (command == QLatin1String("check"))
        return LogsCommands::Check(dir, sel);
    if (command == QLatin1String("delete"))
        return LogsCommands::Delete(dir, sel, p.isSet(allOpt));
    if (command == QLatin1String("cleanup"))
        return LogsCommands::Cleanup(dir);
    if (command == QLatin1String("download")) {
        DownloadArgs a;
        // values collects every --device given, so the option can be repeated.
        a.Devices = p.values(deviceOpt);
        a.Group = p.value(groupOpt);
        a.All = p.isSet(allOpt);
        a.Json = p.isSet(jsonOpt);
        return LogsCommands::Download(dir, a);
    }
    if (command == QLatin1String("export")) {
        ExportArgs a;
        // Lowercased, so JSON or Csv are accepted too; Export rejects anything other than csv and
        // json.
        a.Format = p.value(formatOpt).toLower();
        a.OutFile = p.value(outOpt);
        return LogsCommands::Export(dir, sel, a);
    }
    if (command == QLatin1String("import")) {
        ImportArgs a;
        // Every positional argument after the command word is a file to import.
        a.Files = pos.mid(1);
        a.Serial = p.value(serialOpt);
        a.DeviceName = p.value(nameOpt);
        // --date is parsed only for import; a malformed value stops the run with 2.
        if (!ParseDate(p, dateOpt, a.Date))
            return 2;
        return LogsCommands::Import(dir, a);
    }
    // An unknown command prints the help text and exits with the usage status 2.
    QTextStream(stderr) << "qm7100-logs: unknown command \"" << command << "\"\n\n" << p.helpText();
    return 2;
}
