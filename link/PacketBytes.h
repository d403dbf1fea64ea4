#pragma once
// Byte access for packet payloads. Packet integers are big-endian, measurement floats and
// settings sections little-endian; readers never look past the payload (callers check lengths
// first, and an out-of-range read yields 0 rather than undefined behaviour).
#include <QByteArray>
#include <bit>
#include <cstdint>
#include <cstring>

namespace PacketBytes {

inline uint8_t U8(const QByteArray& p, int off)
{
    return (off >= 0 && off < p.size()) ? uint8_t(p[off]) : 0;
}

inline uint32_t BigEndian(const QByteArray& p, int off, int width)
{
    uint32_t v = 0;
    for (int i = 0; i < width; ++i)
        v = (v << 8) | U8(p, off + i);
    return v;
}

inline uint32_t LittleEndian(const QByteArray& p, int off, int width)
{
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | U8(p, off + i);
    return v;
}

inline uint16_t U16BE(const QByteArray& p, int off) { return uint16_t(BigEndian(p, off, 2)); }
inline uint32_t U24BE(const QByteArray& p, int off) { return BigEndian(p, off, 3); }
inline uint32_t U32BE(const QByteArray& p, int off) { return BigEndian(p, off, 4); }
inline uint16_t U16LE(const QByteArray& p, int off) { return uint16_t(LittleEndian(p, off, 2)); }
inline uint32_t U32LE(const QByteArray& p, int off) { return LittleEndian(p, off, 4); }

inline float FloatLE(const QByteArray& p, int off)
{
    return std::bit_cast<float>(U32LE(p, off));
}

inline void PutBigEndian(QByteArray& p, int off, uint32_t v, int width)
{
    for (int i = width - 1; i >= 0; --i, v >>= 8)
        if (off + i >= 0 && off + i < p.size())
            p[off + i] = char(v & 0xFF);
}

inline void PutLittleEndian(QByteArray& p, int off, uint32_t v, int width)
{
    for (int i = 0; i < width; ++i, v >>= 8)
        if (off + i >= 0 && off + i < p.size())
            p[off + i] = char(v & 0xFF);
}

inline void PutU8(QByteArray& p, int off, uint8_t v) { PutBigEndian(p, off, v, 1); }
inline void PutU16BE(QByteArray& p, int off, uint16_t v) { PutBigEndian(p, off, v, 2); }
inline void PutU24BE(QByteArray& p, int off, uint32_t v) { PutBigEndian(p, off, v, 3); }
inline void PutU32BE(QByteArray& p, int off, uint32_t v) { PutBigEndian(p, off, v, 4); }
inline void PutU16LE(QByteArray& p, int off, uint16_t v) { PutLittleEndian(p, off, v, 2); }
inline void PutU32LE(QByteArray& p, int off, uint32_t v) { PutLittleEndian(p, off, v, 4); }
inline void PutFloatLE(QByteArray& p, int off, float v) { PutU32LE(p, off, std::bit_cast<uint32_t>(v)); }

// A text field of fixed width: the bytes up to the first 0 (or the whole field).
inline QByteArray Text(const QByteArray& p, int off, int width)
{
    if (off < 0 || off >= p.size())
        return {};
    const QByteArray field = p.mid(off, width);
    const int end = field.indexOf('\0');
    return end < 0 ? field : field.left(end);
}

// Writes text into a fixed field, cut to the width; the rest of the field is filled with fill.
inline void PutText(QByteArray& p, int off, int width, const QByteArray& text, char fill = '\0')
{
    for (int i = 0; i < width; ++i)
        if (off + i < p.size())
            p[off + i] = i < text.size() ? text[i] : fill;
}

} // namespace PacketBytes
