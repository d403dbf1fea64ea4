#pragma once
// A fixed-size packed little-endian record stored byte for byte (device configuration,
// program settings). Field helpers for the stored conventions:
//  - string[n]: one length byte (0..n), then n bytes in the 8-bit code page; only the first
//    length bytes count, a length above n reads as n;
//  - colour: 32-bit 0x00BBGGRR, 0xFF00000F standing for the system's button-face colour;
//  - date-time: a double counting days from 1899-12-30;
//  - flag: one byte, 0 false, 1 true (any other value reads as true).
#include "link/CodePage.h"
#include "link/TDateTime.h"
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

using TColor = uint32_t;
constexpr TColor clBtnFace = 0xFF00000F;

// 0xAARRGGBB (opaque) for a stored colour; the button-face colour maps to the given value.
inline uint32_t ColorToArgb(TColor c, uint32_t buttonFaceArgb)
{
    if (c == clBtnFace)
        return buttonFaceArgb;
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

inline TColor ArgbToColor(uint32_t argb)
{
    return ((argb >> 16) & 0xFFu) | (argb & 0xFF00u) | ((argb & 0xFFu) << 16);
}

template <int N>
class TPackedRecord {
public:
    static constexpr int Size = N;

    TPackedRecord() { m_bytes.fill(0); }

    uint8_t* Data() { return m_bytes.data(); }
    const uint8_t* Data() const { return m_bytes.data(); }
    QByteArray ToBytes() const { return QByteArray(reinterpret_cast<const char*>(m_bytes.data()), N); }
    // Never reads past what is given nor writes past N; a shorter value is zero-padded.
    void FromBytes(const QByteArray& bytes)
    {
        m_bytes.fill(0);
        std::memcpy(m_bytes.data(), bytes.constData(), size_t(std::clamp<qsizetype>(bytes.size(), 0, N)));
    }
    bool operator==(const TPackedRecord& o) const { return m_bytes == o.m_bytes; }

    int32_t GetI32(int off) const { return qFromLittleEndian<int32_t>(At(off, 4)); }
    void SetI32(int off, int32_t v) { qToLittleEndian<int32_t>(v, At(off, 4)); }
    uint32_t GetU32(int off) const { return qFromLittleEndian<uint32_t>(At(off, 4)); }
    void SetU32(int off, uint32_t v) { qToLittleEndian<uint32_t>(v, At(off, 4)); }
    uint8_t GetByte(int off) const { return *At(off, 1); }
    void SetByte(int off, uint8_t v) { *At(off, 1) = v; }
    bool GetFlag(int off) const { return GetByte(off) != 0; }
    void SetFlag(int off, bool v) { SetByte(off, v ? 1 : 0); }
    double GetDouble(int off) const
    {
        const quint64 bits = qFromLittleEndian<quint64>(At(off, 8));
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    void SetDouble(int off, double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        qToLittleEndian<quint64>(bits, At(off, 8));
    }
    TDateTime GetDateTime(int off) const { return GetDouble(off); }
    void SetDateTime(int off, TDateTime v) { SetDouble(off, v); }
    TColor GetColor(int off) const { return GetU32(off); }
    void SetColor(int off, TColor v) { SetU32(off, v); }

    // string[n] at off: n + 1 bytes.
    QString GetStr(int off, int n) const
    {
        const int len = std::min<int>(GetByte(off), n);
        return FromCodePage(QByteArray(reinterpret_cast<const char*>(At(off + 1, n)), len));
    }
    // Longer texts are cut to n bytes; the unused bytes are zeroed.
    void SetStr(int off, int n, const QString& text)
    {
        const QByteArray b = ToCodePage(text).left(n);
        uint8_t* p = At(off, n + 1);
        std::memset(p, 0, size_t(n) + 1);
        p[0] = uint8_t(b.size());
        std::memcpy(p + 1, b.constData(), size_t(b.size()));
    }

private:
    // Offsets come from the layout tables; one outside the record is a fault of ours.
    uint8_t* At(int off, int len)
    {
        Q_ASSERT(off >= 0 && off + len <= N);
        return m_bytes.data() + off;
    }
    const uint8_t* At(int off, int len) const
    {
        Q_ASSERT(off >= 0 && off + len <= N);
        return m_bytes.data() + off;
    }

    std::array<uint8_t, N> m_bytes;
};
