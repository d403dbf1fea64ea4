#pragma once
// The status port's reply: mode, data port, FTP port and serial in its first 13 bytes.
#include <QByteArray>
#include <QString>
#include <cstdint>

struct TStatusReply {
    static constexpr int Size = 13;

    // False when fewer than Size bytes arrived; the other fields are then left at zero.
    bool Valid = false;
    uint8_t Mode = 0;
    uint16_t DataPort = 0;
    uint16_t FTPPort = 0;
    QString Serial;

    static TStatusReply Parse(const QByteArray& reply);
    // Mode 0 or 1: the receiver is free for a connection.
    bool IsFree() const { return Valid && Mode <= 1; }
};

// "Idle", "Logger Mode", ... untranslated; an empty text for modes outside 0..5.
const char* StatusModeText(int mode);
