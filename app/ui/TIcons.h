#pragma once
// The program's own icons (SVG resources), composed from a base picture and an optional
// badge, e.g. Icon("device", "add") for New Device.
#include <QIcon>

// Makes the resources of the widget library available; the program and tests call it once.
void InitResources();

QIcon Icon(const char* base, const char* badge = nullptr);
QIcon AppIcon();
// Animation frames of the tray icon.
QList<QIcon> TrayFrames();
