#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

class TDeviceGroup {
public:
    int32_t ID = -1;     // GROUPS row ID, -1 until stored
    QString Name;
    int32_t SubPos = -1; // sort position, -1 until stored

    // GROUPS.CONFIG: int32 byte count n, then n name bytes (8-bit code page), no terminator.
    static QByteArray EncodeRecord(const QString& name);
    // A length prefix that is negative or exceeds the blob yields the bytes that exist.
    static QString DecodeRecord(const QByteArray& blob);
};
