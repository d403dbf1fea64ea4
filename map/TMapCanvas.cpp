/*
 * Draws into a row-major grid of 0xRRGGBB words, m_w by m_h, and writes it out as an uncompressed
 * 24-bit BMP byte stream; BmpSize reads the width and height back from such a stream's header.
 * Every drawing call clips to the grid: SetPixel drops outside points, FillRect clips its bounds,
 * and FillEllipse and Line plot through SetPixel. The little-endian helpers Put16, Put32 and Get32
 * serve both the writer and the reader.
 */
#include "map/TMapCanvas.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>

// Negative sizes become 0, giving an empty grid whose ToBmp holds only the headers.
TMapCanvas::TMapCanvas(int width, int height, uint32_t rgb)
    : m_w(std::max(0, width))
    , m_h(std::max(0, height))
    , m_pixels(size_t(m_w) * size_t(m_h), rgb)
{
}

uint32_t TMapCanvas::Pixel(int x, int y) const
{
    return x < 0 || y < 0 || x >= m_w || y >= m_h ? 0 : m_pixels[size_t(y) * size_t(m_w) + size_t(x)];
}

void TMapCanvas::SetPixel(int x, int y, uint32_t rgb)
{
    if (x >= 0 && y >= 0 && x < m_w && y < m_h)
        m_pixels[size_t(y) * size_t(m_w) + size_t(x)] = rgb;
}

void TMapCanvas::FillRect(int x, int y, int w, int h, uint32_t rgb)
{
    // Both ranges are clipped to the grid; a zero or negative w or h leaves the loops empty.
    for (int j = std::max(0, y); j < std::min(m_h, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(m_w, x + w); ++i)
            m_pixels[size_t(j) * size_t(m_w) + size_t(i)] = rgb;
}

void TMapCanvas::FillEllipse(int cx, int cy, int rx, int ry, uint32_t rgb)
{
    if (rx <= 0 || ry <= 0)
        return;
    // Tests each cell of the bounding box against the ellipse equation, edge included: rx = ry = 1
    // fills the centre and its four neighbours but not the corners.
    for (int j = -ry; j <= ry; ++j)
        for (int i = -rx; i <= rx; ++i)
            if (double(i) * i / (double(rx) * rx) + double(j) * j / (double(ry) * ry) <= 1.0)
                SetPixel(cx + i, cy + j, rgb);
}

void TMapCanvas::Line(int x0, int y0, int x1, int y1, int thickness, uint32_t rgb)
{
    // One sample per pixel along the longer axis: (0,0) to (4,2) gives steps 4 and t = 0, 0.25 …
    // 1, and at s = 1 y = 0.5 rounds up to 1. Equal ends give steps 0, so t stays 0 and one point
    // is plotted.
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    // Thickness 0 or 1 plots one pixel per step; thickness 3 stamps a disc of radius 1.
    const int r = std::max(0, thickness / 2);
    for (int s = 0; s <= steps; ++s) {
        const double t = steps ? double(s) / steps : 0.0;
        const int x = int(std::lround(x0 + (x1 - x0) * t));
        const int y = int(std::lround(y0 + (y1 - y0) * t));
        if (r == 0)
            SetPixel(x, y, rgb);
        else
            FillEllipse(x, y, r, r, rgb);
    }
}

namespace {
void Put16(QByteArray& b, int at, uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
void Put32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
uint32_t Get32(const QByteArray& b, int at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}
} // namespace

QByteArray TMapCanvas::ToBmp() const
{
    // Each row is padded to a multiple of 4 bytes: width 5 needs 15 bytes and is stored as 18.
    const int row = (m_w * 3 + 3) / 4 * 4;
    const int headers = 14 + 40;
    QByteArray b(headers + row * m_h, '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, uint32_t(b.size()));
    Put32(b, 10, uint32_t(headers));
    Put32(b, 14, 40);
    Put32(b, 18, uint32_t(m_w));
    Put32(b, 22, uint32_t(m_h)); // positive: rows bottom-up
    Put16(b, 26, 1);
    Put16(b, 28, 24);
    Put32(b, 34, uint32_t(row * m_h));
    Put32(b, 38, 2835); // 72 dpi
    Put32(b, 42, 2835);
    for (int y = 0; y < m_h; ++y) {
        // Rows are written in reverse, so canvas row 0 lands last in the stream.
        char* out = b.data() + headers + size_t(m_h - 1 - y) * size_t(row);
        for (int x = 0; x < m_w; ++x) {
            const uint32_t p = m_pixels[size_t(y) * size_t(m_w) + size_t(x)];
            out[3 * x] = char(p & 0xFF);
            out[3 * x + 1] = char((p >> 8) & 0xFF);
            out[3 * x + 2] = char((p >> 16) & 0xFF);
        }
    }
    return b;
}

QSize BmpSize(const QByteArray& stream)
{
    // 26 bytes cover the signature, the header size and the width and height fields read below.
    if (stream.size() < 26 || !stream.startsWith("BM"))
        return {};
    const uint32_t header = Get32(stream, 14);
    if (header == 12) // the old core header: 16-bit sizes
        return QSize(uint8_t(stream[18]) | (uint8_t(stream[19]) << 8), uint8_t(stream[20]) | (uint8_t(stream[21]) << 8));
    const int32_t w = int32_t(Get32(stream, 18));
    const int32_t h = int32_t(Get32(stream, 22));
    // INT32_MIN has no positive int32 form; a negative height marks a top-down BMP, so only its
    // magnitude is returned.
    if (w <= 0 || h == 0 || h == INT32_MIN)
        return {};
    return QSize(w, std::abs(h));
}
