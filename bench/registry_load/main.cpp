// Start-up load of the device registry from a real embedded database: 1,000 and 10,000
// devices in 50 groups. Prints the best time of a few runs for each size and their ratio
// (linear growth is a ratio near 10).
#include "registry/DatabaseSetup.h"
#include "registry/FbStatement.h"
#include "registry/RegistryLoader.h"
#include "registry/TDM.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceGroup.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Used both to create the groups and to check the loaded count, so the two cannot drift apart.
constexpr int kGroups = 50;

// Builds a fresh database in its own subfolder per size (n1000, n10000) from the schema script,
// then inserts kGroups groups and the given number of devices; returns the database file path.
QString MakeRegistry(const QTemporaryDir& dir, int devices)
{
    const QString folder = dir.path() + QStringLiteral("/n") + QString::number(devices);
    const QString file = DatabaseSetup::ConfigDbFile(folder);
    const FbLogin login = DatabaseSetup::Login(DatabaseSetup::IniFileFor(file));
    DatabaseSetup::CreateConfigDb(file, login, DatabaseSetup::ReadScript(DatabaseSetup::SchemaFile(QStringLiteral("qm7100.sql"))));
    FbDatabase db(file, login);
    FbBurst burst(db);
    FbStatement group(db, QStringLiteral("insert into GROUPS (SUBPOS, CONFIG) values (:SUBPOS, :CONFIG) returning ID"));
    for (int g = 0; g < kGroups; ++g) {
        // SUBPOS runs from 1 to kGroups, one per group.
        group.SetInt(QStringLiteral("SUBPOS"), g + 1).SetBlob(QStringLiteral("CONFIG"), TDeviceGroup::EncodeRecord(QStringLiteral("Group %1").arg(g)));
        group.Execute();
    }
    FbStatement dev(db, QStringLiteral("insert into DEVICES (SUBPOS, CONFIG) values (:SUBPOS, :CONFIG)"));
    // One config is reused for every device, so all devices share the defaults and differ only in
    // the four fields set below.
    TDeviceConfig c;
    SetDeviceDefaults(c);
    for (int i = 0; i < devices; ++i) {
        // Spreads devices round-robin over group ids 1 to 50, e.g. device 0 goes to 1, device 51
        // to 2.
        c.SetGroupID(i % kGroups + 1);
        c.SetAlias(QStringLiteral("Receiver %1").arg(i));
        // The serial is zero-padded to seven digits, e.g. i = 42 gives "S0000042".
        c.SetSerial(QStringLiteral("S%1").arg(i, 7, 10, QLatin1Char('0')));
        c.SetIP(0x0A000000u + uint32_t(i));
        // Stored out of order, as moves leave a registry.
        dev.SetInt(QStringLiteral("SUBPOS"), (int64_t(i) * 7919) % devices).SetBlob(QStringLiteral("CONFIG"), c.ToBytes());
        dev.Execute();
    }
    return file;
}

// Times opening the database plus loading groups and devices; the count check runs after the clock
// is read, so it is not measured.
double LoadSeconds(const QString& file, int expected)
{
    QElapsedTimer t;
    t.start();
    TDM dm(file);
    TDevManager registry;
    RegistryLoader::LoadGroups(dm, registry);
    RegistryLoader::LoadDevices(dm, registry, 45000.0);
    const double s = double(t.nsecsElapsed()) / 1e9;
    // Exits on a wrong count, so a load that drops rows cannot report a fast time.
    if (registry.Count() != expected || registry.GroupCount() != kGroups) {
        std::fprintf(stderr, "loaded %d devices and %d groups, expected %d and %d\n", registry.Count(), registry.GroupCount(), expected, kGroups);
        std::exit(1);
    }
    return s;
}

// Keeps the fastest of the runs; the 1e9 start is replaced by the first run.
double Best(const QString& file, int devices, int runs)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, LoadSeconds(file, devices));
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The temporary folder and both databases are removed when dir goes out of scope at the end of
    // main.
    QTemporaryDir dir;
    const QString small = MakeRegistry(dir, 1000);
    const QString large = MakeRegistry(dir, 10000);
    // Fewer runs for the large registry; each run reopens the file and reloads everything.
    const double t1 = Best(small, 1000, 5);
    const double t10 = Best(large, 10000, 3);
    // A ratio near 10 means load time grows linearly with device count.
    std::printf("registry load, 50 groups:  1,000 devices %.3f s   10,000 devices %.3f s   ratio %.1f\n", t1, t10, t10 / t1);
    std::printf("goal: 1,000 devices <= 0.300 s, ratio <= 12\n");
    return 0;
}
