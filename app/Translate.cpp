#include "app/Translate.h"
#include "registry/TIniFile.h"
#include <QDir>
#include <QFileInfo>
#include <clocale>
#include <libintl.h>

namespace {
constexpr const char* kDomain = "core";
} // namespace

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
    SetCurrentLanguage(code);
    return code;
}
