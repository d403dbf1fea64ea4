/*
 * Builds the list of receivers a qm7100-config run contacts, each with address, ports, serial,
 * alias and password. LoadTargets picks one source, checked in the order list file, registry,
 * single host. The list and registry readers stop at the first problem and report its reason.
 * Addresses are kept in host byte order, and passwords come from the first line of a file or of
 * standard input.
 */
#include "ConfigTargets.h"
#include "link/TTcpSocket.h"
#include "registry/DatabaseSetup.h"
#include "registry/FbError.h"
#include "registry/TDM.h"
#include "registry/TDeviceConfig.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <arpa/inet.h>

namespace {

// The first line of the file, or of standard input for an empty path, without its line end.
bool ReadPassword(const QString& path, QString& password, QString* why)
{
    QFile f;
    // An empty path reads standard input, so a single receiver can take a piped password.
    const bool ok = path.isEmpty() ? f.open(stdin, QIODevice::ReadOnly) : (f.setFileName(path), f.open(QIODevice::ReadOnly));
    if (!ok) {
        *why = QStringLiteral("cannot read the password: %1").arg(f.errorString());
        return false;
    }
    // Strips the trailing run of CR and LF, so both secret\n and secret\r\n give secret; empty
    // input gives an empty password.
    password = QString::fromUtf8(f.readLine()).remove(QRegularExpression(QStringLiteral("[\\r\\n]+$")));
    return true;
}

bool Resolve(const QString& host, uint32_t* ip)
{
    uint32_t addr = 0;
    if (!TTcpSocket::Resolve(host, addr))
        return false;
    *ip = ntohl(addr);
    return true;
}

bool FromList(const QString& path, std::vector<TConfigTarget>& out, QString* why)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *why = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    const QDir base = QFileInfo(path).absoluteDir();
    // Line numbers count every line, blank and comment lines included, so messages point at the
    // file's own lines.
    for (int lineNo = 1; !f.atEnd(); ++lineNo) {
        QString line = QString::fromUtf8(f.readLine());
        // Text after # is dropped. With no #, indexOf gives -1 and left(-1) keeps the whole line.
        line = line.left(line.indexOf(QLatin1Char('#'))).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList w = line.split(QRegularExpression(QStringLiteral("\\s+")));
        // The line must have exactly five words; a sixth word, such as a note without #, refuses
        // it.
        bool portsOk = w.size() == 5;
        TConfigTarget t;
        if (portsOk) {
            t.DataPort = w[1].toInt(&portsOk);
            bool ok2 = false;
            t.StatusPort = w[2].toInt(&ok2);
            // Both ports must lie in 1..65535, so a 0 or a 70000 fails the line.
            portsOk = portsOk && ok2 && t.DataPort > 0 && t.DataPort < 65536 && t.StatusPort > 0 && t.StatusPort < 65536;
        }
        if (!portsOk) {
            *why = QStringLiteral("%1 line %2: want host, data port, status port, serial and password file").arg(path).arg(lineNo);
            return false;
        }
        if (!Resolve(w[0], &t.IP)) {
            *why = QStringLiteral("%1 line %2: cannot resolve %3").arg(path).arg(lineNo).arg(w[0]);
            return false;
        }
        t.Serial = w[3];
        // The alias is built from host and data port, for example host1 20011 gives host1:20011,
        // and it becomes the receiver field of the output.
        t.Alias = QStringLiteral("%1:%2").arg(w[0]).arg(t.DataPort);
        // The password file path is taken relative to the list file's folder, not the working
        // directory.
        if (!ReadPassword(base.absoluteFilePath(w[4]), t.Password, why))
            return false;
        out.push_back(t);
    }
    return true;
}

bool FromRegistry(const QString& dir, const QString& group, std::vector<TConfigTarget>& out, QString* why)
{
    try {
        TDM dm(DatabaseSetup::ConfigDbFile(dir));
        // A database of an unaccepted version is refused before any record is read.
        if (!dm.VersionAccepted()) {
            *why = QStringLiteral("%1: Incompatible DataBase!").arg(dm.Database().File());
            return false;
        }
        int32_t id = -1;
        // Group names are compared exactly, case included.
        for (const TGroupDescr& g : dm.ReadAllGroups())
            if (g.Name == group)
                id = g.ID;
        if (id < 0) {
            *why = QStringLiteral("no group named \"%1\"").arg(group);
            return false;
        }
        for (const TDeviceDescr& d : dm.ReadAllDevices()) {
            TDeviceConfig c;
            c.FromBytes(d.Config);
            // Devices are matched by the group ID stored inside their CONFIG record.
            if (c.GroupID() != id)
                continue;
            TConfigTarget t;
            t.Alias = c.Alias();
            t.IP = c.IP();
            t.DataPort = c.DataPort();
            t.StatusPort = c.StatusPort();
            t.Serial = c.Serial();
            // Registry receivers use the password held in their record, so nothing is read from
            // standard input.
            t.Password = c.Password();
            out.push_back(t);
        }
        if (out.empty()) {
            *why = QStringLiteral("group \"%1\" has no receivers").arg(group);
            return false;
        }
        return true;
    } catch (const FbError& e) {
        *why = e.Message();
        return false;
    }
}

} // namespace

bool LoadTargets(const ConfigArgs& a, std::vector<TConfigTarget>& out, QString* why, int* exit)
{
    *exit = ConfigExit::Usage;
    if (!a.listFile.isEmpty())
        return FromList(a.listFile, out, why);
    if (!a.registryDir.isEmpty())
        return FromRegistry(a.registryDir, a.group, out, why);
    TConfigTarget t;
    if (!Resolve(a.host, &t.IP)) {
        *why = QStringLiteral("cannot resolve %1").arg(a.host);
        *exit = ConfigExit::Unreachable;
        return false;
    }
    t.DataPort = a.dataPort;
    t.StatusPort = a.statusPort;
    t.Serial = a.serial;
    t.Alias = QStringLiteral("%1:%2").arg(a.host).arg(a.dataPort);
    // Reads standard input when no --password-file was given.
    if (!ReadPassword(a.passwordFile, t.Password, why))
        return false;
    out.push_back(t);
    return true;
}
