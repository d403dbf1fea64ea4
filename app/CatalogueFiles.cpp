/*
 * Finds and checks the core.mo catalogues that sit under a locale directory at <code>/LC_MESSAGES.
 * Languages lists the subdirectories that hold one, and FileFor picks the file for a code with a
 * fallback. Readable reads a file whole and checks that its header and both string tables lie
 * inside it.
 */
#include "app/CatalogueFiles.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {
QString MoPath(const QString& localeDir, const QString& code)
{
    return QDir(localeDir).filePath(code + QStringLiteral("/LC_MESSAGES/core.mo"));
}
} // namespace

QStringList CatalogueFiles::Languages(const QString& localeDir)
{
    QStringList codes;
    // Sorting by name orders the codes, and a directory without a core.mo file is left out.
    const QStringList dirs = QDir(localeDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& code : dirs)
        if (QFileInfo(MoPath(localeDir, code)).isFile())
            codes << code;
    return codes;
}

QString CatalogueFiles::FileFor(const QString& localeDir, const QString& code)
{
    // For "de_AT" this tries "de_AT" and then "de". A code without '_' is tried twice as it
    // stands, and an empty code finds nothing.
    for (const QString& c : {code, code.section(QLatin1Char('_'), 0, 0)}) {
        const QString file = MoPath(localeDir, c);
        if (!c.isEmpty() && QFileInfo(file).isFile())
            return file;
    }
    return QString();
}

bool CatalogueFiles::Readable(const QString& file)
{
    QFile f(file);
    // Files over 64 MiB are refused before anything is read.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024 * 1024)
        return false;
    const QByteArray data = f.readAll();
    const auto size = quint64(data.size());
    if (size < 28)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const quint32 magic = qFromLittleEndian<quint32>(p);
    bool big;
    // The two values are one number in either byte order, and the match sets how word() reads
    // every later field.
    if (magic == 0x950412deu)
        big = false;
    else if (magic == 0xde120495u)
        big = true;
    else
        return false;
    auto word = [&](quint64 at) { return big ? qFromBigEndian<quint32>(p + at) : qFromLittleEndian<quint32>(p + at); };
    if ((word(4) >> 16) > 1)
        return false; // a major revision gettext does not read
    const quint64 count = word(8);
    // Each table holds `count` (length, offset) pairs; each string needs its terminating zero.
    for (const quint64 table : {quint64(word(12)), quint64(word(16))}) {
        // All count pairs of 8 bytes must end inside the file before any pair is read.
        if (table + count * 8 > size)
            return false;
        for (quint64 i = 0; i < count; ++i) {
            const quint64 length = word(table + i * 8);
            const quint64 offset = word(table + i * 8 + 4);
            if (offset + length + 1 > size || p[offset + length] != 0)
                return false;
        }
    }
    return true;
}
