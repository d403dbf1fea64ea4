/*
 * Checks the stored byte forms of the registry records and the INI file reader. The 798-byte
 * device record is checked field by field against the layout in ExpectedDeviceRecord.h. Also
 * covered are the 73-byte common settings record, the length-prefixed group name, and reading and
 * rewriting an INI file in place. Records are compared as whole byte arrays, so any byte written
 * in the wrong place, or not written, fails a test. Record strings carry a length prefix, are
 * stored in Windows-1252, and are read only within their own field.
 */
#include "ExpectedDeviceRecord.h"
#include "registry/TCommonSettings.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceGroup.h"
#include "registry/TIniFile.h"
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

QByteArray Bytes(const TDeviceConfig& c) { return c.ToBytes(); }

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as an empty array, so comparisons fail rather than throw.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT inside a void helper returns only from the helper; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(DeviceRecord, DefaultsFromOffset486AndNothingBefore)
{
    TDeviceConfig c;
    // Every byte starts as 0xAA, so any byte SetDeviceDefaults writes or skips shows up in the
    // comparison, and offsets below 486 must keep 0xAA.
    c.FromBytes(QByteArray(798, char(0xAA)));
    SetDeviceDefaults(c);
    QByteArray want(798, char(0xAA));
    expected::PutDefaults(want);
    EXPECT_EQ(Bytes(c), want);
    EXPECT_EQ(uint8_t(Bytes(c)[717]), 0xAA) << "the reserved byte at 717 is never set";
}

// Each accessor writes its own bytes, all of them, and no others.
TEST(DeviceRecord, FieldsSitAtTheirOffsets)
{
    using Set = std::function<void(TDeviceConfig&)>;
    // Strings at full capacity make the length byte and every text byte non-zero, so the whole
    // field must show as set.
    const QString s255(255, u'x'), s64(64, u'x'), s8(8, u'x'), s15(15, u'x');
    const struct {
        int off, size;
        Set set;
    } fields[] = {
        {0, 4, [](TDeviceConfig& c) { c.SetGroupID(0x01020304); }},
        {4, 256, [&](TDeviceConfig& c) { c.SetAlias(s255); }},
        {260, 65, [&](TDeviceConfig& c) { c.SetPassword(s64); }},
        {325, 9, [&](TDeviceConfig& c) { c.SetSerial(s8); }},
        {334, 4, [](TDeviceConfig& c) { c.SetIP(0xC0A80115); }},
        {338, 4, [](TDeviceConfig& c) { c.SetDataPort(0x01020304); }},
        {342, 4, [](TDeviceConfig& c) { c.SetStatusPort(0x01020304); }},
        {346, 1, [](TDeviceConfig& c) { c.SetMode(dmLogger); }},
        {347, 65, [&](TDeviceConfig& c) { c.SetFTPUser(s64); }},
        {412, 65, [&](TDeviceConfig& c) { c.SetFTPPassword(s64); }},
        {477, 4, [](TDeviceConfig& c) { c.SetMapX(-2); }},
        {481, 4, [](TDeviceConfig& c) { c.SetMapY(-2); }},
        {485, 1, [](TDeviceConfig& c) { c.SetLocked(true); }},
        {486, 1, [](TDeviceConfig& c) { c.SetUsePS(true); }},
        {487, 4, [](TDeviceConfig& c) { c.SetPresetFreq(0, 0x01020304); }},
        {491, 9, [&](TDeviceConfig& c) { c.SetPresetAlias(0, s8); }},
        {552, 4, [](TDeviceConfig& c) { c.SetPresetFreq(5, 0x01020304); }},
        {556, 9, [&](TDeviceConfig& c) { c.SetPresetAlias(5, s8); }},
        {569, 4, [](TDeviceConfig& c) { c.SetScanStep(-2); }},
        {573, 4, [](TDeviceConfig& c) { c.SetScanFrom(-2); }},
        {577, 4, [](TDeviceConfig& c) { c.SetScanTo(-2); }},
        {581, 1, [](TDeviceConfig& c) { c.SetSmooth(true); }},
        {582, 1, [](TDeviceConfig& c) { c.SetShowBalloons(true); }},
        {583, 1, [](TDeviceConfig& c) { c.SetZoomMode(1); }},
        {585, 1, [](TDeviceConfig& c) { c.SetShowValues(true); }},
        {586, 1, [](TDeviceConfig& c) { c.SetShowDateTime(true); }},
        {587, 1, [](TDeviceConfig& c) { c.SetAudioEnabled(true); }},
        {588, 16, [&](TDeviceConfig& c) { c.SetAudioIP(s15); }},
        {604, 4, [](TDeviceConfig& c) { c.SetAudioPort(-2); }},
        {608, 4, [](TDeviceConfig& c) { c.SetMPXColor(0x01020304); }},
        {612, 1, [](TDeviceConfig& c) { c.SetMPXVisible(true); }},
        {613, 4, [](TDeviceConfig& c) { c.SetMPXPosColor(0x01020304); }},
        {617, 1, [](TDeviceConfig& c) { c.SetMPXPosVisible(true); }},
        {618, 4, [](TDeviceConfig& c) { c.SetMPXNegColor(0x01020304); }},
        {622, 1, [](TDeviceConfig& c) { c.SetMPXNegVisible(true); }},
        {623, 4, [](TDeviceConfig& c) { c.SetMPXMeanColor(0x01020304); }},
        {627, 1, [](TDeviceConfig& c) { c.SetMPXMeanVisible(true); }},
        {628, 4, [](TDeviceConfig& c) { c.SetMPXMinColor(0x01020304); }},
        {632, 1, [](TDeviceConfig& c) { c.SetMPXMinVisible(true); }},
        {633, 4, [](TDeviceConfig& c) { c.SetLeftColor(0x01020304); }},
        {637, 1, [](TDeviceConfig& c) { c.SetLeftVisible(true); }},
        {638, 4, [](TDeviceConfig& c) { c.SetRightColor(0x01020304); }},
        {642, 1, [](TDeviceConfig& c) { c.SetRightVisible(true); }},
        {643, 4, [](TDeviceConfig& c) { c.SetRFColor(0x01020304); }},
        {647, 1, [](TDeviceConfig& c) { c.SetRFVisible(true); }},
        {648, 4, [](TDeviceConfig& c) { c.SetPilotColor(0x01020304); }},
        {652, 1, [](TDeviceConfig& c) { c.SetPilotVisible(true); }},
        {653, 4, [](TDeviceConfig& c) { c.SetRDSColor(0x01020304); }},
        {657, 1, [](TDeviceConfig& c) { c.SetRDSVisible(true); }},
        {658, 4, [](TDeviceConfig& c) { c.SetMultipathColor(0x01020304); }},
        {662, 1, [](TDeviceConfig& c) { c.SetMultipathVisible(true); }},
        {663, 4, [](TDeviceConfig& c) { c.SetBandBorderColor(0x01020304); }},
        {667, 1, [](TDeviceConfig& c) { c.SetBandBorder(true); }},
        {668, 4, [](TDeviceConfig& c) { c.SetBandFillColor(0x01020304); }},
        {672, 1, [](TDeviceConfig& c) { c.SetBandFill(true); }},
        {673, 4, [](TDeviceConfig& c) { c.SetBalloonBorderColor(0x01020304); }},
        {678, 4, [](TDeviceConfig& c) { c.SetBalloonTextColor(0x01020304); }},
        {683, 4, [](TDeviceConfig& c) { c.SetBalloonInactiveColor(0x01020304); }},
        {688, 4, [](TDeviceConfig& c) { c.SetBalloonActiveColor(0x01020304); }},
        {693, 4, [](TDeviceConfig& c) { c.SetBackgroundColor(0x01020304); }},
        {698, 4, [](TDeviceConfig& c) { c.SetGridColor(0x01020304); }},
        {703, 4, [](TDeviceConfig& c) { c.SetCursorColor(0x01020304); }},
        {708, 4, [](TDeviceConfig& c) { c.SetAxisColor(0x01020304); }},
        {713, 4, [](TDeviceConfig& c) { c.SetLineWidth(-2); }},
        {718, 4, [](TDeviceConfig& c) { c.SetWindowSpan(-2); }},
        {722, 4, [](TDeviceConfig& c) { c.SetLedTheme(-2); }},
        {726, 8, [](TDeviceConfig& c) { c.SetThrMPXMin(1.1); }},
        {734, 8, [](TDeviceConfig& c) { c.SetThrMPXMax(1.1); }},
        {742, 8, [](TDeviceConfig& c) { c.SetThrPilotMin(1.1); }},
        {750, 8, [](TDeviceConfig& c) { c.SetThrPilotMax(1.1); }},
        {758, 8, [](TDeviceConfig& c) { c.SetDeviationUnit(1.1); }},
        {766, 8, [](TDeviceConfig& c) { c.SetThrRFLow(1.1); }},
        {774, 4, [](TDeviceConfig& c) { c.SetAutoDownload(-2); }},
        {778, 8, [](TDeviceConfig& c) { c.SetDownloadAt(1.1); }},
        {786, 4, [](TDeviceConfig& c) { c.SetDownloadEvery(-2); }},
        {790, 8, [](TDeviceConfig& c) { c.SetLastDownload(1.1); }},
    };
    // Each setter runs on a new record, whose bytes are all zero, with a value none of whose bytes
    // is zero: 0x01020304, -2, 1.1 as a double, or true or 1 for single bytes. Then exactly the
    // bytes of that field must be non-zero. For example, SetMapX(-2) must leave bytes 477 to 480
    // non-zero and the other 794 zero.
    for (const auto& f : fields) {
        TDeviceConfig c;
        f.set(c);
        const QByteArray b = Bytes(c);
        for (int i = 0; i < 798; ++i) {
            const bool inside = i >= f.off && i < f.off + f.size;
            EXPECT_EQ(b[i] != 0, inside) << "field at " << f.off << ", byte " << i;
        }
    }
}

TEST(DeviceRecord, ValuesReadBackLittleEndian)
{
    TDeviceConfig c;
    c.SetIP(0xC0A80115);
    // The address is stored least significant byte first.
    EXPECT_EQ(Bytes(c).mid(334, 4), QByteArray("\x15\x01\xA8\xC0", 4)) << "192.168.1.21";
    c.SetLastDownload(41279.5);
    EXPECT_DOUBLE_EQ(c.LastDownload(), 41279.5);
    // The setters taking a trace index write the same fields that the named accessors read.
    c.SetTraceColor(trRDS, 0x00008080);
    EXPECT_EQ(c.RDSColor(), 0x00008080u);
    c.SetTraceVisible(trMultipath, true);
    EXPECT_TRUE(c.MultipathVisible());
    // Preset 3 lies on the same 13-byte stride as presets 0 and 5 above, with its frequency at 487
    // + 39 = 526.
    c.SetPresetFreq(3, 99100);
    c.SetPresetAlias(3, QStringLiteral("RADIO"));
    EXPECT_EQ(c.PresetFreq(3), 99100);
    EXPECT_EQ(c.PresetAlias(3), QStringLiteral("RADIO"));
}

TEST(DeviceRecord, StringsKeepToTheirCapacity)
{
    TDeviceConfig c;
    c.SetSerial(QStringLiteral("ABCDEFGHIJK"));
    // Serial holds 8 characters, so the text is cut to its first 8.
    EXPECT_EQ(c.Serial(), QStringLiteral("ABCDEFGH"));
    c.SetAlias(QStringLiteral("Caf\u00e9 \u20ac"));
    // Six characters give the length 6, é becomes E9 and € becomes 80, and the byte after the text
    // stays zero.
    EXPECT_EQ(Bytes(c).mid(4, 8), QByteArray("\x06" "Caf\xE9 \x80\0", 8)) << "stored in Windows-1252";
    EXPECT_EQ(c.Alias(), QStringLiteral("Caf\u00e9 \u20ac"));

    // A damaged length byte above the capacity reads as the capacity, never past the field.
    QByteArray raw = Bytes(c);
    raw[325] = char(200);
    // Z is the first byte after the serial field, so a read that went past the field would pick it
    // up.
    raw[334] = 'Z';
    c.FromBytes(raw);
    EXPECT_EQ(c.Serial(), QStringLiteral("ABCDEFGH"));
}

TEST(DeviceRecord, StoredValuesOfAnotherLength)
{
    TDeviceConfig c;
    c.FromBytes(QByteArray(500, char(0x11)));
    EXPECT_EQ(Bytes(c), QByteArray(500, char(0x11)) + QByteArray(298, '\0')) << "shorter values are zero-padded";
    c.FromBytes(QByteArray(798, char(0x22)) + QByteArray(100, char(0x33)));
    EXPECT_EQ(Bytes(c), QByteArray(798, char(0x22))) << "longer values are cut at 798 bytes";
}

TEST(CommonSettingsRecord, DefaultsByteForByte)
{
    // The expected defaults are built with the same little-endian and string helpers as the device
    // record; bytes not set here must be zero.
    QByteArray want(73, '\0');
    expected::Put32(want, 0, 770);
    expected::Put32(want, 4, 550);
    expected::PutStr(want, 17, 5, "en");
    expected::Put32(want, 23, 1);
    expected::Put32(want, 27, 200);
    expected::Put32(want, 31, 150);
    for (int off = 35; off < 51; off += 4)
        expected::Put32(want, off, 150);
    expected::Put32(want, 51, 100);
    expected::Put32(want, 65, 2);
    expected::Put32(want, 69, 2);
    TCommonSettings s;
    EXPECT_EQ(s.ToBytes(), want);

    s.SetLang(QStringLiteral("pt_BR_x"));
    // The language field holds five characters, so the text is cut after pt_BR.
    EXPECT_EQ(s.Lang(), QStringLiteral("pt_BR"));
    s.SetGroupDblClick(3);
    // 3 is written as a little-endian 32-bit integer at offset 69.
    EXPECT_EQ(s.ToBytes().mid(69, 4), QByteArray("\x03\0\0\0", 4));
}

TEST(GroupRecord, LengthPrefixNeverReadsPastTheBlob)
{
    // A 4-byte little-endian character count, then the name in Windows-1252: seven characters, €
    // as 80, eleven bytes in all.
    EXPECT_EQ(TDeviceGroup::EncodeRecord(QStringLiteral("North \u20ac")), QByteArray("\x07\0\0\0North \x80", 11));
    const struct {
        QByteArray blob;
        QString name;
    } cases[] = {
        {QByteArray("\x03\0\0\0Northern", 12), QStringLiteral("Nor")},
        {QByteArray("\x40\0\0\0North", 9), QStringLiteral("North")},        // prefix beyond the blob
        {QByteArray("\xFF\xFF\xFF\xFFNorth", 9), QStringLiteral("North")},  // negative prefix
        {QByteArray("\x05\0", 2), QString()},
        {QByteArray(), QString()},
    };
    // The prefix is honoured only within the blob. A prefix of 3 reads three characters of
    // Northern, and a prefix of 64 or a negative one reads the five bytes present. A blob too
    // short for the 4-byte prefix, or an empty one, gives an empty name.
    for (const auto& c : cases)
        EXPECT_EQ(TDeviceGroup::DecodeRecord(c.blob), c.name) << c.blob.toHex().toStdString();
}

TEST(IniFile, ReadsVerbatimAndWritesInPlace)
{
    QTemporaryDir dir;
    // The sub folder does not exist yet, so the first write must create it.
    const QString path = dir.path() + QStringLiteral("/sub/qm7100.ini");
    TIniFile missing(path);
    EXPECT_FALSE(missing.SectionExists(QStringLiteral("Application")));
    // Reading from a missing file returns the default passed in.
    EXPECT_EQ(missing.ReadString(QStringLiteral("Database"), QStringLiteral("Password"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    ASSERT_TRUE(missing.WriteString(QStringLiteral("Application"), QStringLiteral("Lang"), QStringLiteral("de")));
    EXPECT_EQ(ReadFile(path), QByteArray("[Application]\nLang=de\n")) << "file and folder are created";

    // CRLF endings, a comment line, lower-case names, spaces around the equals sign, and a value
    // full of separators and quote characters.
    WriteFile(path, "; settings\r\n[application]\r\nlang = fr\r\nOther=1\r\n\r\n[Database]\r\nPassword= a,b;\"c\\d \r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Application"), QStringLiteral("Lang")), QStringLiteral("fr")) << "names ignore case";
    // Values are trimmed at both ends but otherwise returned as written, with no quote, escape or
    // separator handling.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Database"), QStringLiteral("Password")), QStringLiteral("a,b;\"c\\d"));
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Application"), QStringLiteral("Lang"), QStringLiteral("it")));
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Application"), QStringLiteral("New"), QStringLiteral("x")));
    ASSERT_TRUE(ini.DeleteKey(QStringLiteral("APPLICATION"), QStringLiteral("Other")));
    // Rewriting keeps the comment, the section's own spelling, the blank line and the untouched
    // Password line byte for byte, but ends every line in LF. The changed key takes the spelling
    // given to WriteString, the new key goes at the end of its section, and the deleted key's line
    // is removed.
    EXPECT_EQ(ReadFile(path), QByteArray("; settings\n[application]\nLang=it\nNew=x\n\n[Database]\nPassword= a,b;\"c\\d \n"));
    // A new reader of the file no longer finds the deleted key.
    EXPECT_FALSE(TIniFile(path).ValueExists(QStringLiteral("Application"), QStringLiteral("Other")));
}
