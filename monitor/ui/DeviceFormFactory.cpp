#include "monitor/ui/DeviceFormFactory.h"
#include "monitor/ui/TDeviceForm.h"

TDeviceFormBase* CreateDeviceForm(TDev*)
{
    return new TDeviceForm; // NOLINT: owned by the device that asked for it
}
