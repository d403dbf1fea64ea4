#pragma once
// The map picture and its stored form: one Windows BMP stream, whatever file the user chose.
// Decoding needs Qt's image readers (QtGui), so this sits with the widgets; the arithmetic it
// shares with the map (gray levels, sizes) is GUI-free in map/.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace TMapPicture {
// Pictures larger than this are refused before they are decoded: the map keeps the picture
// and its gray copy in memory, and a 20000 x 20000 one would take over 3 GB.
constexpr int MaxSide = 16384;
constexpr qint64 MaxPixels = 25'000'000;

// Reads a picture file (any format the image readers know) and makes the stored BMP stream.
// On failure the stream is empty and why says what is wrong (the caller names the file).
QByteArray StreamFromFile(const QString& file, QString* why);
// The BMP stream as an image in 32-bit RGB; a null image (and why) when it cannot be read.
QImage Decode(const QByteArray& stream, QString* why);
// The gray copy: every pixel replaced by its MapGray level.
QImage GrayCopy(const QImage& picture);
} // namespace TMapPicture
