#include "link/Translate.h"
#include "link/TextLocale.h"
#include "link/UntranslatedTexts.h"
#include <clocale>
#include <cstdarg>
#include <libintl.h>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

namespace {
constexpr const char* kDomain = "core";
QString g_language;

Q_LOGGING_CATEGORY(lcTranslate, "qm.translate", QtWarningMsg)

QMutex g_missingLock;
QSet<QByteArray> g_missing;

// gettext hands back the very pointer it was given when the catalogue has no entry.
void NoteMissing(const char* key, const char* found)
{
    if (found != key || g_language.isEmpty() || g_language.startsWith(QLatin1String("en")))
        return;
    const QMutexLocker lock(&g_missingLock);
    if (!g_missing.contains(key)) {
        g_missing.insert(key);
        qCDebug(lcTranslate).noquote() << QStringLiteral("No translation for \"%1\"").arg(QString::fromUtf8(key));
    }
}
} // namespace

QStringList UntranslatedTexts()
{
    const QMutexLocker lock(&g_missingLock);
    QStringList texts;
    for (const QByteArray& t : g_missing)
        texts << QString::fromUtf8(t);
    texts.sort();
    return texts;
}

void ClearUntranslatedTexts()
{
    const QMutexLocker lock(&g_missingLock);
    g_missing.clear();
}

QString Tr(const char* text)
{
    if (!text || !*text)
        return QString(); // gettext maps "" to the catalogue header
    const char* found = dgettext(kDomain, text);
    NoteMissing(text, found);
    return QString::fromUtf8(found);
}

QString TrContext(const char* context, const char* text)
{
    // gettext keeps a context as "context\004text"; no translation returns the key itself.
    const QByteArray key = QByteArray(context) + '\004' + text;
    const char* found = dgettext(kDomain, key.constData());
    NoteMissing(key.constData(), found);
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

QLocale TextLocale()
{
    const QString code = CurrentLanguage();
    if (code.isEmpty() || code.startsWith(QLatin1String("en")))
        return QLocale();
    // A system of the same language keeps its regional form ("de_AT" writes "Jänner").
    const QLocale chosen(code);
    return QLocale().language() == chosen.language() ? QLocale() : chosen;
}
