/*
 * Sets up a temporary program folder with both databases and writes groups North (Alpha, Bravo)
 * and South (Charlie) through TRegistryCommands over a throwaway registry. Every TMainForm opened
 * afterwards therefore loads them from the database rather than from memory. Open builds,
 * prepares, shows and applies a main window with shortened probe times, and Node, GroupNode and
 * Children read rows back from its tree. Because tmp lives as long as the test, a window destroyed
 * in an inner scope leaves its saved state for the next Open to load.
 */
#pragma once
// A main window over a real configuration database in a temporary program folder, seeded
// with two groups and three devices.
#include "app/TRegistryCommands.h"
#include "app/ui/TDeviceTree.h"
#include "app/ui/TIcons.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TTreeCommands.h"
#include "registry/TDM.h"
#include "registry/TDevManager.h"
#include "registry/TempDatabases.h"
#include "support/ModalScript.h"
#include "support/TestEntries.h"
#include "support/Ui.h"
#include <QTcpServer>
#include <gtest/gtest.h>
#include <memory>

class MainFormFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitResources();
        tmp.CreateConfigDb();
        tmp.CreateLogDb();
        TDM dm(tmp.ConfigDb());
        TDevManager registry;
        TRegistryCommands store(dm, registry);
        TDeviceGroup* north = store.NewGroup(QStringLiteral("North"));
        TDeviceGroup* south = store.NewGroup(QStringLiteral("South"));
        store.AddDevice(Entry("Alpha", "ALPHA001", 0x0A000001, 1050, 1100), north, QString(), 0, 0);
        // Bravo alone passes mode 1, which the tree shows as Logger; the other two default to mode
        // 0.
        store.AddDevice(Entry("Bravo", "BRAVO001", 0x0A000002, 1050, 1100, 1), north, QString(), 0, 0);
        store.AddDevice(Entry("Charlie", "CHARL001", 0x0A000003, 1050, 1100), south, QString(), 0, 0);
    }

    static TDeviceEntry Entry(const char* alias, const char* serial, uint32_t ip, int data, int status, int mode = 0)
    {
        return qmtest::DeviceEntry(alias, serial, ip, data, status, mode);
    }

    std::unique_ptr<TMainForm> Open()
    {
        auto form = std::make_unique<TMainForm>(tmp.Dir());
        // Prepare is called first and must report Accepted before the window is shown. Apply
        // follows show, and the window is waited on until it is exposed so that later geometry and
        // clicks act on a painted window.
        form->Prepare();
        EXPECT_TRUE(form->Accepted());
        form->show();
        form->Apply();
        EXPECT_TRUE(qmtest::WaitExposed(form.get()));
        // Probes give up on a silent address quickly in tests.
        form->Commands()->ScanTimeLimitMs = 1500;
        form->Commands()->ScanPollMs = 20;
        return form;
    }

    QTreeWidgetItem* Node(TMainForm& f, const QString& alias)
    {
        auto items = f.Tree()->findItems(alias, Qt::MatchExactly | Qt::MatchRecursive, TDeviceTree::colAlias);
        return items.isEmpty() ? nullptr : items.first();
    }
    QTreeWidgetItem* GroupNode(TMainForm& f, const QString& name)
    {
        // Without MatchRecursive, only top-level rows are searched, so device rows with the same
        // text are not matched.
        auto items = f.Tree()->findItems(name, Qt::MatchExactly, TDeviceTree::colGroup);
        return items.isEmpty() ? nullptr : items.first();
    }
    static QStringList Children(QTreeWidgetItem* group)
    {
        QStringList names;
        // A null group yields an empty list instead of crashing.
        for (int i = 0; group && i < group->childCount(); ++i)
            names << group->child(i)->text(TDeviceTree::colAlias);
        return names;
    }

    // A loopback port nobody listens on.
    static int ClosedPort()
    {
        QTcpServer s;
        // The system picks a free loopback port, and the port is released when s is destroyed on
        // return. Nothing listens there afterwards unless some other program takes it.
        s.listen(QHostAddress::LocalHost);
        return s.serverPort(); // closed again when s goes
    }

    TempDatabases tmp;
};
