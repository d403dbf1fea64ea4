#pragma once
// The device configuration record written out byte by byte from its layout table, without
// the record class, so tests can compare what the code stores against the table itself.
#include <QByteArray>
#include <cstdint>
#include <cstring>

namespace expected {

inline void Put32(QByteArray& r, int off, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        r[off + i] = char((v >> (8 * i)) & 0xFF);
}

inline void PutDouble(QByteArray& r, int off, double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i)
        r[off + i] = char((bits >> (8 * i)) & 0xFF);
}

// string[n]: length byte, the text, unused bytes zero.
inline void PutStr(QByteArray& r, int off, int n, const QByteArray& text)
{
    r[off] = char(text.size());
    for (int i = 0; i < n; ++i)
        r[off + 1 + i] = i < text.size() ? text[i] : '\0';
}

// Offsets 486..797 of a new device (717 is never set and left as it is).
inline void PutDefaults(QByteArray& r)
{
    r[486] = 1; // UsePS
    for (int i = 0; i < 6; ++i) {
        Put32(r, 487 + 13 * i, 87000);
        PutStr(r, 491 + 13 * i, 8, QByteArray());
    }
    Put32(r, 565, 5000);
    Put32(r, 569, 1);
    Put32(r, 573, 87000);
    Put32(r, 577, 108000);
    r[581] = 1;
    r[582] = 1;
    r[583] = 0;
    r[584] = 1;
    r[585] = 1;
    r[586] = 1;
    r[587] = 0;
    PutStr(r, 588, 15, "127.0.0.1");
    Put32(r, 604, 8090);
    const struct {
        int off;
        uint32_t color;
        char flag;
    } pairs[] = {
        {608, 0x000000FF, 1}, {613, 0x00000080, 0}, {618, 0x00FF0000, 0}, {623, 0x00FFFF00, 0}, {628, 0x00FF00FF, 0},
        {633, 0x00008000, 1}, {638, 0x0000FF00, 1}, {643, 0x00000000, 1}, {648, 0x00800080, 1}, {653, 0x00008080, 1},
        {658, 0x00800000, 0}, {663, 0x000000FF, 1}, {668, 0x00FF0000, 1}, {673, 0x00000000, 1}, {678, 0x00000000, 1},
        {683, 0x00DDFFFF, 1}, {688, 0x0000FF00, 1}, {693, 0xFF00000F, 1}, {698, 0x00000000, 1}, {703, 0x00008000, 1},
        {708, 0x00000000, 1},
    };
    for (const auto& p : pairs) {
        Put32(r, p.off, p.color);
        r[p.off + 4] = p.flag;
    }
    Put32(r, 713, 1);
    Put32(r, 718, 1);
    Put32(r, 722, 0);
    PutDouble(r, 726, 75.0);
    PutDouble(r, 734, 80.0);
    PutDouble(r, 742, 7.5);
    PutDouble(r, 750, 7.5);
    PutDouble(r, 758, 1.0);
    PutDouble(r, 766, 20.0);
    Put32(r, 774, 0);
    PutDouble(r, 778, 0.0);
    Put32(r, 786, 60);
    PutDouble(r, 790, 0.0);
}

struct NewDevice {
    int32_t group = 0;
    QByteArray alias, password, serial;
    uint32_t ip = 0;
    int32_t dataPort = 0, statusPort = 0;
    uint8_t mode = 0;
    QByteArray ftpUser, ftpPassword;
    int32_t mapX = 0, mapY = 0;
};

// A device as the New Device command stores it: the defaults, then the entered fields.
inline QByteArray NewDeviceRecord(const NewDevice& d)
{
    QByteArray r(798, '\0');
    PutDefaults(r);
    Put32(r, 0, uint32_t(d.group));
    PutStr(r, 4, 255, d.alias);
    PutStr(r, 260, 64, d.password);
    PutStr(r, 325, 8, d.serial);
    Put32(r, 334, d.ip);
    Put32(r, 338, uint32_t(d.dataPort));
    Put32(r, 342, uint32_t(d.statusPort));
    r[346] = char(d.mode);
    PutStr(r, 347, 64, d.ftpUser);
    PutStr(r, 412, 64, d.ftpPassword);
    Put32(r, 477, uint32_t(d.mapX));
    Put32(r, 481, uint32_t(d.mapY));
    r[485] = 0;
    return r;
}

} // namespace expected
