#pragma once
// A device window on a simulated receiver: one fleet receiver on loopback, a registered device
// whose window is made by the program's factory, message boxes and the desktop handler
// recorded instead of shown, and the program's fixed times shortened.
#include "link/TConnTCPfun.h"
#include "link/TProtocolAutomata.h"
#include "monitor/ui/DeviceFormFactory.h"
#include "monitor/ui/TDeviceForm.h"
#include "monitor/ui/TDeviceFormServices.h"
#include "monitor/ui/TDeviceStatusBar.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include "sim/SimClient.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace devform {

constexpr int kWaitMs = 20000;

struct TShownMessage {
    QString Text;
    TFormMsgKind Kind;
};

class DeviceFormFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDeviceFormServices s;
        s.MessageBox = [this](const QString& text, TFormMsgKind kind, int buttons) {
            messages.push_back({text, kind});
            return answer ? answer : (buttons & fbOK) ? fbOK : fbCancel;
        };
        s.OpenUrl = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        s.ProgramDir = [this] { return programDir.path(); };
        TDeviceFormServices::Install(s);
    }

    void TearDown() override
    {
        // Windows and links go before the fleet they talk to.
        manager.reset();
        holder.reset();
        TDeviceFormServices::Install({});
    }

    void StartSim(const TSimConfig& c)
    {
        holder = std::make_unique<simtest::SimFleetHolder>(QList<TSimConfig>{c});
        ASSERT_TRUE(holder->Start());
    }

    // The device as the registry would hold it, with the record's defaults.
    TDev* MakeDevice(uint8_t mode = dmMonitor, const QString& serial = QStringLiteral("SIM00001"))
    {
        auto dev = std::make_unique<TDev>();
        auto config = std::make_unique<TDeviceConfig>();
        SetDeviceDefaults(*config);
        config->SetAlias(QStringLiteral("Hill"));
        config->SetSerial(serial);
        config->SetPassword(QStringLiteral("demo1234"));
        config->SetIP(0x7F000001);
        config->SetDataPort(holder->fleet->DataPort(0));
        config->SetStatusPort(holder->fleet->StatusPort(0));
        config->SetMode(mode);
        dev->SetConfig(std::move(config));
        dev->SetAutomaton(std::make_unique<TPAQM7100>());
        dev->FormFactory = [](TDev* d) { return CreateDeviceForm(d); };
        device = manager->Add(std::move(dev));
        form = dynamic_cast<TDeviceForm*>(device->GetForm());
        form->AddRequestHandler(this, [this](void*, int32_t request) { requests.push_back(request); });
        TDeviceSession& session = form->Session();
        session.SetScannerTimes(3000, 20);
        session.OnConnectionCreated = [](TConnTCPfun* c) {
            c->SetRetryInterval(200);
            c->SetNotConnectedPause(20);
        };
        return device;
    }

    void ShowAndConnect()
    {
        form->show();
        device->Connect();
    }

    bool WaitLive()
    {
        return qmtest::WaitUntil([&] { return form->Session().AuthState() == asLoggedIn && form->Session().VersionKnown(); }, kWaitMs);
    }

    QString StatusText() const { return form->StatusImage->Text(); }
    template <class W>
    W* Find(const char* name) const
    {
        return form->findChild<W*>(QLatin1String(name));
    }
    int Requests(int32_t r) const { return int(std::count(requests.begin(), requests.end(), r)); }
    TSimSnapshot Snap() const { return holder->fleet->Snapshot(0); }

    QTemporaryDir programDir;
    std::vector<TShownMessage> messages;
    std::vector<QUrl> opened;
    std::vector<int32_t> requests;
    int answer = 0; // the button message boxes answer with; 0: OK or Cancel

    std::unique_ptr<simtest::SimFleetHolder> holder;
    std::unique_ptr<TDevManager> manager = std::make_unique<TDevManager>();
    TDev* device = nullptr;
    TDeviceForm* form = nullptr;
};

} // namespace devform
