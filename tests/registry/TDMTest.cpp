/*
 * Tests TDM, the access layer over the configuration database, against a real embedded database
 * that TempDatabases builds fresh from the shipped schema script for each test. The fixture's
 * helpers open a second attachment to plant or read rows, so a test can check what TDM actually
 * stored, or how it reacts to data it did not write. TDM writes some things only when it is
 * destroyed, so many tests close a TDM in an inner scope before they look at the file. The tests
 * cover the version gate, the fixed-length COMMON record and the ini language key, and the
 * compressed MAP picture. They also cover IDs and SUBPOS taken from generators, bulk reads against
 * per-row reads, and RegistryLoader building a TDevManager as start-up does.
 */
#include "ExpectedDeviceRecord.h"
#include "TempDatabases.h"
#include "link/TProtocolAutomata.h"
#include "registry/FbStatement.h"
#include "registry/RegistryLoader.h"
#include "registry/TDM.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceFormBase.h"
#include "registry/TDeviceGroup.h"
#include "registry/TIniFile.h"
#include "registry/ZlibStream.h"
#include <QFile>
#include <gtest/gtest.h>

namespace {

class TDMTest : public ::testing::Test {
protected:
    // Every test starts from a newly created configuration database in its own temporary folder,
    // so no rows carry over between tests.
    void SetUp() override { tmp.CreateConfigDb(); }

    // Statements behind the module's back, on a second attachment.
    void Exec(const QString& sql, const QByteArray& blob = QByteArray(), bool withBlob = false)
    {
        tmp.Exec(tmp.ConfigDb(), sql, blob, withBlob);
    }
    // The query must alias the wanted blob column as B; the attachment is opened for this call and
    // dropped on return.
    QByteArray StoredBlob(const QString& sql)
    {
        auto db = tmp.Open(tmp.ConfigDb());
        FbStatement q(*db, sql);
        EXPECT_TRUE(q.Execute());
        return q.GetBlob(QStringLiteral("B"));
    }
    // Returns -1 when the statement fails, so a failed query cannot pass for a real count or
    // length of 0.
    int Count(const QString& sql)
    {
        auto db = tmp.Open(tmp.ConfigDb());
        FbStatement q(*db, sql);
        return q.Execute() ? q.GetInt(QStringLiteral("N")) : -1;
    }

    // Builds an unsaved device with SetDeviceDefaults applied and the given alias; ID and SubPos
    // are left for InsertDevice to fill in.
    std::unique_ptr<TDev> NewDevice(const QString& alias)
    {
        auto dev = std::make_unique<TDev>();
        auto c = std::make_unique<TDeviceConfig>();
        SetDeviceDefaults(*c);
        c->SetAlias(alias);
        dev->SetConfig(std::move(c));
        return dev;
    }

    // Owns the temporary folder; QTemporaryDir removes it with the fixture.
    TempDatabases tmp;
};

// Differs from the defaults in width, language and map zoom, so a test can tell whether LoadCommon
// kept, replaced or overwrote the caller's values.
TCommonSettings Custom()
{
    TCommonSettings s;
    s.SetWidth(1234);
    s.SetLang(QStringLiteral("fr"));
    s.SetMapZoom(250);
    return s;
}

} // namespace

TEST_F(TDMTest, VersionGateAndUnusableFiles)
{
    {
        TDM dm(tmp.ConfigDb());
        EXPECT_TRUE(dm.VersionAccepted());
        EXPECT_EQ(dm.DbVersion(), 5);
    }
    // Another version: not accepted, and at close neither the map nor anything else is written.
    TempDatabases old;
    // The second database differs from the accepted schema only in its version constant, changed
    // from 5 to 4.
    QString script = DatabaseSetup::ReadScript(DatabaseSetup::SchemaFile(QStringLiteral("qm7100.sql")));
    script.replace(QStringLiteral("DBVER = 5"), QStringLiteral("DBVER = 4"));
    DatabaseSetup::CreateConfigDb(old.ConfigDb(), old.Login(), script);
    {
        TDM dm(old.ConfigDb());
        EXPECT_FALSE(dm.VersionAccepted());
        EXPECT_EQ(dm.DbVersion(), 4);
        // Setting a map on a rejected database must not reach the file: after this TDM is
        // destroyed, MAP is checked to be still NULL.
        dm.Map() = "picture";
    }
    auto db = old.Open(old.ConfigDb());
    FbStatement q(*db, QStringLiteral("select MAP from config"));
    ASSERT_TRUE(q.Execute());
    EXPECT_TRUE(q.IsNull(QStringLiteral("MAP")));

    // No database was ever created here: construction must throw FileMissing naming the path, and
    // must not create the file as a side effect.
    TempDatabases none;
    try {
        TDM dm(none.ConfigDb());
        FAIL() << "opened a missing database";
    } catch (const FbError& e) {
        EXPECT_EQ(e.ErrorKind(), FbError::FileMissing);
        EXPECT_TRUE(e.Message().contains(none.ConfigDb())) << e.what();
    }
    EXPECT_FALSE(QFile::exists(none.ConfigDb()));
}

TEST_F(TDMTest, CommonOfAnyOtherLengthIsReplacedByTheDefaults)
{
    const TCommonSettings defaults;
    // Lengths 0, 72, 74 and 100000 all differ from the 73 bytes of a settings record, so each one
    // must be replaced by the defaults, both in memory and in the stored row.
    for (int len : {0, 72, 74, 100000}) {
        Exec(QStringLiteral("update config set COMMON = :B"), QByteArray(len, char(0x5A)), true);
        TCommonSettings s = Custom();
        // The TDM is a temporary, destroyed at the end of this statement, before StoredBlob reads
        // the row.
        TDM(tmp.ConfigDb()).LoadCommon(s);
        EXPECT_EQ(s.ToBytes(), defaults.ToBytes()) << len;
        EXPECT_EQ(StoredBlob(QStringLiteral("select COMMON as B from config")), defaults.ToBytes()) << len;
    }
    // Exactly 73 bytes are taken as they are.
    Exec(QStringLiteral("update config set COMMON = :B"), Custom().ToBytes(), true);
    // Starts from the defaults, so only a record taken as stored can produce Custom's bytes.
    TCommonSettings s;
    TDM(tmp.ConfigDb()).LoadCommon(s);
    EXPECT_EQ(s.ToBytes(), Custom().ToBytes());
}

TEST_F(TDMTest, MissingConfigRowLeavesTheCallersValues)
{
    // With no config row, LoadCommon must leave the caller's settings untouched, and the map stays
    // empty.
    Exec(QStringLiteral("delete from config"));
    TDM dm(tmp.ConfigDb());
    TCommonSettings s = Custom();
    dm.LoadCommon(s);
    EXPECT_EQ(s.ToBytes(), Custom().ToBytes());
    EXPECT_TRUE(dm.Map().isEmpty());
}

TEST_F(TDMTest, LanguageMovesFromTheIniAndBack)
{
    {
        // The ini file is closed before TDM is constructed; Keep checks that only the Lang key is
        // removed.
        TIniFile ini(tmp.Ini());
        ini.WriteString(QStringLiteral("Application"), QStringLiteral("Lang"), QStringLiteral("deutsch"));
        ini.WriteString(QStringLiteral("Application"), QStringLiteral("Keep"), QStringLiteral("1"));
    }
    TDM dm(tmp.ConfigDb());
    TCommonSettings s;
    dm.LoadCommon(s);
    // Example: the ini holds "deutsch", so the loaded language is "deuts".
    EXPECT_EQ(s.Lang(), QStringLiteral("deuts")) << "the ini wins, first 5 characters";
    TIniFile after(tmp.Ini());
    EXPECT_FALSE(after.ValueExists(QStringLiteral("Application"), QStringLiteral("Lang"))) << "removed until exit";
    EXPECT_TRUE(after.ValueExists(QStringLiteral("Application"), QStringLiteral("Keep")));

    // Without the key the stored language stays.
    TCommonSettings again;
    // The first load removed the key but did not store "deuts" in the database, so this load
    // returns the language still in the record, "en".
    dm.LoadCommon(again);
    EXPECT_EQ(again.Lang(), QStringLiteral("en"));

    s.SetLang(QStringLiteral("it"));
    // SaveCommon writes the language back into the ini, and the whole record into COMMON.
    ASSERT_TRUE(dm.SaveCommon(s));
    EXPECT_EQ(TIniFile(tmp.Ini()).ReadString(QStringLiteral("Application"), QStringLiteral("Lang")), QStringLiteral("it"));
    EXPECT_EQ(StoredBlob(QStringLiteral("select COMMON as B from config")), s.ToBytes());
}

TEST_F(TDMTest, MapIsStoredCompressedAndAnEmptyMapIsNotWritten)
{
    QByteArray picture;
    // 50000 bytes cycling through the values 0 to 250.
    for (int i = 0; i < 50000; ++i)
        picture.append(char(i % 251));
    {
        TDM dm(tmp.ConfigDb());
        EXPECT_TRUE(dm.Map().isEmpty());
        // The map is written when this TDM is destroyed at the end of the block.
        dm.Map() = picture;
    }
    const QByteArray stored = StoredBlob(QStringLiteral("select MAP as B from config"));
    // The stored blob must equal ZlibCompress of the raw picture byte for byte, header included.
    EXPECT_EQ(stored, ZlibCompress(picture)) << "one zlib stream at the default level";
    EXPECT_EQ(stored.left(2), QByteArray("\x78\x9C"));
    {
        TDM dm(tmp.ConfigDb());
        EXPECT_EQ(dm.Map(), picture);
        // An empty map is not written at close, so clearing it in memory leaves the previous blob
        // in the column.
        dm.Map().clear(); // "Clear Map"
    }
    EXPECT_EQ(StoredBlob(QStringLiteral("select MAP as B from config")), stored) << "the previous map comes back";

    // A damaged picture leaves the map empty and the stored bytes as they were.
    Exec(QStringLiteral("update config set MAP = :B"), stored.left(100), true);
    {
        TDM dm(tmp.ConfigDb());
        EXPECT_TRUE(dm.Map().isEmpty());
    }
    EXPECT_EQ(StoredBlob(QStringLiteral("select MAP as B from config")), stored.left(100));
}

TEST_F(TDMTest, InsertTakesItsSubPosFromTheGenerator)
{
    TDM dm(tmp.ConfigDb());
    // On an empty database the predicted ID and the highest SUBPOS are both 0, so the first insert
    // takes ID 1 and SUBPOS 1.
    EXPECT_EQ(dm.NextDeviceID(), 0);
    EXPECT_EQ(dm.MaxDeviceSubPos(), 0);
    auto dev = NewDevice(QStringLiteral("One"));
    std::vector<TdAction> actions;
    // Records every action the device announces; inserting must announce exactly one subpos
    // change.
    struct Recorder {
        std::vector<TdAction>* out;
        void On(TDev*, TdAction a) { out->push_back(a); }
    } rec {&actions};
    dev->AddActionListener(&rec, &Recorder::On);
    dm.InsertDevice(dev.get());
    EXPECT_EQ(dev->ID, 1);
    EXPECT_EQ(dev->SubPos(), 1);
    EXPECT_EQ(actions, std::vector<TdAction> {daChangeSubPos});
    // Count opens its own attachment, so the row must be visible to other connections as soon as
    // InsertDevice returns.
    EXPECT_EQ(Count(QStringLiteral("select SUBPOS as N from devices where ID = 1")), 1) << "seen by another attachment at once";

    // Deleted rows do not give their IDs back: the next insert predicts the generator's next value.
    dm.DeleteDevice(dev.get());
    auto second = NewDevice(QStringLiteral("Two"));
    dm.InsertDevice(second.get());
    EXPECT_EQ(second->ID, 2);
    EXPECT_EQ(Count(QStringLiteral("select SUBPOS as N from devices where ID = 2")), 2);
    EXPECT_EQ(dm.DeviceCount(), 1);
    EXPECT_EQ(dm.MaxDeviceSubPos(), 2);

    TDeviceGroup g;
    g.Name = QStringLiteral("North");
    // Groups use their own sequence: the first group gets ID 1 and SUBPOS 1 even though two
    // devices were already inserted.
    dm.InsertGroup(&g);
    EXPECT_EQ(g.ID, 1);
    EXPECT_EQ(g.SubPos, 1);
    EXPECT_EQ(dm.NextGroupID(), 1);
    TGroupDescr row;
    // ReadGroup takes a zero-based row index, not an ID.
    ASSERT_TRUE(dm.ReadGroup(0, row));
    EXPECT_EQ(row.Name, QStringLiteral("North"));
    EXPECT_EQ(row.SubPos, 1);
}

TEST_F(TDMTest, UpdateAndDeleteOfAMissingRowDoNothing)
{
    TDM dm(tmp.ConfigDb());
    auto dev = NewDevice(QStringLiteral("Kept"));
    dm.InsertDevice(dev.get());
    TDeviceGroup g;
    g.Name = QStringLiteral("Kept");
    dm.InsertGroup(&g);

    auto ghost = NewDevice(QStringLiteral("Ghost"));
    // ID 99 was never inserted; updating or deleting it, and deleting dev a second time, must
    // change nothing and must not throw.
    ghost->ID = 99;
    TDeviceGroup ghostGroup;
    ghostGroup.ID = 99;
    ghostGroup.Name = QStringLiteral("Ghost");
    dm.UpdateDevice(ghost.get());
    dm.DeleteDevice(ghost.get());
    dm.UpdateGroup(&ghostGroup);
    dm.DeleteGroup(&ghostGroup);
    dm.DeleteDevice(dev.get());
    dm.DeleteDevice(dev.get()); // already gone
    EXPECT_EQ(dm.DeviceCount(), 0);
    // Only the ghost group's delete did nothing, so the real group remains.
    EXPECT_EQ(dm.GroupCount(), 1);

    g.Name = QStringLiteral("Renamed");
    g.SubPos = 7;
    // UpdateGroup stores both the name and an explicit SUBPOS.
    dm.UpdateGroup(&g);
    TGroupDescr row;
    ASSERT_TRUE(dm.ReadGroup(0, row));
    EXPECT_EQ(row.Name, QStringLiteral("Renamed"));
    EXPECT_EQ(row.SubPos, 7);
    // There is only one group, so index 1 is past the end and returns false.
    EXPECT_FALSE(dm.ReadGroup(1, row));
}

// The start-up pass gives the rows of the per-row reads, in the same order.
TEST_F(TDMTest, BulkReadsMatchPerRowReads)
{
    TDM dm(tmp.ConfigDb());
    std::vector<std::unique_ptr<TDev>> devs;
    for (int i = 0; i < 12; ++i) {
        devs.push_back(NewDevice(QStringLiteral("D%1").arg(i)));
        dm.InsertDevice(devs.back().get());
        TDeviceGroup g;
        g.Name = QStringLiteral("G%1").arg(i);
        dm.InsertGroup(&g);
        // Each group's SUBPOS is rewritten to 100 - i, which reverses the insertion order: G11
        // gets 89 and sorts first, G0 gets 100 and sorts last.
        g.SubPos = 100 - i;
        dm.UpdateGroup(&g);
    }
    for (int i = 0; i < 12; ++i) {
        // (i * 5) % 12 + 1 permutes 1..12 because 5 and 12 share no factor: i=0 gives 1, i=1 gives
        // 6, i=2 gives 11, i=3 gives 4, so SUBPOS order differs from ID order.
        devs[size_t(i)]->SetSubPos((i * 5) % 12 + 1);
        // A different map X per device makes every stored record unique, so comparing Config
        // catches rows that are out of step.
        devs[size_t(i)]->Config()->SetMapX(i);
        dm.UpdateDevice(devs[size_t(i)].get());
    }
    const std::vector<TDeviceDescr> all = dm.ReadAllDevices();
    ASSERT_EQ(int(all.size()), dm.DeviceCount());
    for (int i = 0; i < int(all.size()); ++i) {
        TDeviceDescr one;
        ASSERT_TRUE(dm.ReadDevice(i, one));
        EXPECT_EQ(one.ID, all[size_t(i)].ID);
        EXPECT_EQ(one.SubPos, all[size_t(i)].SubPos);
        EXPECT_EQ(one.Config, all[size_t(i)].Config);
        // The permutation fills 1..12, so row i must hold SUBPOS i + 1.
        EXPECT_EQ(all[size_t(i)].SubPos, i + 1) << "ascending SUBPOS";
    }
    TDeviceDescr past;
    // An index equal to the count is past the end.
    EXPECT_FALSE(dm.ReadDevice(int(all.size()), past));
    const std::vector<TGroupDescr> groups = dm.ReadAllGroups();
    ASSERT_EQ(int(groups.size()), dm.GroupCount());
    for (int i = 0; i < int(groups.size()); ++i) {
        TGroupDescr one;
        ASSERT_TRUE(dm.ReadGroup(i, one));
        EXPECT_EQ(one.ID, groups[size_t(i)].ID);
        EXPECT_EQ(one.Name, groups[size_t(i)].Name);
        // Row 0 is G11 with SUBPOS 89, and row 11 is G0 with SUBPOS 100.
        EXPECT_EQ(groups[size_t(i)].Name, QStringLiteral("G%1").arg(11 - i));
    }
}

TEST_F(TDMTest, StoredRecordsOfOtherLengths)
{
    // Planted config blobs of 500 and 900 bytes, neither of the length TDM writes.
    Exec(QStringLiteral("insert into DEVICES (SUBPOS, CONFIG) values (1, :B)"), QByteArray(500, char(0x11)), true);
    Exec(QStringLiteral("insert into DEVICES (SUBPOS, CONFIG) values (2, :B)"), QByteArray(900, char(0x22)), true);
    // Each group blob is four leading bytes, which differ between the two rows, followed by the
    // name; both names must load.
    Exec(QStringLiteral("insert into GROUPS (SUBPOS, CONFIG) values (1, :B)"), QByteArray("\x40\0\0\0North", 9), true);
    Exec(QStringLiteral("insert into GROUPS (SUBPOS, CONFIG) values (2, :B)"), QByteArray("\xFE\xFF\xFF\xFFSouth", 9), true);
    TDM dm(tmp.ConfigDb());
    TDevManager reg;
    RegistryLoader::LoadGroups(dm, reg);
    RegistryLoader::LoadDevices(dm, reg, 0.0);
    ASSERT_EQ(reg.GroupCount(), 2);
    EXPECT_EQ(reg.Groups(0)->Name, QStringLiteral("North"));
    EXPECT_EQ(reg.Groups(1)->Name, QStringLiteral("South"));
    ASSERT_EQ(reg.Count(), 2);
    EXPECT_EQ(reg.Devices(0)->Config()->ToBytes().left(500), QByteArray(500, char(0x11)));
    // The short record is padded: bytes 500 to 789 of the loaded config are zero.
    EXPECT_EQ(reg.Devices(0)->Config()->ToBytes().mid(500, 290), QByteArray(290, '\0')) << "zero-padded";
    // The long record is cut to the config's length; its first 790 bytes survive.
    EXPECT_EQ(reg.Devices(1)->Config()->ToBytes().left(790), QByteArray(790, char(0x22)));

    // Writing back stores exactly 798 bytes.
    dm.UpdateDevice(reg.Devices(1));
    EXPECT_EQ(Count(QStringLiteral("select octet_length(CONFIG) as N from devices where SUBPOS = 2")), 798);
}

TEST_F(TDMTest, LoaderBuildsTheRegistryAsStartUpDoes)
{
    {
        TDM dm(tmp.ConfigDb());
        // North and South get IDs 1 and 2 in this order.
        for (const char* name : {"North", "South"}) {
            TDeviceGroup g;
            g.Name = QString::fromLatin1(name);
            dm.InsertGroup(&g);
        }
        for (int i = 0; i < 3; ++i) {
            auto dev = NewDevice(QStringLiteral("D%1").arg(i));
            // 2 - i % 2 gives group 2, 1 and 2 for D0, D1 and D2.
            dev->Config()->SetGroupID(2 - i % 2);
            // A stored last-download time, which the loader must replace with the start time.
            dev->Config()->SetLastDownload(123.0);
            dm.InsertDevice(dev.get());
        }
        auto first = std::make_unique<TDev>();
        first->ID = 1;
        first->SetSubPos(10);
        first->SetConfig(std::make_unique<TDeviceConfig>());
        // Device 1 is rewritten with SUBPOS 10 and a default config, so it loads last with an
        // empty alias: the QString() in the expected events.
        dm.UpdateDevice(first.get()); // moved to the end, with an empty record
    }
    std::vector<std::pair<int, QString>> events; // outlives the registry, which reports its removals
    TDM dm(tmp.ConfigDb());
    TDevManager reg;
    // Records each reported kind with the device's alias, or with the group's name when no device
    // is given.
    reg.OnItemChange = [&](TDevManager*, TDev* dev, int kind, TDeviceGroup* g) {
        events.emplace_back(kind, dev ? dev->Config()->Alias() : g->Name);
    };
    int factoryCalls = 0;
    const TDateTime start = 45000.25;
    RegistryLoader::LoadGroups(dm, reg);
    // The factory returns nullptr for every device; it must still be called once per device, and
    // GetForm must still work afterwards.
    RegistryLoader::LoadDevices(dm, reg, start, [&](TDev*) {
        ++factoryCalls;
        return nullptr;
    });
    using E = std::pair<int, QString>;
    // Both groups come first, then the devices by SUBPOS: D1 (2), D2 (3) and the rewritten device
    // 1 (10), whose alias is now empty.
    EXPECT_EQ(events, (std::vector<E> {{3, QStringLiteral("North")}, {3, QStringLiteral("South")}, {1, QStringLiteral("D1")},
                                       {1, QStringLiteral("D2")}, {1, QString()}}));
    ASSERT_EQ(reg.Count(), 3);
    EXPECT_EQ(reg.Devices(0)->ID, 2);
    EXPECT_EQ(reg.Devices(0)->SubPos(), 2);
    EXPECT_EQ(reg.Devices(2)->ID, 1);
    EXPECT_EQ(reg.Devices(2)->SubPos(), 10);
    for (int i = 0; i < 3; ++i) {
        TDev* d = reg.Devices(i);
        // The stored 123.0 is replaced by start.
        EXPECT_EQ(d->Config()->LastDownload(), start) << "counts from the start of the program";
        ASSERT_NE(d->Automaton(), nullptr);
        EXPECT_EQ(d->Automaton()->Name(), QStringLiteral("PA_QM7100"));
        EXPECT_FALSE(d->Silent()) << "the registry is not silent";
        d->GetForm();
    }
    EXPECT_EQ(factoryCalls, 3);
    // Devices(0) is D1, so its group is 2 - 1 % 2 = 1.
    EXPECT_EQ(reg.Devices(0)->Config()->GroupID(), 1);
    EXPECT_EQ(reg.Groups(1)->ID, 2);
}
