/*
 * Runs the qm7100-db commands against the configuration and log databases of a program folder.
 * Init creates any missing database from its schema script, and also the backup folder. Check
 * compares each database's stored version with the expected one. List, AddGroup and AddDevice
 * first open the configuration database through OpenedRegistry, which throws FbError on a version
 * mismatch. Each command catches FbError, prints it through Fail and returns 1, and otherwise
 * returns 0. AddDevice checks its input with CheckDeviceEntry, finds or creates the group, and
 * then stores a TDeviceConfig built from defaults plus the arguments.
 */
#include "DbCommands.h"
#include "tools/TextTable.h"
#include "registry/DatabaseSetup.h"
#include "registry/FbStatement.h"
#include "registry/TDM.h"
#include "registry/TDev.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceEntryRules.h"
#include "registry/TDeviceGroup.h"
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <memory>

namespace {

QTextStream& Out()
{
    // This is a function-local static, so every command writes through the same stream, and each
    // Qt::endl flushes it.
    static QTextStream s(stdout);
    return s;
}

QTextStream& Err()
{
    static QTextStream s(stderr);
    return s;
}

// Fail returns 1, so a caller can return it at once or store it in rc and carry on with the
// remaining targets.
int Fail(const QString& message)
{
    Err() << "qm7100-db: " << message << Qt::endl;
    return 1;
}

// Opens the configuration database for a change; the tool never rewrites the map picture.
class OpenedRegistry {
public:
    // The constructor throws instead of returning a state, so a database with the wrong version
    // ends the command before anything is read or written.
    explicit OpenedRegistry(const QString& dir)
        : m_dm(DatabaseSetup::ConfigDbFile(dir))
    {
        m_dm.Map().clear();
        if (!m_dm.VersionAccepted())
            throw FbError(QStringLiteral("%1 has version %2, expected %3 (Incompatible DataBase!)")
                              .arg(m_dm.Database().File())
                              .arg(m_dm.DbVersion())
                              .arg(DatabaseSetup::ConfigDbVersion));
    }
    TDM& dm() { return m_dm; }

private:
    TDM m_dm;
};

bool ParseIP(const QString& text, uint32_t& ip)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    uint32_t v = 0;
    for (const QString& p : parts) {
        // The digit test rejects signs, spaces and any other non-digit before toUInt sees the
        // text. The length limit rejects "0001", and the 255 limit rejects "256".
        if (p.isEmpty() || p.size() > 3 || !std::all_of(p.begin(), p.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return false;
        const uint octet = p.toUInt();
        if (octet > 255)
            return false;
        v = (v << 8) | octet;
    }
    ip = v;
    return true;
}

QString IPText(uint32_t ip)
{
    return QStringLiteral("%1.%2.%3.%4").arg(ip >> 24).arg((ip >> 16) & 0xFF).arg((ip >> 8) & 0xFF).arg(ip & 0xFF);
}

// It names the command-line option that supplies the field a failed entry check blames, so the
// error points at what to change. The two passwords have no option, so they are named in words,
// and None gives an empty string.
QString OptionOf(TEntryField field)
{
    switch (field) {
    case TEntryField::Groups: return QStringLiteral("--group");
    case TEntryField::Name: return QStringLiteral("--alias");
    case TEntryField::IP: return QStringLiteral("--ip");
    case TEntryField::DataPort: return QStringLiteral("--data-port");
    case TEntryField::StatusPort: return QStringLiteral("--status-port");
    case TEntryField::Password: return QStringLiteral("device password");
    case TEntryField::Serial: return QStringLiteral("--serial");
    case TEntryField::FTPUser: return QStringLiteral("--ftp-user");
    case TEntryField::FTPPassword: return QStringLiteral("FTP password");
    case TEntryField::None: break;
    }
    return QString();
}

} // namespace

namespace DbCommands {

// The two databases are handled one after the other. A failure on the first does not stop the
// second, and rc ends as 1 if any step failed.
int Init(const QString& dir)
{
    struct Target {
        QString file;
        QString script;
        bool config;
    };
    const Target targets[] = {
        {DatabaseSetup::ConfigDbFile(dir), QStringLiteral("qm7100.sql"), true},
        {DatabaseSetup::LogDbFile(dir), QStringLiteral("logmgr.sql"), false},
    };
    // Both databases are created with the login from the configuration database's ini file.
    const FbLogin login = DatabaseSetup::Login(DatabaseSetup::IniFileFor(DatabaseSetup::ConfigDbFile(dir)));
    int rc = 0;
    for (const Target& t : targets) {
        const QString file = QFileInfo(t.file).absoluteFilePath();
        // An existing file is kept without checking its version; the check command does that.
        if (QFileInfo::exists(file)) {
            Out() << file << ": exists, left as it is" << Qt::endl;
            continue;
        }
        try {
            const QString script = DatabaseSetup::ReadScript(DatabaseSetup::SchemaFile(t.script));
            if (t.config)
                DatabaseSetup::CreateConfigDb(file, login, script);
            else
                DatabaseSetup::CreateLogDb(file, login, script);
            Out() << file << ": created" << Qt::endl;
        } catch (const FbError& e) {
            rc = Fail(e.Message());
        }
    }
    // Deleting logs writes its ZIP backup there, and only when the folder exists.
    const QString backup = QFileInfo(QDir(dir).filePath(QStringLiteral("backup"))).absoluteFilePath();
    // An existing directory counts as done, and mkpath also creates any missing parent folders.
    if (QFileInfo(backup).isDir())
        Out() << backup << ": exists, left as it is" << Qt::endl;
    else if (QDir().mkpath(backup))
        Out() << backup << ": created" << Qt::endl;
    else
        rc = Fail(QStringLiteral("%1: cannot create the folder").arg(backup));
    return rc;
}

// A version mismatch is printed on stdout with the expected value and makes the exit code 1, but
// it goes through no Fail message. A database that cannot be opened or read is reported through
// Fail, and the other database is still checked.
int Check(const QString& dir)
{
    const QString configFile = DatabaseSetup::ConfigDbFile(dir);
    const FbLogin login = DatabaseSetup::Login(DatabaseSetup::IniFileFor(configFile));
    const std::pair<QString, int> targets[] = {
        {configFile, DatabaseSetup::ConfigDbVersion},
        {DatabaseSetup::LogDbFile(dir), DatabaseSetup::LogDbVersion},
    };
    int rc = 0;
    for (const auto& [file, expected] : targets) {
        try {
            FbDatabase db(file, login);
            const int version = DatabaseSetup::ReadVersion(db);
            Out() << db.File() << ": version " << version;
            if (version == expected) {
                Out() << Qt::endl;
            } else {
                Out() << ", expected " << expected << Qt::endl;
                rc = 1;
            }
        } catch (const FbError& e) {
            rc = Fail(e.Message());
        }
    }
    return rc;
}

// The group names are collected first so that each device row can show its group's name and not
// only an ID. A device whose group ID matches no group shows as "(group N)". The rows keep the
// order in which ReadAllGroups and ReadAllDevices return them.
int List(const QString& dir)
{
    try {
        OpenedRegistry reg(dir);
        const std::vector<TGroupDescr> groups = reg.dm().ReadAllGroups();
        const std::vector<TDeviceDescr> devices = reg.dm().ReadAllDevices();
        QMap<int32_t, QString> names;
        // The first row of each table is its header.
        QList<QStringList> rows {{QStringLiteral("ID"), QStringLiteral("GROUP")}};
        for (const TGroupDescr& g : groups) {
            names.insert(g.ID, g.Name);
            rows << QStringList {QString::number(g.ID), g.Name};
        }
        Out() << "Groups (" << groups.size() << "):" << Qt::endl;
        PrintTable(Out(), rows);

        rows = {{QStringLiteral("ID"), QStringLiteral("GROUP"), QStringLiteral("ALIAS"), QStringLiteral("SERIAL"),
                 QStringLiteral("IP"), QStringLiteral("DATA"), QStringLiteral("STATUS"), QStringLiteral("MODE")}};
        for (const TDeviceDescr& d : devices) {
            TDeviceConfig c;
            // Fields such as the group, alias and ports live in the serialized Config bytes, so
            // they are decoded before they can be shown.
            c.FromBytes(d.Config);
            rows << QStringList {QString::number(d.ID), names.value(c.GroupID(), QStringLiteral("(group %1)").arg(c.GroupID())),
                                 c.Alias(), c.Serial(), IPText(c.IP()), QString::number(c.DataPort()),
                                 QString::number(c.StatusPort()),
                                 c.Mode() == dmLogger ? QStringLiteral("Logger") : QStringLiteral("Monitor")};
        }
        Out() << "Devices (" << devices.size() << "):" << Qt::endl;
        PrintTable(Out(), rows);
        return 0;
    } catch (const FbError& e) {
        return Fail(e.Message());
    }
}

int AddGroup(const QString& dir, const QString& name)
{
    try {
        OpenedRegistry reg(dir);
        TDeviceGroup group;
        group.Name = name;
        // The message prints the ID that InsertGroup leaves in group.ID.
        reg.dm().InsertGroup(&group);
        Out() << "Group \"" << name << "\" added with ID " << group.ID << Qt::endl;
        return 0;
    } catch (const FbError& e) {
        return Fail(e.Message());
    }
}

// The IP and the mode are checked before the database is opened. The group is resolved by ID
// first, and the whole entry is validated. Only then is a group created by name, so a rejected
// device never leaves a new group behind.
int AddDevice(const QString& dir, const NewDeviceArgs& a)
{
    uint32_t ip = 0;
    if (!ParseIP(a.IP, ip))
        return Fail(QStringLiteral("--ip must be a dotted IPv4 address"));
    // The mode is matched case-insensitively, so "Logger" is accepted.
    const QString mode = a.Mode.toLower();
    if (mode != QStringLiteral("monitor") && mode != QStringLiteral("logger"))
        return Fail(QStringLiteral("--mode must be monitor or logger"));
    try {
        OpenedRegistry reg(dir);
        TDM& dm = reg.dm();
        int32_t groupId = a.GroupID;
        const std::vector<TGroupDescr> groups = dm.ReadAllGroups();
        QString groupName = a.Group;
        // When both an ID and a name are given, the ID wins, and the entry check sees that group's
        // stored name instead of --group.
        if (groupId >= 0) {
            const auto it = std::find_if(groups.begin(), groups.end(), [&](const TGroupDescr& g) { return g.ID == groupId; });
            if (it == groups.end())
                return Fail(QStringLiteral("no group has ID %1").arg(groupId));
            groupName = it->Name;
        }

        // The dialog's own checks, so that the program can edit what the tool stores.
        TDeviceEntry entry;
        entry.Group = groupName;
        entry.Alias = a.Alias;
        entry.Serial = a.Serial;
        entry.FirstOctet = int(ip >> 24);
        entry.IP = ip;
        entry.DataPort = a.DataPort;
        entry.StatusPort = a.StatusPort;
        entry.FTPUser = a.FTPUser;
        entry.FTPPassword = a.FTPPassword;
        entry.Password = a.Password;
        // The entry check takes the mode as 1 for logger and 0 for monitor, while the stored
        // config uses dmLogger and dmMonitor.
        entry.Mode = mode == QStringLiteral("logger") ? 1 : 0;
        // The devices already stored are passed in so that CheckDeviceEntry can compare the new
        // entry with them.
        const std::vector<TKnownDevice> known = KnownDevices(dm.ReadAllDevices());
        const TEntryCheck check = CheckDeviceEntry(entry, false, &known, nullptr);
        if (!check.Ok())
            return Fail(QStringLiteral("%1: %2").arg(OptionOf(check.Field), QString::asprintf(check.Message, check.Arg1, check.Arg2)));

        if (groupId < 0) {
            // The name match is exact and case-sensitive, and the first group with that name is
            // used.
            const auto it = std::find_if(groups.begin(), groups.end(), [&](const TGroupDescr& g) { return g.Name == a.Group; });
            if (it != groups.end()) {
                groupId = it->ID;
            } else {
                TDeviceGroup group;
                group.Name = a.Group;
                dm.InsertGroup(&group);
                groupId = group.ID;
                Out() << "Group \"" << a.Group << "\" added with ID " << groupId << Qt::endl;
            }
        }

        // New markers start at the map's offset, which the settings record keeps between runs.
        int32_t mapX = 0, mapY = 0;
        {
            FbStatement q(dm.Database(), QStringLiteral("select COMMON from config"));
            if (q.Execute()) {
                const QByteArray common = q.GetBlob(QStringLiteral("COMMON"), TCommonSettings::Size + 1);
                // Only a COMMON blob of exactly TCommonSettings::Size bytes is decoded. A missing
                // config row or a blob of any other size leaves the marker at 0,0.
                if (common.size() == TCommonSettings::Size) {
                    TCommonSettings s;
                    s.FromBytes(common);
                    mapX = s.MapOffsetX();
                    mapY = s.MapOffsetY();
                }
            }
        }

        auto config = std::make_unique<TDeviceConfig>();
        // Defaults are applied first, so every field not set below keeps its default value.
        SetDeviceDefaults(*config);
        config->SetAlias(a.Alias);
        config->SetGroupID(groupId);
        config->SetPassword(a.Password);
        // The serial is stored upper-cased, although the entry check saw it as typed.
        config->SetSerial(a.Serial.toUpper());
        config->SetMode(mode == QStringLiteral("logger") ? dmLogger : dmMonitor);
        config->SetFTPUser(a.FTPUser);
        config->SetFTPPassword(a.FTPPassword);
        config->SetIP(ip);
        config->SetDataPort(a.DataPort);
        config->SetStatusPort(a.StatusPort);
        config->SetMapX(mapX);
        config->SetMapY(mapY);
        config->SetLocked(false);
        TDev dev;
        // The device takes ownership of the config, which is why config is a unique_ptr.
        dev.SetConfig(std::move(config));
        // The message prints the ID that InsertDevice leaves in dev.ID.
        dm.InsertDevice(&dev);
        Out() << "Device \"" << a.Alias << "\" added with ID " << dev.ID << Qt::endl;
        return 0;
    } catch (const FbError& e) {
        return Fail(e.Message());
    }
}

} // namespace DbCommands
