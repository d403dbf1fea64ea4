/*
 * Turns a user's picture file into the stored BMP stream, and that stream back into a 32-bit RGB
 * image with its gray copy. StreamFromFile and Decode both go through Read, which checks the
 * announced size, decodes, checks the decoded size again and converts. Complete then rejects data
 * that ends early, which some readers would otherwise pad silently. Every failure returns an empty
 * result and a reason through why.
 */
#include "map/ui/TMapPicture.h"
#include "link/Translate.h"
#include "map/TMapModel.h"
#include <QBuffer>
#include <QFile>
#include <cstdlib>
#include <QImageReader>

namespace {
// Checks the size a reader announces before anything is decoded.
bool SizeAcceptable(const QSize& size, QString* why)
{
    // A reader that cannot tell the size gives an invalid size, so it is refused here like an
    // empty one.
    if (!size.isValid() || size.isEmpty()) {
        *why = Tr("The picture is empty");
        return false;
    }
    // The area is multiplied in 64 bits. Each side can pass while the area fails: 16384 x 1600 is
    // 26,214,400 pixels, which is over MaxPixels.
    if (size.width() > TMapPicture::MaxSide || size.height() > TMapPicture::MaxSide ||
        qint64(size.width()) * size.height() > TMapPicture::MaxPixels) {
        *why = TrFormat("The picture is too large (%d x %d)", size.width(), size.height());
        return false;
    }
    return true;
}

// Reads a little-endian 32-bit value: bytes 01 02 03 04 starting at at give 0x04030201.
uint32_t Le32(const QByteArray& b, int at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}

// Some readers fill a file cut short with grey instead of failing; a map must be whole.
bool Complete(const QByteArray& data, const QByteArray& format)
{
    if (format == "jpeg" || format == "jpg") {
        // The end-of-image marker, allowing the padding some writers add after it.
        const int eoi = int(data.lastIndexOf(QByteArrayView("\xFF\xD9", 2)));
        return eoi >= 0 && data.size() - eoi <= 1024;
    }
    if (format == "png")
        return data.contains("IEND");
    if (format == "bmp" && data.size() >= 54) {
        const uint32_t pixels = Le32(data, 10);
        const int32_t w = int32_t(Le32(data, 18));
        const int32_t h = int32_t(Le32(data, 22));
        const int bpp = uint8_t(data[28]) | (uint8_t(data[29]) << 8);
        const uint32_t compression = Le32(data, 30);
        if (compression != 0 && compression != 3)
            return true; // run-length rows have no fixed size; the reader checks them
        // Rows are padded to whole 32-bit words. Width 3 at 24 bits is 72 bits, and (72 + 31) / 32
        // = 3 words, which is 12 bytes. The height is negative for top-down rows, hence abs.
        const qint64 row = ((qint64(std::abs(w)) * bpp + 31) / 32) * 4;
        // The pixel rows, starting at their recorded offset, must fit inside the data.
        return qint64(pixels) + row * std::abs(qint64(h)) <= data.size();
    }
    return true;
}

QImage Read(QImageReader& reader, QString* why)
{
    if (!reader.canRead()) {
        *why = Tr("Unknown or damaged picture format");
        return {};
    }
    // The size is checked before decoding so an oversized picture is never allocated. It is
    // checked again on the result, because the size a reader announces need not match what it
    // decodes.
    if (!SizeAcceptable(reader.size(), why))
        return {};
    QImage image = reader.read();
    if (image.isNull()) {
        *why = reader.errorString();
        return {};
    }
    if (!SizeAcceptable(image.size(), why))
        return {};
    return image.convertToFormat(QImage::Format_RGB32);
}
} // namespace

namespace TMapPicture {

QByteArray StreamFromFile(const QString& file, QString* why)
{
    // why may be null; pointing it at a local lets the helpers write the reason without checking.
    QString dummy;
    if (!why)
        why = &dummy;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = in.errorString();
        return {};
    }
    // Even a compressed picture of the largest accepted size is far below this.
    if (in.size() > 512LL * 1024 * 1024) {
        *why = Tr("The picture is too large");
        return {};
    }
    // The file is read once into memory, so the reader and Complete see the same bytes.
    QBuffer buffer;
    buffer.setData(in.readAll());
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.canRead() ? reader.format().toLower() : QByteArray(); // gone after read()
    const QImage image = Read(reader, why);
    if (image.isNull())
        return {};
    if (!Complete(buffer.data(), format)) {
        *why = Tr("The picture file is incomplete");
        return {};
    }
    QByteArray stream;
    QBuffer out(&stream);
    out.open(QIODevice::WriteOnly);
    // Re-encoding as BMP means every stored picture can be read by Decode, which accepts only BMP.
    if (!image.save(&out, "BMP")) {
        *why = Tr("The picture cannot be converted");
        return {};
    }
    return stream;
}

QImage Decode(const QByteArray& stream, QString* why)
{
    QString dummy;
    if (!why)
        why = &dummy;
    QBuffer buffer;
    buffer.setData(stream);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    QImage image = Read(reader, why);
    // The completeness check runs only after a successful decode, so the reader's own error
    // message is kept when decoding fails.
    if (!image.isNull() && !Complete(stream, "bmp")) {
        *why = Tr("The picture is incomplete");
        return {};
    }
    return image;
}

QImage GrayCopy(const QImage& picture)
{
    QImage gray = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < gray.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(gray.scanLine(y));
        for (int x = 0; x < gray.width(); ++x) {
            const int g = MapGray(qRed(row[x]), qGreen(row[x]), qBlue(row[x]));
            row[x] = qRgb(g, g, g);
        }
    }
    return gray;
}

} // namespace TMapPicture
