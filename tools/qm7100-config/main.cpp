// qm7100-config: reads and writes receivers' own configuration from a shell, for one receiver,
// a list, or a registry group, all served in parallel.
#include "ConfigArgs.h"
#include "ConfigTargets.h"
#include "config/SettingsDocument.h"
#include "config/TConfigSession.h"
#include "registry/TDevManager.h"
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Prints the reason on standard error, prefixed with the program name, and passes the exit status
// through so the caller can return it directly.
int Fail(const QString& text, int code)
{
    std::fprintf(stderr, "qm7100-config: %s\n", qPrintable(text));
    return code;
}

// Maps each session outcome to its exit status. A session still pending when the loop ended counts
// as timed out.
int ExitOf(TConfigOutcome o)
{
    switch (o) {
    case TConfigOutcome::Done: return ConfigExit::Ok;
    case TConfigOutcome::Unreachable: return ConfigExit::Unreachable;
    case TConfigOutcome::Busy: return ConfigExit::Busy;
    case TConfigOutcome::SerialMismatch: return ConfigExit::SerialMismatch;
    case TConfigOutcome::LoginRefused: return ConfigExit::LoginRefused;
    case TConfigOutcome::Incompatible: return ConfigExit::Incompatible;
    case TConfigOutcome::LinkLost: return ConfigExit::LinkLost;
    case TConfigOutcome::RetrieveFailed: return ConfigExit::RetrieveFailed;
    case TConfigOutcome::Refused: return ConfigExit::Refused;
    case TConfigOutcome::NotConfirmed: return ConfigExit::NotConfirmed;
    case TConfigOutcome::TimedOut:
    case TConfigOutcome::Pending: return ConfigExit::TimedOut;
    }
    return ConfigExit::TimedOut;
}

// Per-receiver state: the session, the fields gathered when its settings arrive, and whether it
// has finished.
struct Run {
    std::unique_ptr<TConfigSession> session;
    QJsonObject result;
    bool finished = false;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Ignored so that writing to a closed connection or pipe returns an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    const ConfigArgs args = ConfigArgs::Parse(app.arguments().mid(1));
    if (args.help) {
        std::fputs(kConfigUsage, stdout);
        return 0;
    }
    if (!args.error.isEmpty()) {
        std::fprintf(stderr, "qm7100-config: %s\n%s", qPrintable(args.error), kConfigUsage);
        return ConfigExit::Usage;
    }

    // The whole document is checked before any receiver is asked.
    QList<TSettingsChange> changes;
    // The document is parsed once, with --scheduler limiting it to the channel and scheduler
    // fields; a refusal stops here with status 9 before any connection is made.
    if (args.command == QLatin1String("set")) {
        const QString path = args.docFile.isEmpty() ? args.schedulerFile : args.docFile;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return Fail(QStringLiteral("%1: %2").arg(path, f.errorString()), ConfigExit::Usage);
        QString why;
        if (!SettingsDocument::Parse(f.readAll(), !args.schedulerFile.isEmpty(), &changes, &why))
            return Fail(QStringLiteral("%1: document refused, nothing sent: %2").arg(path, why), ConfigExit::Refused);
    }

    std::vector<TConfigTarget> targets;
    QString why;
    int loadExit = 0;
    if (!LoadTargets(args, targets, &why, &loadExit))
        return Fail(why, loadExit);
    // An empty list, which a list file holding only comments produces, is a usage error.
    if (targets.empty())
        return Fail(QStringLiteral("no receivers named"), ConfigExit::Usage);

    int rc = ConfigExit::Ok;
    {
        TDevManager registry;
        // Sized once before any session starts; the callbacks hold references into this vector, so
        // it must not grow while they run.
        std::vector<Run> runs(targets.size());
        size_t finished = 0;
        for (size_t i = 0; i < targets.size(); ++i) {
            Run& r = runs[i];
            r.session = std::make_unique<TConfigSession>(registry, targets[i]);
            // get adds the settings as JSON; both commands add the firmware version.
            r.session->OnRetrieved = [&r, &args](TConfigSession& s) {
                if (args.command == QLatin1String("get"))
                    r.result.insert("sections", SettingsDocument::ToJson(s.Link().Store(), args.showSecrets, args.raw));
                r.result.insert("firmware", s.Session().FirmwareVersion());
            };
            // The last session to finish ends the event loop; all callbacks share this one
            // counter.
            r.session->OnFinished = [&r, &finished, &runs](TConfigSession&) {
                r.finished = true;
                if (++finished == runs.size())
                    QCoreApplication::exit(0);
            };
        }
        TConfigSession::TEdit edit;
        // Left empty for get, so sessions only read. For set, every session applies the same
        // parsed changes to the settings it retrieved.
        if (args.command == QLatin1String("set"))
            edit = [&changes](TRemoteSettings& store) { return SettingsDocument::Apply(store, changes); };
        for (Run& r : runs)
            r.session->Start(edit, args.timeoutSeconds * 1000);
        // Runs until every session has reported that it finished.
        app.exec();

        for (size_t i = 0; i < runs.size(); ++i) {
            TConfigSession& s = *runs[i].session;
            // Results print in target order, not in the order the sessions finished.
            QJsonObject o {{"receiver", targets[i].Alias}, {"serial", targets[i].Serial}, {"outcome", ConfigOutcomeName(s.Outcome())}};
            if (!s.Detail().isEmpty())
                o.insert("detail", s.Detail());
            if (args.command == QLatin1String("set"))
                o.insert("uploaded", QJsonArray::fromStringList(s.Uploaded()));
            // Retrieved fields are merged after the fixed ones.
            for (auto it = runs[i].result.begin(); it != runs[i].result.end(); ++it)
                o.insert(it.key(), it.value());
            const QByteArray line = QJsonDocument(o).toJson(args.pretty ? QJsonDocument::Indented : QJsonDocument::Compact);
            std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
            if (!line.endsWith('\n'))
                std::fputc('\n', stdout);
            const int code = ExitOf(s.Outcome());
            // Keeps the first failure in list order; later failures do not replace it.
            if (rc == ConfigExit::Ok && code != ConfigExit::Ok)
                rc = code;
        }
        // Flushed while the sessions still exist.
        std::fflush(stdout);
        // Sessions leave the registry before it goes.
        runs.clear();
    }
    return rc;
}
