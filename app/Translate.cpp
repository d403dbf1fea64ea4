#include "app/Translate.h"
#include "app/CatalogueFiles.h"
#include "registry/TIniFile.h"
#include <QDebug>
#include <QDir>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <libintl.h>
#include <memory>

extern "C" int _nl_msg_cat_cntr; // gettext's cache counter: bumped so a new LANGUAGE is seen at once

namespace {
constexpr const char* kDomain = "core";

// "en", or a code whose catalogue is usable; anything else is reported once and becomes "en".
QString UsableLanguage(const QString& localeDir, const QString& code)
{
    if (code.isEmpty() || code.startsWith(QLatin1String("en")))
        return code;
    const QString file = CatalogueFiles::FileFor(localeDir, code);
    if (file.isEmpty()) {
        qWarning().noquote() << QStringLiteral("No catalogue for the language \"%1\" in %2: English is used").arg(code, QDir::toNativeSeparators(localeDir));
        return QStringLiteral("en");
    }
    if (!CatalogueFiles::Readable(file)) {
        qWarning().noquote() << QStringLiteral("The catalogue %1 is damaged: English is used").arg(QDir::toNativeSeparators(file));
        return QStringLiteral("en");
    }
    return code;
}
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
    const QString localeDir = QDir(binDir).filePath(QStringLiteral("locale"));
    bindtextdomain(kDomain, QFile::encodeName(localeDir).constData());
    bind_textdomain_codeset(kDomain, "UTF-8");

    const QString code = UsableLanguage(localeDir, StartupLanguage(binDir));
    if (!code.isEmpty()) {
        // gettext honours LANGUAGE only outside the "C" locale, so fall back to a UTF-8 one.
        const char* current = std::setlocale(LC_MESSAGES, nullptr);
        if (!current || qstrcmp(current, "C") == 0 || qstrcmp(current, "POSIX") == 0)
            std::setlocale(LC_MESSAGES, "C.UTF-8");
        qputenv("LANGUAGE", code.toUtf8());
    }
    ++_nl_msg_cat_cntr;
    SetCurrentLanguage(code);
    return code;
}

void InstallQtTranslations(const QString& code)
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    const QLocale locale = code.isEmpty() ? QLocale::system() : QLocale(code);
    auto qt = std::make_unique<QTranslator>();
    if (!qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    qt->setParent(app); // lives with the application
    QCoreApplication::installTranslator(qt.release());
}
