#pragma once
// The 73-byte program settings record, stored in CONFIG.COMMON of qm7100.FDB.
// Conventions as in TPackedRecord.
#include "registry/TPackedRecord.h"

class TCommonSettings : public TPackedRecord<73> {
public:
    // A new record holds the defaults.
    TCommonSettings() { SetDefaults(); }
    void SetDefaults();

    int32_t Width() const { return GetI32(0); }
    void SetWidth(int32_t v) { SetI32(0, v); }
    int32_t Height() const { return GetI32(4); }
    void SetHeight(int32_t v) { SetI32(4, v); }
    int32_t Left() const { return GetI32(8); }
    void SetLeft(int32_t v) { SetI32(8, v); }
    int32_t Top() const { return GetI32(12); }
    void SetTop(int32_t v) { SetI32(12, v); }
    bool Maximized() const { return GetFlag(16); }
    void SetMaximized(bool v) { SetFlag(16, v); }
    QString Lang() const { return GetStr(17, 5); }
    void SetLang(const QString& v) { SetStr(17, 5, v); }
    // 0 map at the right of the tree ("Right"), 1 map below it ("Bottom").
    int32_t MapPlacement() const { return GetI32(23); }
    void SetMapPlacement(int32_t v) { SetI32(23, v); }
    int32_t TreeWidth() const { return GetI32(27); }
    void SetTreeWidth(int32_t v) { SetI32(27, v); }
    int32_t TreeHeight() const { return GetI32(31); }
    void SetTreeHeight(int32_t v) { SetI32(31, v); }
    int32_t MapZoom() const { return GetI32(51); }
    void SetMapZoom(int32_t v) { SetI32(51, v); }
    int32_t MapOffsetX() const { return GetI32(55); }
    void SetMapOffsetX(int32_t v) { SetI32(55, v); }
    int32_t MapOffsetY() const { return GetI32(59); }
    void SetMapOffsetY(int32_t v) { SetI32(59, v); }
    // true: the map shows its gray copy.
    bool MapColor() const { return GetFlag(63); }
    void SetMapColor(bool v) { SetFlag(63, v); }
    bool HideNames() const { return GetFlag(64); }
    void SetHideNames(bool v) { SetFlag(64, v); }
    // 0 "Edit", 1 "View", 2 "View & Connect"
    int32_t DeviceDblClick() const { return GetI32(65); }
    void SetDeviceDblClick(int32_t v) { SetI32(65, v); }
    // 0 "Collapse / Expand", 1 "Edit", 2 "Connect", 3 "Download"
    int32_t GroupDblClick() const { return GetI32(69); }
    void SetGroupDblClick(int32_t v) { SetI32(69, v); }
};

inline void TCommonSettings::SetDefaults()
{
    FromBytes(QByteArray());
    SetWidth(770);
    SetHeight(550);
    SetLeft(0);
    SetTop(0);
    SetMaximized(false);
    SetLang(QStringLiteral("en"));
    SetMapPlacement(1);
    SetTreeWidth(200);
    SetTreeHeight(150);
    for (int off = 35; off < 51; off += 4)
        SetI32(off, 150); // reserved
    SetMapZoom(100);
    SetMapOffsetX(0);
    SetMapOffsetY(0);
    SetMapColor(false);
    SetHideNames(false);
    SetDeviceDblClick(2);
    SetGroupDblClick(2);
    SetByte(72, 0); // reserved
}
