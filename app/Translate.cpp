#include "app/Translate.h"
#include "registry/TIniFile.h"
#include <QDir>
#include <QFileInfo>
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

QString TrFormat(const char* format, ...)
{
    const QByteArray translated = Tr(format).toUtf8();
    va_list ap;
    va_start(ap, format);
    const QString result = QString::vasprintf(translated.constData(), ap);
    va_end(ap);
    return result;
}

QString StartupLanguage(const QString& binDir)
{
    // Read as the settings code reads and writes it: names match without regard to case.
    const QString file = QDir(binDir).filePath(QStringLiteral("conf/qm7100.ini"));
    if (!QFileInfo::exists(file))
        return QString();
    return TIniFile(file).ReadString(QStringLiteral("Application"), QStringLiteral("Lang"), QStringLiteral("en")).left(5);
}

QString SetupTranslation(const QString& binDir)
{
    std::setlocale(LC_ALL, "");
    const QByteArray localeDir = QFile::encodeName(QDir(binDir).filePath(QStringLiteral("locale")));
    bindtextdomain(kDomain, localeDir.constData());
    bind_textdomain_codeset(kDomain, "UTF-8");

    const QString code = StartupLanguage(binDir);
    if (!code.isEmpty()) {
        // gettext honours LANGUAGE only outside the "C" locale, so fall back to a UTF-8 one.
        const char* current = std::setlocale(LC_MESSAGES, nullptr);
        if (!current || qstrcmp(current, "C") == 0 || qstrcmp(current, "POSIX") == 0)
            std::setlocale(LC_MESSAGES, "C.UTF-8");
        qputenv("LANGUAGE", code.toUtf8());
    }
    g_language = code;
    return code;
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
    return loc.isEmpty() || loc == QLatin1String("C") || loc == QLatin1String("POSIX") ? QStringLiteral("en") : loc.section(QLatin1Char('.'), 0, 0);
}
