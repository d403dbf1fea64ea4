#pragma once
#include <QByteArray>
#include <QString>

// One named settings section of a receiver, kept twice: as last known in the device and as
// edited here. The bytes are the wire layout (little-endian fields).
struct TSettingsSection {
    QString Name;
    QByteArray Stored;   // last state known to be in the device
    QByteArray Working;  // what editors read and write; empty until the first delivery
    bool Received = false; // delivered since the last Reset
    bool Changed = false;  // Working differs from Stored (as of the last UpdateChanged)
    bool Uploading = false; // handed to an upload that has not written it yet
};
