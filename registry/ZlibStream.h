#pragma once
// One zlib stream (RFC 1950: deflate with the zlib header), as the map picture and the stored
// log files are kept.
#include <QByteArray>
#include <QString>

// zlib's default compression level.
QByteArray ZlibCompress(const QByteArray& data);
// False (with zlib's reason in error) when the bytes are not one complete zlib stream.
bool ZlibDecompress(const QByteArray& stream, QByteArray& out, QString* error = nullptr);
