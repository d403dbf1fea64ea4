// The tree's commands open the monitoring window of a device and connect it to a simulated
// receiver; the main window's status listener follows the link in the tree row.
#include "MainFormFixture.h"
#include "app/ui/TMainActions.h"
#include "monitor/ui/DeviceFormFactory.h"
#include "monitor/ui/TDeviceForm.h"
#include "monitor/ui/TDeviceFormServices.h"
#include "monitor/ui/TDeviceStatusBar.h"
#include "registry/TDeviceConfig.h"
#include "sim/SimClient.h"
#include <QAction>

namespace {

class DeviceWindowFromTree : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        TSimConfig c;
        c.Password = "pass";
        sim = std::make_unique<simtest::SimFleetHolder>(QList<TSimConfig>{c});
        ASSERT_TRUE(sim->Start());
        TDM dm(tmp.ConfigDb());
        TDevManager registry;
        TRegistryCommands store(dm, registry);
        store.AddDevice(Entry("Delta", "SIM00001", 0x7F000001, sim->fleet->DataPort(0), sim->fleet->StatusPort(0)), nullptr,
                        QStringLiteral("Live"), 0, 0);
        TDeviceFormServices s;
        s.MessageBox = [this](const QString& text, TFormMsgKind, int) {
            messages << text;
            return int(fbOK);
        };
        TDeviceFormServices::Install(s);
        TMainForm::SetDeviceWindowFactory([](QWidget*, TDev* dev) { return CreateDeviceForm(dev); });
    }
    void TearDown() override
    {
        TMainForm::SetDeviceWindowFactory({});
        TDeviceFormServices::Install({});
    }

    QStringList messages;
    std::unique_ptr<simtest::SimFleetHolder> sim;
};

TEST_F(DeviceWindowFromTree, DoubleClickOpensAndConnects)
{
    auto f = Open();
    QTreeWidgetItem* node = Node(*f, "Delta");
    ASSERT_TRUE(node);
    TDev* dev = TDeviceTree::DeviceOf(node);
    ASSERT_TRUE(dev);
    Q_EMIT f->Tree()->itemDoubleClicked(node, TDeviceTree::colAlias); // "View and connect" by default
    auto* window = dynamic_cast<TDeviceForm*>(dev->Form());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Delta");
    ASSERT_TRUE(qmtest::WaitUntil([&] { return window->Session().AuthState() == asLoggedIn; }, 20000));
    ASSERT_TRUE(qmtest::WaitUntil([&] { return window->StatusImage->Text() == "Connected to Delta."; }, 20000));
    // The main window's status listener: the row's status and its colour.
    const QColor up = node->background(TDeviceTree::colStatus).color();
    EXPECT_EQ(up, QColor(0xC8, 0xF0, 0xC8));
    EXPECT_FALSE(node->text(TDeviceTree::colStatus).isEmpty());

    // The tree's Connect command takes the link down again; the row turns red.
    f->Tree()->SelectNode(node);
    f->Actions()->Action(acConnectDevice)->trigger();
    ASSERT_TRUE(qmtest::WaitUntil([&] { return window->StatusImage->Text() == "Disconnected from Delta."; }, 20000));
    EXPECT_EQ(node->background(TDeviceTree::colStatus).color(), QColor(0xF8, 0xC8, 0xC8));

    // Closed, the window comes back with View; there is one window per device.
    window->close();
    f->Actions()->Action(acViewDevice)->trigger();
    EXPECT_EQ(dev->Form(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

} // namespace
