// A receiver's FTP directory listing, as a hostile or broken server may send it: any lines,
// any names. Input: the listed directory's name up to a NUL byte, then the listing.
#include "fuzz/FuzzTarget.h"
#include "logs/TFTPSpider.h"

QM_FUZZ_TARGET(ftp_listing)
{
    QmFuzz::TInput in(data, size);
    const QByteArray dirBytes = in.Piece(0);
    const QString dir = dirBytes.isEmpty() ? QStringLiteral("\\") : QLatin1Char('\\') + QString::fromLatin1(dirBytes);
    const QByteArray listing = in.Rest();

    int skipped = 0;
    const QList<TFTPEntry> entries = TFTPSpider::ParseListing(listing, dir, [&](const QByteArray& line, const QString& why) {
        QM_FUZZ_CHECK(!why.isEmpty());
        QM_FUZZ_CHECK(listing.contains(line));
        ++skipped;
    });
    QM_FUZZ_CHECK(entries.size() + skipped <= listing.count('\n') + 1);
    const QByteArray path = dir == QLatin1String("\\") ? QByteArrayLiteral("\\") : dir.toLatin1() + '\\';
    for (const TFTPEntry& e : entries) {
        // Whatever the server says, a name stays one safe part of a path under the listed folder.
        QM_FUZZ_CHECK(!e.Name.isEmpty() && e.Name.size() <= 255);
        QM_FUZZ_CHECK(e.Name != "." && e.Name != "..");
        for (const char c : e.Name)
            QM_FUZZ_CHECK(c != '\\' && c != '/' && c != ':' && uchar(c) >= 0x20);
        QM_FUZZ_CHECK(!e.Name.endsWith('.') && e.Name.trimmed() == e.Name);
        QM_FUZZ_CHECK(e.Path == path);
        QM_FUZZ_CHECK(e.Size >= 0);
        QM_FUZZ_CHECK((e.Flags & ~efDirectory) == 0);
        QM_FUZZ_CHECK(!(e.Flags & efDirectory) || e.Size == 0);
    }

    QList<TFTPEntry> sorted = entries;
    TFTPSpider::Sort(sorted);
    QM_FUZZ_CHECK(sorted.size() == entries.size());
}
