// The language read at start-up from the ini file the settings code writes.
#include "app/Translate.h"
#include "registry/TIniFile.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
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
    EXPECT_EQ(StartupLanguage(dir.path()), QString()) << "no file: the system's language";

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
