/*
 * Lays out the 798-byte device record as fixed byte offsets and gives each field a typed getter
 * and setter over the TPackedRecord base. Offsets 0 to 485 hold identity, address and access.
 * Offsets 486 on hold display, scan, trace, colour, threshold and download settings, the range
 * SetDeviceDefaults fills. Presets and traces can also be reached by index: PresetOffset and
 * TraceOffset compute the same offsets the named accessors hard-code. Since the record is stored
 * byte for byte, moving any offset changes the stored format and every field after it.
 */
#pragma once
// The 798-byte device configuration record, stored byte for byte in DEVICES.CONFIG.
// Conventions (strings, colours, date-times, flags) as in TPackedRecord.
#include "registry/TPackedRecord.h"

enum TDeviceMode : uint8_t { dmMonitor = 0, dmLogger = 1 };

// The eleven live traces, in the record's order (one colour and one visible flag each).
enum TTrace : int { trMPX, trMPXPos, trMPXNeg, trMPXMean, trMPXMin, trLeft, trRight, trRF, trPilot, trRDS, trMultipath };
// This must equal the number of TTrace members. The kTraces table in SetDeviceDefaults is sized by
// it, and TraceOffset's highest slot, 608 + 5 * 10 = 658 with its flag at 662, ends right before
// BandBorderColor at 663.
constexpr int TraceCount = 11;

class TDeviceConfig : public TPackedRecord<798> {
public:
    static constexpr int PresetCount = 6;
    static constexpr int DefaultsFrom = 486; // SetDeviceDefaults writes from here on

    // Identity, address and access (filled by the New Device command)
    int32_t GroupID() const { return GetI32(0); }
    void SetGroupID(int32_t v) { SetI32(0, v); }
    // The offsets leave one byte more than a string's length: Alias at 4 with length 255 takes 256
    // bytes, so Password starts at 260. Password (65 bytes) ends where Serial starts at 325.
    QString Alias() const { return GetStr(4, 255); }
    void SetAlias(const QString& v) { SetStr(4, 255, v); }
    QString Password() const { return GetStr(260, 64); }
    void SetPassword(const QString& v) { SetStr(260, 64, v); }
    QString Serial() const { return GetStr(325, 8); }
    void SetSerial(const QString& v) { SetStr(325, 8, v); }
    // The first octet is the most significant byte: 192.168.1.21 is 0xC0A80115.
    uint32_t IP() const { return GetU32(334); }
    void SetIP(uint32_t v) { SetU32(334, v); }
    int32_t DataPort() const { return GetI32(338); }
    void SetDataPort(int32_t v) { SetI32(338, v); }
    int32_t StatusPort() const { return GetI32(342); }
    void SetStatusPort(int32_t v) { SetI32(342, v); }
    // This is a raw byte; TDeviceMode names 0 as monitor and 1 as logger.
    uint8_t Mode() const { return GetByte(346); }
    void SetMode(uint8_t v) { SetByte(346, v); }
    QString FTPUser() const { return GetStr(347, 64); }
    void SetFTPUser(const QString& v) { SetStr(347, 64, v); }
    QString FTPPassword() const { return GetStr(412, 64); }
    void SetFTPPassword(const QString& v) { SetStr(412, 64, v); }
    int32_t MapX() const { return GetI32(477); }
    void SetMapX(int32_t v) { SetI32(477, v); }
    int32_t MapY() const { return GetI32(481); }
    void SetMapY(int32_t v) { SetI32(481, v); }
    // Offset 485 is the last byte that SetDeviceDefaults leaves untouched.
    bool Locked() const { return GetFlag(485); }
    void SetLocked(bool v) { SetFlag(485, v); }

    // Display and band scan (offset 486 on: SetDeviceDefaults)
    bool UsePS() const { return GetFlag(486); }
    // Offsets 487 to 564 between UsePS and ScanStep hold the six presets. 565 to 568 hold a
    // reserved int32 with no accessor.
    void SetUsePS(bool v) { SetFlag(486, v); }
    int32_t ScanStep() const { return GetI32(569); }
    void SetScanStep(int32_t v) { SetI32(569, v); }
    int32_t ScanFrom() const { return GetI32(573); }
    void SetScanFrom(int32_t v) { SetI32(573, v); }
    int32_t ScanTo() const { return GetI32(577); }
    void SetScanTo(int32_t v) { SetI32(577, v); }
    bool Smooth() const { return GetFlag(581); }
    void SetSmooth(bool v) { SetFlag(581, v); }
    bool ShowBalloons() const { return GetFlag(582); }
    void SetShowBalloons(bool v) { SetFlag(582, v); }
    // Offset 584, between ZoomMode and ShowValues, is a reserved byte with no accessor.
    uint8_t ZoomMode() const { return GetByte(583); }
    void SetZoomMode(uint8_t v) { SetByte(583, v); }
    bool ShowValues() const { return GetFlag(585); }
    void SetShowValues(bool v) { SetFlag(585, v); }
    bool ShowDateTime() const { return GetFlag(586); }
    void SetShowDateTime(bool v) { SetFlag(586, v); }
    bool AudioEnabled() const { return GetFlag(587); }
    void SetAudioEnabled(bool v) { SetFlag(587, v); }
    // Fifteen characters is the length of the longest dotted IPv4 address, 255.255.255.255. With
    // the extra string byte it takes 16 bytes, so AudioPort follows at 604.
    QString AudioIP() const { return GetStr(588, 15); }
    void SetAudioIP(const QString& v) { SetStr(588, 15, v); }
    int32_t AudioPort() const { return GetI32(604); }
    void SetAudioPort(int32_t v) { SetI32(604, v); }

    // Trace colours and visibility
    TColor MPXColor() const { return GetColor(608); }
    // Each trace is a four-byte colour followed by a visible flag, five bytes in all. These named
    // accessors therefore agree with TraceColor and TraceVisible; for example, MPXPos sits at 608
    // + 5 * 1 = 613.
    void SetMPXColor(TColor v) { SetColor(608, v); }
    bool MPXVisible() const { return GetFlag(612); }
    void SetMPXVisible(bool v) { SetFlag(612, v); }
    TColor MPXPosColor() const { return GetColor(613); }
    void SetMPXPosColor(TColor v) { SetColor(613, v); }
    bool MPXPosVisible() const { return GetFlag(617); }
    void SetMPXPosVisible(bool v) { SetFlag(617, v); }
    TColor MPXNegColor() const { return GetColor(618); }
    void SetMPXNegColor(TColor v) { SetColor(618, v); }
    bool MPXNegVisible() const { return GetFlag(622); }
    void SetMPXNegVisible(bool v) { SetFlag(622, v); }
    TColor MPXMeanColor() const { return GetColor(623); }
    void SetMPXMeanColor(TColor v) { SetColor(623, v); }
    bool MPXMeanVisible() const { return GetFlag(627); }
    void SetMPXMeanVisible(bool v) { SetFlag(627, v); }
    TColor MPXMinColor() const { return GetColor(628); }
    void SetMPXMinColor(TColor v) { SetColor(628, v); }
    bool MPXMinVisible() const { return GetFlag(632); }
    void SetMPXMinVisible(bool v) { SetFlag(632, v); }
    TColor LeftColor() const { return GetColor(633); }
    void SetLeftColor(TColor v) { SetColor(633, v); }
    bool LeftVisible() const { return GetFlag(637); }
    void SetLeftVisible(bool v) { SetFlag(637, v); }
    TColor RightColor() const { return GetColor(638); }
    void SetRightColor(TColor v) { SetColor(638, v); }
    bool RightVisible() const { return GetFlag(642); }
    void SetRightVisible(bool v) { SetFlag(642, v); }
    TColor RFColor() const { return GetColor(643); }
    void SetRFColor(TColor v) { SetColor(643, v); }
    bool RFVisible() const { return GetFlag(647); }
    void SetRFVisible(bool v) { SetFlag(647, v); }
    TColor PilotColor() const { return GetColor(648); }
    void SetPilotColor(TColor v) { SetColor(648, v); }
    bool PilotVisible() const { return GetFlag(652); }
    void SetPilotVisible(bool v) { SetFlag(652, v); }
    TColor RDSColor() const { return GetColor(653); }
    void SetRDSColor(TColor v) { SetColor(653, v); }
    bool RDSVisible() const { return GetFlag(657); }
    void SetRDSVisible(bool v) { SetFlag(657, v); }
    TColor MultipathColor() const { return GetColor(658); }
    void SetMultipathColor(TColor v) { SetColor(658, v); }
    bool MultipathVisible() const { return GetFlag(662); }
    void SetMultipathVisible(bool v) { SetFlag(662, v); }

    // Band chart, balloons and chart colours
    TColor BandBorderColor() const { return GetColor(663); }
    void SetBandBorderColor(TColor v) { SetColor(663, v); }
    bool BandBorder() const { return GetFlag(667); }
    void SetBandBorder(bool v) { SetFlag(667, v); }
    TColor BandFillColor() const { return GetColor(668); }
    void SetBandFillColor(TColor v) { SetColor(668, v); }
    bool BandFill() const { return GetFlag(672); }
    void SetBandFill(bool v) { SetFlag(672, v); }
    // From here on, the eight colours sit five bytes apart although a colour takes four. The byte
    // after each one is reserved and set to 1 by SetDeviceDefaults.
    TColor BalloonBorderColor() const { return GetColor(673); }
    void SetBalloonBorderColor(TColor v) { SetColor(673, v); }
    TColor BalloonTextColor() const { return GetColor(678); }
    void SetBalloonTextColor(TColor v) { SetColor(678, v); }
    TColor BalloonInactiveColor() const { return GetColor(683); }
    void SetBalloonInactiveColor(TColor v) { SetColor(683, v); }
    TColor BalloonActiveColor() const { return GetColor(688); }
    void SetBalloonActiveColor(TColor v) { SetColor(688, v); }
    TColor BackgroundColor() const { return GetColor(693); }
    void SetBackgroundColor(TColor v) { SetColor(693, v); }
    TColor GridColor() const { return GetColor(698); }
    void SetGridColor(TColor v) { SetColor(698, v); }
    TColor CursorColor() const { return GetColor(703); }
    void SetCursorColor(TColor v) { SetColor(703, v); }
    TColor AxisColor() const { return GetColor(708); }
    void SetAxisColor(TColor v) { SetColor(708, v); }
    // LineWidth occupies 713 to 716. Byte 717 has no accessor and is not written by
    // SetDeviceDefaults, so WindowSpan starts at 718.
    int32_t LineWidth() const { return GetI32(713); }
    void SetLineWidth(int32_t v) { SetI32(713, v); }
    int32_t WindowSpan() const { return GetI32(718); }
    void SetWindowSpan(int32_t v) { SetI32(718, v); }
    int32_t LedTheme() const { return GetI32(722); }
    void SetLedTheme(int32_t v) { SetI32(722, v); }

    // Thresholds, units and scheduled download
    double ThrMPXMin() const { return GetDouble(726); }
    // The six thresholds and units are doubles of eight bytes each, filling 726 to 773.
    void SetThrMPXMin(double v) { SetDouble(726, v); }
    double ThrMPXMax() const { return GetDouble(734); }
    void SetThrMPXMax(double v) { SetDouble(734, v); }
    double ThrPilotMin() const { return GetDouble(742); }
    void SetThrPilotMin(double v) { SetDouble(742, v); }
    double ThrPilotMax() const { return GetDouble(750); }
    void SetThrPilotMax(double v) { SetDouble(750, v); }
    double DeviationUnit() const { return GetDouble(758); }
    void SetDeviationUnit(double v) { SetDouble(758, v); }
    double ThrRFLow() const { return GetDouble(766); }
    void SetThrRFLow(double v) { SetDouble(766, v); }
    int32_t AutoDownload() const { return GetI32(774); }
    void SetAutoDownload(int32_t v) { SetI32(774, v); }
    // TDateTime fields take eight bytes. LastDownload at 790 ends at 797, the record's last byte,
    // which accounts for the size of 798.
    TDateTime DownloadAt() const { return GetDateTime(778); }
    void SetDownloadAt(TDateTime v) { SetDateTime(778, v); }
    int32_t DownloadEvery() const { return GetI32(786); }
    void SetDownloadEvery(int32_t v) { SetI32(786, v); }
    TDateTime LastDownload() const { return GetDateTime(790); }
    void SetLastDownload(TDateTime v) { SetDateTime(790, v); }
    // Presets: frequency (kHz) and alias string[8], 13 bytes each from offset 487.
    int32_t PresetFreq(int i) const { return GetI32(PresetOffset(i)); }
    // For example, preset 2 lies at 487 + 13 * 2 = 513: its frequency takes 513 to 516 and its
    // alias starts at 517.
    void SetPresetFreq(int i, int32_t v) { SetI32(PresetOffset(i), v); }
    QString PresetAlias(int i) const { return GetStr(PresetOffset(i) + 4, 8); }
    void SetPresetAlias(int i, const QString& v) { SetStr(PresetOffset(i) + 4, 8, v); }

    // This is index-based access to the same bytes as the named trace accessors, used by
    // SetDeviceDefaults to walk the traces in a loop.
    TColor TraceColor(TTrace t) const { return GetColor(TraceOffset(t)); }
    void SetTraceColor(TTrace t, TColor v) { SetColor(TraceOffset(t), v); }
    bool TraceVisible(TTrace t) const { return GetFlag(TraceOffset(t) + 4); }
    void SetTraceVisible(TTrace t, bool v) { SetFlag(TraceOffset(t) + 4, v); }

private:
    static int PresetOffset(int i)
    {
        // Index 6 would give 487 + 78 = 565, the reserved int32. Q_ASSERT only checks this in
        // debug builds.
        Q_ASSERT(i >= 0 && i < PresetCount);
        return 487 + 13 * i;
    }
    // There is no range check, so valid TTrace values 0 to 10 are expected. For example, trRDS (9)
    // maps to 608 + 45 = 653.
    static int TraceOffset(TTrace t) { return 608 + 5 * int(t); }
};

// Writes exactly the defaults of a new device from offset 486 on (the reserved bytes
// included, except 717, which the program never sets) and nothing before offset 486.
void SetDeviceDefaults(TDeviceConfig& config);
