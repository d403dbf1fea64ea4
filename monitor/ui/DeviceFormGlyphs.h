#pragma once
#include <QIcon>

// The device window's button pictures, drawn rather than loaded so the window needs no
// resource files. The first four are the window's image list: 0 Freeze, 1 UnFreeze,
// 2 Connect, 3 Disconnect.
enum TDeviceGlyph { dgFreeze, dgUnFreeze, dgConnect, dgDisconnect, dgStore, dgPrint, dgMap, dgListen, dgSettings, dgSet };

QIcon DeviceGlyph(TDeviceGlyph glyph);
