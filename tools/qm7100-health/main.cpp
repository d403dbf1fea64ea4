// qm7100-health: a receiver's health (or a registry group's) as one JSON object, with the exit
// status a monitoring system's plug-in gives, for the limits the caller sets.
#include "HealthArgs.h"
#include "HealthProbe.h"
#include "link/TTcpSocket.h"
#include "registry/PasswordLine.h"
#include "registry/DatabaseSetup.h"
#include "registry/FbError.h"
#include "registry/TDM.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>

namespace {

// Reports a setup failure on standard error and returns the Unknown level as the exit status, so a
// monitor reads a run that never reached a receiver as unknown rather than as a failed check.
constexpr int kUnknown = int(THealthLevel::Unknown);

int Fail(const QString& text)
{
    std::fprintf(stderr, "qm7100-health: %s\n", qPrintable(text));
    return kUnknown;
}


// The records of every device in the named group, in the registry's order.
bool GroupRecords(const HealthArgs& args, std::vector<TDeviceConfig>& out, QString* error)
{
    try {
        // Without a folder in the arguments, the registry is looked for next to this tool's
        // executable.
        const QString dir = args.dir.isEmpty() ? QCoreApplication::applicationDirPath() : args.dir;
        TDM dm(DatabaseSetup::ConfigDbFile(dir));
        if (!dm.VersionAccepted()) {
            *error = QStringLiteral("%1 has database version %2").arg(dm.Database().File()).arg(dm.DbVersion());
            return false;
        }
        // When several groups share the name, the last one read wins; a negative ID after the loop
        // means none matched.
        int32_t groupId = -1;
        for (const TGroupDescr& g : dm.ReadAllGroups())
            if (g.Name == args.group)
                groupId = g.ID;
        if (groupId < 0) {
            *error = QStringLiteral("no group named %1").arg(args.group);
            return false;
        }
        // Every device record is decoded to read its group ID, so a group with no devices yields
        // an empty list and still returns true.
        for (const TDeviceDescr& d : dm.ReadAllDevices()) {
            TDeviceConfig c;
            c.FromBytes(d.Config);
            if (c.GroupID() == groupId)
                out.push_back(c);
        }
        return true;
    } catch (const FbError& e) {
        *error = e.Message();
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Ignored so that writing to a socket the receiver has already closed returns an error instead
    // of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    const HealthArgs args = HealthArgs::Parse(app.arguments().mid(1));
    if (args.help) {
        std::fputs(kHealthUsage, stdout);
        return 0;
    }
    if (!args.error.isEmpty()) {
        std::fprintf(stderr, "qm7100-health: %s\n%s", qPrintable(args.error), kHealthUsage);
        return kUnknown;
    }

    std::vector<TDeviceConfig> records;
    QString error;
    if (!args.group.isEmpty()) {
        if (!GroupRecords(args, records, &error))
            return Fail(error);
    } else {
        // Without a group, one record is built from the command line, and the serial doubles as
        // the alias.
        TDeviceConfig c;
        uint32_t addr = 0;
        if (!TTcpSocket::Resolve(args.host, addr))
            return Fail(QStringLiteral("cannot resolve %1").arg(args.host));
        QString password;
        if (!ReadPasswordLine(args.passwordFile, password, &error))
            return Fail(error);
        c.SetAlias(args.serial);
        c.SetSerial(args.serial);
        c.SetPassword(password);
        // ntohl shows that Resolve yields the address in network byte order while SetIP takes it
        // in host order.
        c.SetIP(ntohl(addr));
        c.SetDataPort(args.dataPort);
        c.SetStatusPort(args.statusPort);
        records.push_back(c);
    }

    THealthLevel worst = THealthLevel::Ok;
    QJsonArray receivers;
    {
        // The registry lives only as long as the probes and is destroyed before the JSON is
        // written.
        TDevManager registry;
        // One receiver at a time: a group check should not look like a burst of logins.
        for (const TDeviceConfig& record : records) {
            HealthProbe probe(registry, record, args.timeout);
            QEventLoop loop;
            probe.OnDone = [&loop] { loop.quit(); };
            probe.Start();
            // A probe can finish inside Start, and exec would then wait for a quit that was
            // already called, so the loop runs only while the probe is still busy.
            if (!probe.Done())
                loop.exec();
            // The overall level starts at Ok and can only get worse, so an empty group reports Ok
            // with an empty receivers array.
            worst = WorseHealth(worst, probe.Level(args.limits));
            receivers.append(probe.Report(args.limits));
        }
    }
    QJsonObject out{{"status", QLatin1String(HealthLevelName(worst))}};
    if (!args.group.isEmpty())
        out["group"] = args.group;
    out["receivers"] = receivers;
    const QByteArray text = QJsonDocument(out).toJson(QJsonDocument::Compact);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    // The numeric value of the worst level is the exit status the monitor reads.
    return int(worst);
}
