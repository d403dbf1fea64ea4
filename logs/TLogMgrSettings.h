/*
 * Packs the log manager's window placement, save options and chart series visuals into fixed byte
 * offsets of a TPackedRecord. Typed getters and setters sit over GetFlag, GetI32 and GetColor.
 * Bytes 0 to 3 and 20 are flags, and 4 to 19 hold four 32-bit window values. Each of the
 * VisualCount visuals takes five bytes from 21 on: a colour at 21 + 5n and its shown flag four
 * bytes later. The last flag lands on 130, and byte 131 is the cursor flag.
 */
#pragma once
// The log manager's 132-byte settings record, stored in config.COMMON of the log database.
// Conventions as in TPackedRecord.
#include "registry/TPackedRecord.h"

class TLogMgrSettings : public TPackedRecord<132> {
public:
    // Entries of the visual table; the number is the tag of the matching control.
    static constexpr int VisualCount = 22;
    // Values start at 1 and jump from vsFileMarkers (15) to vsChartBackground (17).
    enum TVisual {
        vsRF = 1, vsMpxAverage, vsMpxPeak, vsMpxMinimum, vsPilot, vsRds, vsLeftAverage, vsRightAverage,
        vsLeftPeak, vsRightPeak, vsLeftMinimum, vsRightMinimum, vsMultipath, vsInterruptMarkers, vsFileMarkers,
        vsChartBackground = 17, vsGrid, vsCursor, vsAxis, vsLineWidth
    };

    // A new record holds the defaults.
    TLogMgrSettings() { SetDefaults(); }
    void SetDefaults();

    bool SaveGeneralLog() const { return GetFlag(0); }
    void SetSaveGeneralLog(bool v) { SetFlag(0, v); }
    bool SaveDeviceFtpLog() const { return GetFlag(1); }
    void SetSaveDeviceFtpLog(bool v) { SetFlag(1, v); }
    bool SaveFilesLocally() const { return GetFlag(2); }
    void SetSaveFilesLocally(bool v) { SetFlag(2, v); }
    bool KeepFilesOnDevice() const { return GetFlag(3); }
    void SetKeepFilesOnDevice(bool v) { SetFlag(3, v); }
    int32_t Left() const { return GetI32(4); }
    void SetLeft(int32_t v) { SetI32(4, v); }
    int32_t Top() const { return GetI32(8); }
    void SetTop(int32_t v) { SetI32(8, v); }
    int32_t Width() const { return GetI32(12); }
    void SetWidth(int32_t v) { SetI32(12, v); }
    int32_t Height() const { return GetI32(16); }
    void SetHeight(int32_t v) { SetI32(16, v); }
    bool Maximized() const { return GetFlag(20); }
    void SetMaximized(bool v) { SetFlag(20, v); }
    // Entry 21 holds the series pen width in pixels instead of a colour.
    TColor VisualColor(int n) const { return GetColor(21 + 5 * n); }
    void SetVisualColor(int n, TColor c) { SetColor(21 + 5 * n, c); }
    bool VisualShown(int n) const { return GetFlag(21 + 5 * n + 4); }
    void SetVisualShown(int n, bool v) { SetFlag(21 + 5 * n + 4, v); }
    bool CursorFollowsMouse() const { return GetFlag(131); }
    void SetCursorFollowsMouse(bool v) { SetFlag(131, v); }
};

inline void TLogMgrSettings::SetDefaults()
{
    FromBytes(QByteArray());
    SetSaveGeneralLog(true);
    SetSaveDeviceFtpLog(false);
    SetSaveFilesLocally(true);
    SetKeepFilesOnDevice(true);
    SetLeft(0);
    SetTop(0);
    // The default window is 800 by 540 at position 0, 0 and not maximised.
    SetWidth(800);
    SetHeight(540);
    SetMaximized(false);
    // Rows are in entry order, one per VisualCount entry; the last row's 1 is the pen width.
    static const struct {
        TColor color;
        bool shown;
    } visuals[VisualCount] = {
        {0x00FFFFFF, false}, {0x000000FF, true},  {0x000000FF, true},  {0x007F7FFF, false}, {0x00000080, false},
        {0x00007FFF, true},  {0x00008000, true},  {0x00FF00FF, true},  {0x00FF0000, true},  {0x00FFCCFF, false},
        {0x00FFFF00, false}, {0x007F007F, false}, {0x007F0000, false}, {0x00000000, false}, {0x000000FF, false},
        {0x00FF0000, false}, {0x00FFFFFF, false}, {clBtnFace, true},   {0x00000000, true},  {0x00008000, true},
        {0x00000000, true},  {1, true},
    };
    // Writes every row of the table, row n going to offsets 21 + 5n and 21 + 5n + 4.
    for (int n = 0; n < VisualCount; ++n) {
        SetVisualColor(n, visuals[n].color);
        SetVisualShown(n, visuals[n].shown);
    }
    SetCursorFollowsMouse(true);
}
