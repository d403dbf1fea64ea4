// The language read at start-up from the ini file the settings code writes.
#include "app/Translate.h"
#include "link/TextLocale.h"
#include "link/UntranslatedTexts.h"
#include "registry/TIniFile.h"
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {
// Creates conf/ and replaces conf/qm7100.ini with exactly these bytes. A failed ASSERT here
// returns from the helper only, not from the test.
void WriteIni(const QTemporaryDir& dir, const QByteArray& text)
{
    QDir(dir.path()).mkpath(QStringLiteral("conf"));
    QFile f(dir.filePath(QStringLiteral("conf/qm7100.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}
} // namespace

TEST(StartupLanguage, ReadsTheKeyWhateverTheCaseOfItsNames)
{
    QTemporaryDir dir;
    // An empty code means the system's language.
    EXPECT_EQ(StartupLanguage(dir.path()), QString()) << "no file: the system's language";

    // Section and key names match in any case. Longer codes are cut to language and region, so
    // pt_BR_long gives pt_BR. A file without the key gives "en", not the empty code.
    const struct {
        QByteArray ini;
        QString code;
    } cases[] = {
        {"[Application]\r\nLang=de\r\n", QStringLiteral("de")},
        {"[APPLICATION]\r\nlang=fr_BE\r\n", QStringLiteral("fr_BE")},
        {"[application]\nLANG=pt_BR_long\n", QStringLiteral("pt_BR")},
        {"[Application]\r\nOther=1\r\n", QStringLiteral("en")},
    };
    for (const auto& c : cases) {
        WriteIni(dir, c.ini);
        EXPECT_EQ(StartupLanguage(dir.path()), c.code) << c.ini.toStdString();
    }

    // What the settings code writes is what start-up reads.
    WriteIni(dir, "[APPLICATION]\r\nLANG=xx\r\n");
    ASSERT_TRUE(TIniFile(dir.filePath(QStringLiteral("conf/qm7100.ini"))).WriteString(QStringLiteral("Application"), QStringLiteral("Lang"), QStringLiteral("it")));
    EXPECT_EQ(StartupLanguage(dir.path()), QStringLiteral("it"));
}

namespace {
QStringList g_warnings;
// Keeps warnings only, so the per-case count ignores other message levels.
void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}
} // namespace

// A code with no usable catalogue (none installed, cut short, not a catalogue) falls back to
// English with one warning naming the problem; the program goes on.
TEST(StartupLanguage, FallsBackToEnglishWhenTheCatalogueIsMissingOrDamaged)
{
    // QM_BIN_DIR is given at build time. The catalogue is read once and copied into the temporary
    // tree for each case.
    QFile built(QStringLiteral(QM_BIN_DIR "/locale/de/LC_MESSAGES/core.mo"));
    ASSERT_TRUE(built.open(QIODevice::ReadOnly)) << "the German catalogue is built beside the program";
    const QByteArray mo = built.readAll();
    QTemporaryDir dir;
    const QString moDir = dir.filePath(QStringLiteral("locale/de/LC_MESSAGES"));
    ASSERT_TRUE(QDir().mkpath(moDir));
    const auto install = [&](const QByteArray& bytes) {
        QFile f(moDir + QStringLiteral("/core.mo"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };

    // Each case gives the code written to the ini file, the catalogue to install or none, the code
    // expected in use, the expected translation of "Settings", and part of the single warning, or
    // null for none.
    const struct {
        const char* what;
        QByteArray lang;
        std::optional<QByteArray> catalogue;
        QString code;
        const char* settings;
        const char* warning;
    } cases[] = {
        {"whole catalogue", "de", mo, QStringLiteral("de"), "Einstellungen", nullptr},
        {"regional code, language catalogue", "de_AT", mo, QStringLiteral("de_AT"), "Einstellungen", nullptr},
        {"no catalogue for the code", "xx", mo, QStringLiteral("en"), "Settings", "No catalogue"},
        {"no catalogue installed", "de", std::nullopt, QStringLiteral("en"), "Settings", "No catalogue"},
        {"cut short", "de", mo.left(mo.size() / 2), QStringLiteral("en"), "Settings", "damaged"},
        {"empty file", "de", QByteArray(), QStringLiteral("en"), "Settings", "damaged"},
        {"not a catalogue", "de", QByteArray(4096, 'x'), QStringLiteral("en"), "Settings", "damaged"},
        {"English", "en", mo, QStringLiteral("en"), "Settings", nullptr},
    };
    const QtMessageHandler previous = qInstallMessageHandler(CollectWarnings);
    for (const auto& c : cases) {
        // The file is removed first, so the cases without a catalogue start with none.
        QFile::remove(moDir + QStringLiteral("/core.mo"));
        if (c.catalogue)
            install(*c.catalogue);
        WriteIni(dir, "[Application]\r\nLang=" + c.lang + "\r\n");
        g_warnings.clear();
        // The code returned and the current language must agree with the text Tr actually gives.
        EXPECT_EQ(SetupTranslation(dir.path()), c.code) << c.what;
        EXPECT_EQ(CurrentLanguage(), c.code) << c.what;
        EXPECT_EQ(Tr("Settings"), QString::fromUtf8(c.settings)) << c.what;
        if (c.warning) {
            ASSERT_EQ(g_warnings.size(), 1) << c.what;
            EXPECT_TRUE(g_warnings[0].contains(QLatin1String(c.warning))) << g_warnings[0].toStdString();
        } else {
            EXPECT_TRUE(g_warnings.isEmpty()) << c.what;
        }
    }
    qInstallMessageHandler(previous);
}

// In German, dates name their months in German, and a text handed to Tr() that the catalogue
// lacks is noted (texts that reach Tr() through variables escape the catalogue check).
TEST(StartupLanguage, GermanDatesAndTextsWithoutAnEntryAreNoted)
{
    QTemporaryDir dir;
    const QString moDir = dir.filePath(QStringLiteral("locale/de/LC_MESSAGES"));
    ASSERT_TRUE(QDir().mkpath(moDir));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QM_BIN_DIR "/locale/de/LC_MESSAGES/core.mo"), moDir + QStringLiteral("/core.mo")));
    WriteIni(dir, "[Application]\r\nLang=de\r\n");
    ASSERT_EQ(SetupTranslation(dir.path()), QStringLiteral("de"));
    // Starts an empty list, so only the lookups below are noted.
    ClearUntranslatedTexts();

    EXPECT_EQ(Tr("Settings"), QStringLiteral("Einstellungen"));
    EXPECT_EQ(Tr("No such text in any catalogue"), QStringLiteral("No such text in any catalogue"));
    EXPECT_EQ(TrContext("nowhere", "Settings"), QStringLiteral("Settings"));
    // Texts are noted in order of lookup. A text with a context is noted as the context, the \x04
    // separator, then the text.
    EXPECT_EQ(UntranslatedTexts(), QStringList({QStringLiteral("No such text in any catalogue"), QStringLiteral("nowhere\x04Settings")}));
    // Runs only off a German system, so a German month name proves TextLocale follows the chosen
    // language.
    if (QLocale().language() != QLocale::German)
        EXPECT_EQ(TextLocale().toString(QDate(2026, 3, 1), QStringLiteral("d. MMMM yyyy")), QStringLiteral("1. März 2026"));

    WriteIni(dir, "[Application]\r\nLang=en\r\n");
    ASSERT_EQ(SetupTranslation(dir.path()), QStringLiteral("en"));
    ClearUntranslatedTexts();
    EXPECT_EQ(Tr("No such text in any catalogue"), QStringLiteral("No such text in any catalogue"));
    // With English nothing is noted, and the text locale is the default one.
    EXPECT_TRUE(UntranslatedTexts().isEmpty()) << "English needs no catalogue";
    EXPECT_EQ(TextLocale(), QLocale());
}
