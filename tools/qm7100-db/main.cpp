// qm7100-db: creates, checks and lists the program's two databases and adds groups and
// devices the way the program's New Group and New Device commands store them.
#include "DbCommands.h"
#include "registry/DatabaseSetup.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

// The same text appears in --help and after an unknown command.
const char* kUsage =
    "Commands:\n"
    "  init [DIR]        create DIR/conf/qm7100.FDB, DIR/conf/LOGMGR.FDB and the folder DIR/backup\n"
    "                    (existing ones are kept)\n"
    "  check [DIR]       print both database versions; fails unless they are 5 and 1\n"
    "  list [DIR]        print the groups and devices in SUBPOS order\n"
    "  add-group NAME    add a group\n"
    "  add-device        add a device: --group or --group-id, --alias, --serial, --ip,\n"
    "                    --data-port, --status-port, --mode monitor|logger, --ftp-user.\n"
    "                    The device password and the FTP password are read as two lines\n"
    "                    from --password-file FILE, or else from standard input.\n"
    "DIR (or --dir) is the program's folder; it defaults to the folder of this tool.\n";

// One line without its line end; prompts without echo when reading from a terminal.
QString ReadSecretLine(FILE* in, const char* prompt)
{
    // When the input is not a terminal, such as a file or a pipe, there is no prompt and the
    // terminal settings are never touched.
    const bool tty = isatty(fileno(in));
    termios saved {};
    if (tty) {
        std::fputs(prompt, stderr);
        tcgetattr(fileno(in), &saved);
        termios quiet = saved;
        // Only local echo is switched off, and the saved attributes are put back after the line is
        // read.
        quiet.c_lflag &= tcflag_t(~ECHO);
        tcsetattr(fileno(in), TCSANOW, &quiet);
    }
    QByteArray line;
    // End of file also ends the line, so a missing second line gives an empty password and not an
    // error.
    for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in))
        line.append(char(c));
    if (tty) {
        tcsetattr(fileno(in), TCSANOW, &saved);
        // Enter was not echoed, so the newline is written here, on stderr like the prompt, which
        // keeps stdout for the command's own output.
        std::fputs("\n", stderr);
    }
    // This strips the carriage return that a password file with CRLF line ends leaves on each
    // line.
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// With an empty file name, both lines come from standard input. A file is closed only if it was
// opened here. The first line is the device password and the second the FTP password.
bool ReadPasswords(const QString& file, NewDeviceArgs& args)
{
    FILE* in = stdin;
    if (!file.isEmpty()) {
        in = std::fopen(QFile::encodeName(file).constData(), "r");
        if (!in) {
            QTextStream(stderr) << "qm7100-db: cannot read " << file << Qt::endl;
            return false;
        }
    }
    args.Password = ReadSecretLine(in, "Device password: ");
    args.FTPPassword = ReadSecretLine(in, "FTP password: ");
    if (in != stdin)
        std::fclose(in);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qm7100-db"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Creates, checks and fills the QM7100 Device Manager databases.\n\n") + QString::fromLatin1(kUsage));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("command"), QStringLiteral("init, check, list, add-group or add-device"));
    const QCommandLineOption dirOpt(QStringLiteral("dir"), QStringLiteral("The program's folder."), QStringLiteral("DIR"));
    const QCommandLineOption groupOpt(QStringLiteral("group"), QStringLiteral("Group name (created when missing)."), QStringLiteral("NAME"));
    const QCommandLineOption groupIdOpt(QStringLiteral("group-id"), QStringLiteral("ID of an existing group."), QStringLiteral("ID"));
    const QCommandLineOption aliasOpt(QStringLiteral("alias"), QStringLiteral("Device name."), QStringLiteral("TEXT"));
    const QCommandLineOption serialOpt(QStringLiteral("serial"), QStringLiteral("Serial number (stored upper-cased)."), QStringLiteral("TEXT"));
    const QCommandLineOption ipOpt(QStringLiteral("ip"), QStringLiteral("IPv4 address."), QStringLiteral("A.B.C.D"));
    // The data port defaults to 1050, the status port to 1100 and the mode to monitor when these
    // options are left out.
    const QCommandLineOption dataOpt(QStringLiteral("data-port"), QStringLiteral("Data port."), QStringLiteral("PORT"), QStringLiteral("1050"));
    const QCommandLineOption statusOpt(QStringLiteral("status-port"), QStringLiteral("Status port."), QStringLiteral("PORT"), QStringLiteral("1100"));
    const QCommandLineOption modeOpt(QStringLiteral("mode"), QStringLiteral("monitor or logger."), QStringLiteral("MODE"), QStringLiteral("monitor"));
    const QCommandLineOption ftpUserOpt(QStringLiteral("ftp-user"), QStringLiteral("FTP user name."), QStringLiteral("TEXT"));
    const QCommandLineOption pwFileOpt(QStringLiteral("password-file"),
                                       QStringLiteral("File whose first line is the device password and second line the FTP password."),
                                       QStringLiteral("FILE"));
    p.addOptions({dirOpt, groupOpt, groupIdOpt, aliasOpt, serialOpt, ipOpt, dataOpt, statusOpt, modeOpt, ftpUserOpt, pwFileOpt});
    // process() shows the help and exits for --help, and also exits on an unknown option, before
    // any command runs.
    p.process(app);

    const QStringList pos = p.positionalArguments();
    if (pos.isEmpty()) {
        QTextStream(stderr) << p.helpText();
        // Argument mistakes exit with 2. Failures inside a command return 1 from DbCommands.
        return 2;
    }
    const QString command = pos.first();
    QString dir = p.value(dirOpt);
    // --dir wins over a positional folder, and with neither the tool's own folder is used. The
    // index is 2 for add-group because its NAME takes index 1.
    auto takeDir = [&](int index) {
        if (pos.size() > index && dir.isEmpty())
            dir = pos[index];
        if (dir.isEmpty())
            dir = DatabaseSetup::ProgramDir();
    };

    if (command == QLatin1String("init") || command == QLatin1String("check") || command == QLatin1String("list")) {
        takeDir(1);
        if (command == QLatin1String("init"))
            return DbCommands::Init(dir);
        if (command == QLatin1String("check"))
            return DbCommands::Check(dir);
        return DbCommands::List(dir);
    }
    if (command == QLatin1String("add-group")) {
        if (pos.size() < 2) {
            QTextStream(stderr) << "qm7100-db: add-group needs a NAME" << Qt::endl;
            return 2;
        }
        takeDir(2);
        return DbCommands::AddGroup(dir, pos[1]);
    }
    if (command == QLatin1String("add-device")) {
        takeDir(1);
        NewDeviceArgs a;
        a.Group = p.value(groupOpt);
        bool ok = true;
        // A --group-id that is not an integer sets ok to false and exits with 2. So does a
        // negative ID given without --group.
        if (p.isSet(groupIdOpt))
            a.GroupID = p.value(groupIdOpt).toInt(&ok);
        if (!ok || (a.Group.isEmpty() && a.GroupID < 0)) {
            QTextStream(stderr) << "qm7100-db: add-device needs --group NAME or --group-id ID" << Qt::endl;
            return 2;
        }
        a.Alias = p.value(aliasOpt);
        a.Serial = p.value(serialOpt);
        a.IP = p.value(ipOpt);
        // A port that is not a number becomes 0 here and is passed on unchanged.
        a.DataPort = p.value(dataOpt).toInt();
        a.StatusPort = p.value(statusOpt).toInt();
        a.Mode = p.value(modeOpt);
        a.FTPUser = p.value(ftpUserOpt);
        // The passwords are read before AddDevice validates anything, so the prompts appear even
        // when --ip or --mode is wrong.
        if (!ReadPasswords(p.value(pwFileOpt), a))
            return 1;
        return DbCommands::AddDevice(dir, a);
    }
    QTextStream(stderr) << "qm7100-db: unknown command " << command << "\n\n" << kUsage;
    return 2;
}
