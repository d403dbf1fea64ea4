/*
 * Fills a device record with the values a new device starts with, working through it from offset
 * 486 to the end in roughly layout order. Named fields go through TDeviceConfig's setters, and
 * reserved slots are set by raw offset. The per-trace colours and visible flags come from a table
 * walked in TTrace order.
 */
#include "registry/TDeviceConfig.h"

void SetDeviceDefaults(TDeviceConfig& c)
{
    c.SetUsePS(true);
    // Every preset, from 0 to PresetCount - 1, gets the same frequency and an empty alias.
    for (int i = 0; i < TDeviceConfig::PresetCount; ++i) {
        c.SetPresetFreq(i, 87000);
        c.SetPresetAlias(i, QString());
    }
    c.SetI32(565, 5000); // reserved
    c.SetScanStep(1);
    c.SetScanFrom(87000);
    c.SetScanTo(108000);
    c.SetSmooth(true);
    c.SetShowBalloons(true);
    c.SetZoomMode(0);
    c.SetByte(584, 1); // reserved
    c.SetShowValues(true);
    c.SetShowDateTime(true);
    c.SetAudioEnabled(false);
    c.SetAudioIP(QStringLiteral("127.0.0.1"));
    c.SetAudioPort(8090);

    struct Trace {
        TTrace trace;
        TColor color;
        bool visible;
    };
    // Rows follow TTrace order and the array is sized TraceCount, so a trace added to the enum
    // needs a row here as well.
    static constexpr Trace kTraces[TraceCount] = {
        {trMPX, 0x000000FF, true},      {trMPXPos, 0x00000080, false}, {trMPXNeg, 0x00FF0000, false},
        {trMPXMean, 0x00FFFF00, false}, {trMPXMin, 0x00FF00FF, false}, {trLeft, 0x00008000, true},
        {trRight, 0x0000FF00, true},    {trRF, 0x00000000, true},      {trPilot, 0x00800080, true},
        {trRDS, 0x00008080, true},      {trMultipath, 0x00800000, false},
    };
    for (const Trace& t : kTraces) {
        c.SetTraceColor(t.trace, t.color);
        c.SetTraceVisible(t.trace, t.visible);
    }
    c.SetBandBorderColor(0x000000FF);
    c.SetBandBorder(true);
    c.SetBandFillColor(0x00FF0000);
    c.SetBandFill(true);

    // Balloon and chart colours, each followed by a reserved byte set to 1.
    c.SetBalloonBorderColor(0x00000000);
    c.SetBalloonTextColor(0x00000000);
    c.SetBalloonInactiveColor(0x00DDFFFF);
    c.SetBalloonActiveColor(0x0000FF00);
    c.SetBackgroundColor(clBtnFace);
    c.SetGridColor(0x00000000);
    c.SetCursorColor(0x00008000);
    c.SetAxisColor(0x00000000);
    // The offsets 677, 682, 687, 692, 697, 702, 707 and 712 are the eight bytes right after the
    // eight colours at 673 to 708. Each colour takes four bytes, so for example 673 + 4 = 677.
    for (int off = 677; off <= 712; off += 5)
        c.SetByte(off, 1);

    c.SetLineWidth(1);
    c.SetWindowSpan(1);
    c.SetLedTheme(0);
    c.SetThrMPXMin(75.0);
    c.SetThrMPXMax(80.0);
    c.SetThrPilotMin(7.5);
    c.SetThrPilotMax(7.5);
    c.SetDeviationUnit(1.0);
    c.SetThrRFLow(20.0);
    c.SetAutoDownload(0);
    c.SetDownloadAt(0.0);
    c.SetDownloadEvery(60);
    c.SetLastDownload(0.0);
}
