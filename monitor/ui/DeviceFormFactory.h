#pragma once
class TDev;
class TDeviceFormBase;

// The device window factory the main window gives every device: a monitoring window of its
// own on the desktop, bound by the device after creation. The caller (the device) owns it.
TDeviceFormBase* CreateDeviceForm(TDev* dev);
