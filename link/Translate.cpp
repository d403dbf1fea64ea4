#include "link/Translate.h"
#include <clocale>
#include <cstdarg>
#include <libintl.h>

namespace {
constexpr const char* kDomain = "core";
QString g_language;
} // namespace

QString Tr(const char* text)
{
    if (!text || !*text)
        return QString(); // gettext maps "" to the catalogue header
    return QString::fromUtf8(dgettext(kDomain, text));
}

QString TrContext(const char* context, const char* text)
{
    // gettext keeps a context as "context\004text"; no translation returns the key itself.
    const QByteArray key = QByteArray(context) + '\004' + text;
    const char* found = dgettext(kDomain, key.constData());
    return found == key.constData() || qstrcmp(found, key.constData()) == 0 ? QString::fromUtf8(text) : QString::fromUtf8(found);
}

QString TrFormat(const char* format, ...)
{
    const QByteArray translated = Tr(format).toUtf8();
    va_list ap;
    va_start(ap, format);
    const QString result = QString::vasprintf(translated.constData(), ap);
    va_end(ap);
    return result;
}

void SetCurrentLanguage(const QString& code)
{
    g_language = code;
}

QString CurrentLanguage()
{
    if (!g_language.isEmpty())
        return g_language;
    const QString sys = QString::fromLocal8Bit(qgetenv("LANGUAGE")).section(QLatin1Char(':'), 0, 0);
    if (!sys.isEmpty())
        return sys;
    const char* msg = std::setlocale(LC_MESSAGES, nullptr);
    const QString loc = msg ? QString::fromLatin1(msg) : QString();
    // "C", "C.UTF-8" and "POSIX" name no language: the program's own texts are English.
    const QString name = loc.section(QLatin1Char('.'), 0, 0);
    return name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX") ? QStringLiteral("en") : name;
}
