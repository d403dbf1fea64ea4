#pragma once
// Listing lines a hostile FTP server adds to every directory: names that climb out of the
// tree, absolute paths, Windows separators and drive letters, a NUL, an over-long name, and
// folders of the same kinds. A client must skip every one of them.
#include <QByteArray>
#include <QDateTime>
#include <QList>

namespace TSimHostileListing {

// The raw names offered (files and folders alike).
QList<QByteArray> Names();
// The listing lines, CR LF ended.
QByteArray Lines(const QDateTime& now);

} // namespace TSimHostileListing
