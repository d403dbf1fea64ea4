// The stored records as a database hands them back, any length and any bytes: the device
// record (DEVICES.CONFIG, 798 bytes), the group record (GROUPS.CONFIG) and the log manager's
// settings (132 bytes). Input: one byte (0 device, 1 group, 2 log manager, modulo 3), then the
// blob.
#include "fuzz/FuzzTarget.h"
#include "registry/TDeviceConfig.h"
#include "logs/TLogMgrSettings.h"
#include "registry/TDeviceGroup.h"
#include <QtEndian>
#include <utility>
#include <vector>

namespace {

// Every string[n] of the device record, as (offset, n).
std::vector<std::pair<int, int>> DeviceStrings()
{
    std::vector<std::pair<int, int>> s = {{4, 255}, {260, 64}, {325, 8}, {347, 64}, {412, 64}, {588, 15}};
    for (int i = 0; i < TDeviceConfig::PresetCount; ++i)
        s.push_back({487 + 13 * i + 4, 8});
    return s;
}

void DeviceRecord(const QByteArray& blob)
{
    TDeviceConfig c;
    c.FromBytes(blob);
    // Byte for byte: what was stored comes back, cut or zero-padded to the record's size.
    QByteArray want = blob.left(TDeviceConfig::Size);
    want.append(QByteArray(TDeviceConfig::Size - want.size(), '\0'));
    QM_FUZZ_CHECK(c.ToBytes() == want);

    const QString texts[] = {c.Alias(), c.Password(), c.Serial(), c.FTPUser(), c.FTPPassword(), c.AudioIP()};
    QM_FUZZ_CHECK(texts[0].size() <= 255 && texts[1].size() <= 64 && texts[2].size() <= 8);
    QM_FUZZ_CHECK(texts[3].size() <= 64 && texts[4].size() <= 64 && texts[5].size() <= 15);
    for (const auto& [off, n] : DeviceStrings()) {
        const QString s = c.GetStr(off, n);
        QM_FUZZ_CHECK(s.size() == qMin(int(uint8_t(want[off])), n));
        // A text written back reads the same (the 8-bit code page maps every byte both ways).
        TDeviceConfig copy = c;
        copy.SetStr(off, n, s);
        QM_FUZZ_CHECK(copy.GetStr(off, n) == s);
    }
    for (int t = 0; t < TraceCount; ++t) {
        c.TraceColor(TTrace(t));
        c.TraceVisible(TTrace(t));
    }
    for (int i = 0; i < TDeviceConfig::PresetCount; ++i)
        QM_FUZZ_CHECK(c.PresetAlias(i).size() <= 8);
    // Values are read raw; only the colour conversion has a rule of its own.
    const uint32_t argb = ColorToArgb(c.MPXColor(), 0xFF102030u);
    QM_FUZZ_CHECK((argb >> 24) == 0xFF);
    if (c.MPXColor() != clBtnFace)
        QM_FUZZ_CHECK(ArgbToColor(argb) == (c.MPXColor() & 0x00FFFFFFu));

    // New-device defaults never touch the identity part.
    TDeviceConfig defaults = c;
    SetDeviceDefaults(defaults);
    QM_FUZZ_CHECK(defaults.ToBytes().left(TDeviceConfig::DefaultsFrom) == c.ToBytes().left(TDeviceConfig::DefaultsFrom));
}

void GroupRecord(const QByteArray& blob)
{
    const QString name = TDeviceGroup::DecodeRecord(blob);
    if (blob.size() < 4) {
        QM_FUZZ_CHECK(name.isEmpty());
        return;
    }
    const int32_t n = qFromLittleEndian<int32_t>(blob.constData());
    const qsizetype avail = blob.size() - 4;
    QM_FUZZ_CHECK(name.size() == (n < 0 ? avail : qMin<qsizetype>(n, avail)));
    // The name travels back unchanged.
    QM_FUZZ_CHECK(TDeviceGroup::DecodeRecord(TDeviceGroup::EncodeRecord(name)) == name);
}

void LogMgrSettings(const QByteArray& blob)
{
    TLogMgrSettings s;
    s.FromBytes(blob);
    QByteArray want = blob.left(TLogMgrSettings::Size);
    want.append(QByteArray(TLogMgrSettings::Size - want.size(), '\0'));
    QM_FUZZ_CHECK(s.ToBytes() == want);
    for (int n = 0; n < TLogMgrSettings::VisualCount; ++n) {
        QM_FUZZ_CHECK((ColorToArgb(s.VisualColor(n), 0xFF102030u) >> 24) == 0xFF);
        s.VisualShown(n);
    }
}

} // namespace

QM_FUZZ_TARGET(records)
{
    QmFuzz::TInput in(data, size);
    const int kind = in.U8() % 3;
    const QByteArray blob = in.Rest();
    if (kind == 1)
        GroupRecord(blob);
    else if (kind == 2)
        LogMgrSettings(blob);
    else
        DeviceRecord(blob);
}
