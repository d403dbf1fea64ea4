#pragma once
// A plain RGB pixel canvas that saves itself as the map's stored form (a 24-bit Windows BMP),
// so tools can make map pictures without a display.
#include <QByteArray>
#include <QSize>
#include <cstdint>
#include <vector>

class TMapCanvas {
public:
    TMapCanvas(int width, int height, uint32_t rgb = 0xFFFFFF);

    int Width() const { return m_w; }
    int Height() const { return m_h; }
    uint32_t Pixel(int x, int y) const;      // 0xRRGGBB
    void SetPixel(int x, int y, uint32_t rgb); // outside the canvas: ignored
    void FillRect(int x, int y, int w, int h, uint32_t rgb);
    void FillEllipse(int cx, int cy, int rx, int ry, uint32_t rgb);
    void Line(int x0, int y0, int x1, int y1, int thickness, uint32_t rgb);

    QByteArray ToBmp() const;

private:
    int m_w;
    int m_h;
    std::vector<uint32_t> m_pixels;
};

// The width and height a BMP stream's header announces; an empty size when it is no BMP.
QSize BmpSize(const QByteArray& stream);
