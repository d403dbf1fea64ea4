#pragma once
// The installed message catalogues of the domain "core": <localeDir>/<code>/LC_MESSAGES/core.mo.
#include <QString>
#include <QStringList>

namespace CatalogueFiles {
// The codes of the languages with a catalogue, sorted ("de", "fr_BE", ...).
QStringList Languages(const QString& localeDir);
// The catalogue gettext would use for `code` ("de_AT" falls back to "de"); empty when none.
QString FileFor(const QString& localeDir, const QString& code);
// The file is a whole .mo catalogue: its header, tables and every string lie inside the file.
bool Readable(const QString& file);
} // namespace CatalogueFiles
