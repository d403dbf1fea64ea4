#pragma once
// A device window with its settings part on one simulated receiver, with short settings times;
// StartLogger brings up a Logger receiver's window, live, with every section received.
#include "config/ui/TDeviceSettingsPart.h"
#include "monitor/ui/DeviceFormFixture.h"
#include "support/Wait.h"

namespace devform {

class LoggerWindowFixture : public DeviceFormFixture {
protected:
    TDeviceSettingsPart* Attach()
    {
        part = TDeviceSettingsPart::Attach(*form);
        part->Link().StopKeepAlive();
        part->Link().StartKeepAlive(200);
        part->Link().Transfer().SetTimes({600, 50, 20, 5});
        return part;
    }
    void StartLogger()
    {
        TSimConfig c;
        c.Mode = 1;
        c.Serial = "LOG00001";
        StartSim(c);
        MakeDevice(dmLogger, "LOG00001");
        Attach();
        ShowAndConnect();
        ASSERT_TRUE(WaitLive());
        ASSERT_TRUE(qmtest::WaitUntil([&] { return part->Store().AllReceived(); }, kWaitMs));
    }
    TDeviceSettingsPart* part = nullptr;
};

} // namespace devform
