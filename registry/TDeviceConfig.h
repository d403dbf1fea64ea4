#pragma once
// The 798-byte device configuration record, stored byte for byte in DEVICES.CONFIG.
// Little-endian; string[n] = length byte + n bytes; colours 0x00BBGGRR; date-times TDateTime.
#include <QByteArray>
#include <QtEndian>
#include <array>
#include <cstdint>
#include <cstring>

class TDeviceConfig {
public:
    static constexpr int Size = 798;

    TDeviceConfig() { m_bytes.fill(0); }

    uint8_t* Data() { return m_bytes.data(); }
    const uint8_t* Data() const { return m_bytes.data(); }
    QByteArray ToBytes() const { return QByteArray(reinterpret_cast<const char*>(m_bytes.data()), Size); }
    // Never reads past what is given nor writes past Size; a shorter value leaves the rest zero.
    void FromBytes(const QByteArray& bytes)
    {
        m_bytes.fill(0);
        std::memcpy(m_bytes.data(), bytes.constData(), size_t(qMin<qsizetype>(bytes.size(), Size)));
    }

    // Field accessors are added beside the layout table in this class (TDeviceConfigFields).
    int32_t GetI32(int off) const { int32_t v; std::memcpy(&v, &m_bytes[size_t(off)], 4); return qFromLittleEndian(v); }
    void SetI32(int off, int32_t v) { v = qToLittleEndian(v); std::memcpy(&m_bytes[size_t(off)], &v, 4); }

private:
    std::array<uint8_t, Size> m_bytes;
};
