/*
 * Runs TRegistryCommands against a real configuration database made fresh for each test, and
 * checks that group and device commands change the in-memory TDevManager and the stored rows
 * together. SetUp creates the database, opens TDM on it and builds the command object over TDM and
 * the registry, and TearDown releases them in reverse order. Failures are forced by a trigger that
 * raises a database exception on one table, so a test can check that a refused write throws
 * FbError and leaves memory and rows as they were.
 */
#include "app/TRegistryCommands.h"
#include "registry/FbError.h"
#include "registry/TDM.h"
#include "registry/TDev.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceGroup.h"
#include "registry/TempDatabases.h"
#include "support/TestEntries.h"
#include <gtest/gtest.h>
#include <memory>

namespace {
// A device entry with FTP user, FTP password and password filled, so an edit can be checked for
// which of these it keeps.
TDeviceEntry Entry(const char* alias, const char* serial, uint32_t ip, int data, int status)
{
    TDeviceEntry e = qmtest::DeviceEntry(alias, serial, ip, data, status, 1);
    e.FTPUser = QStringLiteral("ftpuser");
    e.FTPPassword = QStringLiteral("ftppass");
    e.Password = QStringLiteral("secret");
    return e;
}

class RegistryCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tmp.CreateConfigDb();
        dm = std::make_unique<TDM>(tmp.ConfigDb());
        // Tests run only if TDM accepts the version of the newly made database.
        ASSERT_TRUE(dm->VersionAccepted());
        store = std::make_unique<TRegistryCommands>(*dm, registry);
    }
    void TearDown() override
    {
        // The command object, which holds references to TDM and the registry, goes first, and TDM
        // last.
        store.reset();
        registry.Clear();
        dm.reset();
    }
    // Makes the database refuse one statement kind for one row, as a damaged or locked row would.
    void RefuseUpdate(const char* table, int id)
    {
        // Creates a named exception and a before-update trigger that raises it for the row with
        // the given ID only; e.g. RefuseUpdate("DEVICES", 2) still lets updates of row 1 through.
        dm->Database().ExecuteImmediate(QStringLiteral("create exception E_QM_TEST 'refused by the test'"));
        dm->Database().ExecuteImmediate(QStringLiteral("create trigger T_QM_TEST for %1 before update as begin if (new.ID = %2) then exception E_QM_TEST; end")
                                            .arg(QLatin1String(table)).arg(id));
    }
    void RefuseInsert(const char* table)
    {
        // The same exception, raised before every insert into the table.
        dm->Database().ExecuteImmediate(QStringLiteral("create exception E_QM_TEST 'refused by the test'"));
        dm->Database().ExecuteImmediate(QStringLiteral("create trigger T_QM_TEST for %1 before insert as begin exception E_QM_TEST; end").arg(QLatin1String(table)));
    }
    // Reads SubPos back from the stored rows, or -1 when the ID is absent, to compare with the
    // value in memory.
    int32_t StoredSubPos(int32_t id)
    {
        for (const TDeviceDescr& d : dm->ReadAllDevices())
            if (d.ID == id)
                return d.SubPos;
        return -1;
    }

    TempDatabases tmp;
    std::unique_ptr<TDM> dm;
    TDevManager registry;
    std::unique_ptr<TRegistryCommands> store;
};
} // namespace

TEST_F(RegistryCommandsTest, NewDeviceIsStoredWithTheEnteredFieldsAndDefaults)
{
    TDeviceGroup* g = store->NewGroup(QStringLiteral("North"));
    ASSERT_GT(g->ID, 0);
    EXPECT_EQ(g->SubPos, g->ID);
    // The serial is entered in lower case and stored in upper case, and map position 30, 40 is
    // stored with the device.
    TDev* dev = store->AddDevice(Entry("Tower", "abcd1234", 0xC0A80115, 1050, 1100), g, QString(), 30, 40);
    ASSERT_NE(dev, nullptr);
    // The device is the registry's first entry, and its SubPos, like the group's, equals its new
    // ID.
    EXPECT_EQ(registry.IndexOf(dev), 0);
    EXPECT_EQ(dev->SubPos(), dev->ID);
    const TDeviceConfig* c = dev->Config();
    EXPECT_EQ(c->Serial(), QStringLiteral("ABCD1234"));
    EXPECT_EQ(c->GroupID(), g->ID);
    EXPECT_EQ(c->Mode(), 1);
    EXPECT_EQ(c->MapX(), 30);
    EXPECT_FALSE(c->Locked());
    EXPECT_TRUE(c->UsePS()); // from the defaults
    // The stored config bytes equal the in-memory config's serialised form.
    const auto rows = dm->ReadAllDevices();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Config, c->ToBytes());
}

TEST_F(RegistryCommandsTest, EditKeepsSerialAndEmptyFtpFieldsAndSendsRegroupedDeviceToTheEnd)
{
    TDeviceGroup* north = store->NewGroup(QStringLiteral("North"));
    TDeviceGroup* south = store->NewGroup(QStringLiteral("South"));
    TDev* a = store->AddDevice(Entry("A", "AAAA0001", 0x0A000001, 1050, 1100), north, QString(), 0, 0);
    TDev* b = store->AddDevice(Entry("B", "BBBB0001", 0x0A000002, 1050, 1100), south, QString(), 0, 0);
    // The edit changes alias, serial, both FTP fields and password, and moves A from North to
    // South.
    TDeviceEntry e = Entry("A renamed", "ZZZZ9999", 0x0A000001, 1050, 1100);
    e.FTPUser.clear();
    e.FTPPassword.clear();
    e.Password = QStringLiteral("newpass");
    // EditDevice keeps the original serial, and keeps the FTP user and password when their fields
    // are empty, but takes the new password.
    store->EditDevice(a, e, south, QString());
    EXPECT_EQ(a->Config()->Alias(), QStringLiteral("A renamed"));
    EXPECT_EQ(a->Config()->Serial(), QStringLiteral("AAAA0001"));
    EXPECT_EQ(a->Config()->FTPUser(), QStringLiteral("ftpuser"));
    EXPECT_EQ(a->Config()->FTPPassword(), QStringLiteral("ftppass"));
    EXPECT_EQ(a->Config()->Password(), QStringLiteral("newpass"));
    EXPECT_EQ(a->Config()->GroupID(), south->ID);
    // Joining South puts A after B, which was there first, both in memory and in the stored row.
    EXPECT_GT(a->SubPos(), b->SubPos());
    EXPECT_EQ(StoredSubPos(a->ID), a->SubPos());

    // A group typed in the dialog is made on the way.
    store->EditDevice(b, Entry("B", "BBBB0001", 0x0A000002, 1050, 1100), nullptr, QStringLiteral("East"));
    // East becomes the third group, after North and South.
    ASSERT_EQ(registry.GroupCount(), 3);
    EXPECT_EQ(b->Config()->GroupID(), registry.Groups(2)->ID);
}

TEST_F(RegistryCommandsTest, GroupWithDevicesIsNotRemoved)
{
    TDeviceGroup* g = store->NewGroup(QStringLiteral("North"));
    TDev* dev = store->AddDevice(Entry("A", "AAAA0001", 0x0A000001, 1050, 1100), g, QString(), 0, 0);
    // North still holds A, so removal is refused and the group's row stays.
    EXPECT_FALSE(store->RemoveGroup(g));
    EXPECT_EQ(dm->GroupCount(), 1);
    store->RemoveDevice(dev);
    EXPECT_EQ(dm->DeviceCount(), 0);
    EXPECT_TRUE(store->RemoveGroup(g));
    EXPECT_EQ(dm->GroupCount(), 0);
    EXPECT_EQ(registry.GroupCount(), 0);
}

TEST_F(RegistryCommandsTest, SwapExchangesSubPosInMemoryAndDatabase)
{
    TDeviceGroup* g = store->NewGroup(QStringLiteral("North"));
    TDev* a = store->AddDevice(Entry("A", "AAAA0001", 0x0A000001, 1050, 1100), g, QString(), 0, 0);
    TDev* b = store->AddDevice(Entry("B", "BBBB0001", 0x0A000002, 1050, 1100), g, QString(), 0, 0);
    const int32_t sa = a->SubPos(), sb = b->SubPos();
    // SwapDevices exchanges the two SubPos values in memory and in both stored rows.
    store->SwapDevices(a, b);
    EXPECT_EQ(a->SubPos(), sb);
    EXPECT_EQ(b->SubPos(), sa);
    EXPECT_EQ(StoredSubPos(a->ID), sb);
    EXPECT_EQ(StoredSubPos(b->ID), sa);
}

TEST_F(RegistryCommandsTest, FailedSecondWriteOfASwapPutsBothBack)
{
    TDeviceGroup* g = store->NewGroup(QStringLiteral("North"));
    TDev* a = store->AddDevice(Entry("A", "AAAA0001", 0x0A000001, 1050, 1100), g, QString(), 0, 0);
    TDev* b = store->AddDevice(Entry("B", "BBBB0001", 0x0A000002, 1050, 1100), g, QString(), 0, 0);
    const int32_t sa = a->SubPos(), sb = b->SubPos();
    // Only B's row refuses updates, so the swap's first write succeeds and its second fails; the
    // checks below find A's stored row back at its old value too.
    RefuseUpdate("DEVICES", b->ID);
    EXPECT_THROW(store->SwapDevices(a, b), FbError);
    EXPECT_EQ(a->SubPos(), sa);
    EXPECT_EQ(b->SubPos(), sb);
    EXPECT_EQ(StoredSubPos(a->ID), sa);
    EXPECT_EQ(StoredSubPos(b->ID), sb);
}

TEST_F(RegistryCommandsTest, FailedWritesLeaveRegistryAndRecordAsTheyWere)
{
    TDeviceGroup* g = store->NewGroup(QStringLiteral("North"));
    TDev* a = store->AddDevice(Entry("A", "AAAA0001", 0x0A000001, 1050, 1100), g, QString(), 0, 0);
    // The serialised config, kept to compare after the refused edit.
    const QByteArray before = a->Config()->ToBytes();
    RefuseUpdate("DEVICES", a->ID);
    EXPECT_THROW(store->EditDevice(a, Entry("Changed", "AAAA0001", 0x0B000001, 2000, 2100), g, QString()), FbError);
    EXPECT_EQ(a->Config()->ToBytes(), before);
    // ToggleLock writes the same row, so it throws too and the lock flag stays off.
    EXPECT_THROW(store->ToggleLock(a), FbError);
    EXPECT_FALSE(a->Config()->Locked());
}

TEST_F(RegistryCommandsTest, FailedInsertAddsNothing)
{
    TDeviceGroup* g = store->NewGroup(QStringLiteral("North"));
    // Every device insert fails, and the registry must not keep the device either.
    RefuseInsert("DEVICES");
    EXPECT_THROW(store->AddDevice(Entry("A", "AAAA0001", 0x0A000001, 1050, 1100), g, QString(), 0, 0), FbError);
    EXPECT_EQ(registry.Count(), 0);
    EXPECT_EQ(dm->DeviceCount(), 0);
}
