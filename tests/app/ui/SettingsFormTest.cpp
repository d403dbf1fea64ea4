// The program's "Settings" dialog and command: what it reads and stores, its language list,
// and the layout it re-applies to the main window at once.
#include "MainFormFixture.h"
#include "app/LanguageNames.h"
#include "app/ui/TMainActions.h"
#include "app/ui/TMainMap.h"
#include "app/ui/TSettingsForm.h"
#include "link/Translate.h"
#include "map/TDeviceManagerAdaptor.h"
#include "registry/TIniFile.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

using qmtest::ModalScript;

namespace {
// A locale folder with catalogues (the files only need to exist to be listed).
void AddCatalogue(const QString& localeDir, const QString& code)
{
    // Catalogues sit at <locale>/<code>/LC_MESSAGES/core.mo. The built German catalogue is copied
    // for every code, because only the file's presence matters for listing.
    const QString dir = localeDir + QLatin1Char('/') + code + QStringLiteral("/LC_MESSAGES");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString built = QStringLiteral(QM_BIN_DIR "/locale/de/LC_MESSAGES/core.mo");
    ASSERT_TRUE(QFile::copy(built, dir + QStringLiteral("/core.mo"))) << built.toStdString();
}

// Collects each device's marker ShowName flag in registry order, so a whole vector can be compared
// at once.
std::vector<bool> NamesShown(TMainForm& f)
{
    std::vector<bool> shown;
    for (int i = 0; i < f.Registry()->Count(); ++i)
        shown.push_back(f.MainMap()->Adaptor()->ItemOf(f.Registry()->Devices(i))->ShowName());
    return shown;
}
} // namespace

TEST(LanguageNames, TableAndInstalledCatalogues)
{
    // Known codes map to English names, and a regional code has its own entry. An unknown code, an
    // empty code, a known language with an unlisted region (de_XX) and an upper-case code (DE) all
    // give an empty name.
    const std::pair<const char*, const char*> names[] = {
        {"de", "German"}, {"aa", "Afar"}, {"zu", "Zulu"}, {"de_CH", "Swiss German"}, {"fr_BE", "Walloon"},
        {"pt_BR", "Brazilian Portuguese"}, {"xx", ""}, {"", ""}, {"de_XX", ""}, {"DE", ""},
    };
    for (const auto& [code, name] : names)
        EXPECT_EQ(LanguageName(QString::fromLatin1(code)), QString::fromLatin1(name)) << code;

    QTemporaryDir dir;
    const QString locale = dir.filePath(QStringLiteral("locale"));
    // The locale folder does not exist yet, so only the built-in English entry is listed, and any
    // code falls back to index 0.
    TLanguageChoices none = LanguageChoices(locale);
    EXPECT_EQ(none.Codes, QStringList {QStringLiteral("en")});
    EXPECT_EQ(none.Names, QStringList {QStringLiteral("English (default)")});
    EXPECT_EQ(none.IndexOf(QStringLiteral("de")), 0);

    AddCatalogue(locale, QStringLiteral("fr_BE"));
    AddCatalogue(locale, QStringLiteral("de"));
    // A language folder with no core.mo inside is not listed.
    ASSERT_TRUE(QDir().mkpath(locale + QStringLiteral("/it/LC_MESSAGES"))); // no catalogue inside
    const TLanguageChoices c = LanguageChoices(locale);
    // English comes first, then de before fr_BE, although fr_BE was created first.
    EXPECT_EQ(c.Codes, (QStringList {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("fr_BE")}));
    EXPECT_EQ(c.Names, (QStringList {QStringLiteral("English (default)"), QStringLiteral("German"), QStringLiteral("Walloon")}));
    // Only the first two characters of the asked code are used: de_AT gives de at index 1. For
    // fr_BE, fr matches nothing because the listed code is fr_BE whole, so the result is 0. For
    // en_GB, en gives 0.
    EXPECT_EQ(c.IndexOf(QStringLiteral("de_AT")), 1) << "compared by the first two characters";
    EXPECT_EQ(c.IndexOf(QStringLiteral("fr_BE")), 0) << "a regional code never matches two characters";
    EXPECT_EQ(c.IndexOf(QStringLiteral("en_GB")), 0);
}

TEST(SettingsForm, LoadsStoresAndRestoresDefaults)
{
    QTemporaryDir dir;
    AddCatalogue(dir.filePath(QStringLiteral("locale")), QStringLiteral("de"));
    TSettingsForm form(dir.filePath(QStringLiteral("locale")));
    // Two pages, and the second tree node is the Map page.
    EXPECT_EQ(form.pcPages->count(), 2);
    EXPECT_EQ(form.tvPages->topLevelItem(1)->text(0), QStringLiteral("Map"));
    form.SelectPage(1);
    EXPECT_EQ(form.pcPages->currentIndex(), 1);
    EXPECT_EQ(form.cbLanguages->currentIndex(), 0);

    TCommonSettings s;
    // Placement 0 shows as the Right button; the default record's value, checked after Default
    // below, is 1 (Bottom).
    s.SetMapPlacement(0);
    s.SetDeviceDblClick(1);
    s.SetGroupDblClick(3);
    s.SetHideNames(true);
    s.SetLang(QStringLiteral("en"));
    form.LoadSettings(s);
    EXPECT_TRUE(form.rbMapRight->isChecked());
    EXPECT_FALSE(form.rbMapBottom->isChecked());
    // The double-click choices are combo indexes: device 1 is View and group 3 is Download.
    EXPECT_EQ(form.cbDeviceDblClick->currentText(), QStringLiteral("View"));
    EXPECT_EQ(form.cbGroupDblClick->currentText(), QStringLiteral("Download"));
    EXPECT_TRUE(form.cbMapHideNames->isChecked());

    form.cbLanguages->setCurrentIndex(1);
    // Stores over a copy, then restores the language, so the byte comparison proves the form
    // changed only the language.
    TCommonSettings back = s;
    form.StoreSettings(back);
    EXPECT_EQ(back.Lang(), QStringLiteral("de"));
    back.SetLang(s.Lang());
    EXPECT_EQ(back.ToBytes(), s.ToBytes()) << "nothing else changes";

    // Default, pressed on the General page: the record's defaults on every page; the language stays.
    form.SelectPage(0);
    // Default resets the controls on every page to a default TCommonSettings, but the language
    // combo keeps German.
    form.btnDefault->click();
    form.StoreSettings(back);
    const TCommonSettings d;
    EXPECT_EQ(back.MapPlacement(), 1);
    EXPECT_EQ(back.DeviceDblClick(), d.DeviceDblClick());
    EXPECT_EQ(back.GroupDblClick(), d.GroupDblClick());
    EXPECT_FALSE(back.HideNames());
    EXPECT_EQ(back.Lang(), QStringLiteral("de"));

    // There is no message when the new code equals the current one or shares its first two
    // characters; switching from en to de gives one.
    EXPECT_TRUE(LanguageChangeMessage(QStringLiteral("de"), QStringLiteral("de")).isEmpty());
    EXPECT_TRUE(LanguageChangeMessage(QStringLiteral("de"), QStringLiteral("de_AT")).isEmpty());
    EXPECT_FALSE(LanguageChangeMessage(QStringLiteral("en"), QStringLiteral("de")).isEmpty());
}

TEST_F(MainFormFixture, SettingsApplyTheLayoutAtOnceAndTheLanguageAtTheNextStart)
{
    // A German catalogue in the fixture's locale folder makes the dialog offer German at index 1.
    AddCatalogue(tmp.Dir() + QStringLiteral("/locale"), QStringLiteral("de"));
    int treeWidth = 0;
    {
        auto f = Open();
        EXPECT_EQ(f->Splitter()->orientation(), Qt::Vertical) << "Bottom by default";
        EXPECT_EQ(NamesShown(*f), (std::vector<bool> {true, true, true}));
        // The tree's width is taken while the map is at the bottom and the tree spans the window;
        // this value must be stored unchanged after the map moves right.
        treeWidth = f->Tree()->width();

        // Cancel changes nothing.
        const QByteArray before = f->Settings().ToBytes();
        // Each handler takes one modal widget in turn. Remaining counts the handlers not yet used,
        // and Unexpected must stay empty, meaning no other modal appeared.
        ModalScript cancel({[](QWidget* w) {
            auto* d = qobject_cast<TSettingsForm*>(w);
            ASSERT_NE(d, nullptr);
            // A change made in a rejected dialog must not reach the settings or the layout.
            d->rbMapRight->setChecked(true);
            d->reject();
        }});
        f->Actions()->Action(acSettings)->trigger();
        EXPECT_EQ(cancel.Remaining(), 0);
        EXPECT_EQ(f->Settings().ToBytes(), before);
        EXPECT_EQ(f->Splitter()->orientation(), Qt::Vertical);

        // Choosing the language in use says nothing.
        ModalScript same({[](QWidget* w) {
            auto* d = qobject_cast<TSettingsForm*>(w);
            ASSERT_NE(d, nullptr);
            // Accepting with English still selected opens no language message box.
            d->accept();
        }});
        f->Actions()->Action(acSettings)->trigger();
        EXPECT_EQ(same.Remaining(), 0);
        EXPECT_TRUE(same.Unexpected.isEmpty());
        EXPECT_EQ(f->Settings().Lang(), QStringLiteral("en"));

        // The first handler edits the dialog; the second answers the restart notice that accepting
        // a new language raises.
        ModalScript script({[](QWidget* w) {
                                auto* d = qobject_cast<TSettingsForm*>(w);
                                ASSERT_NE(d, nullptr);
                                EXPECT_TRUE(d->rbMapBottom->isChecked());
                                EXPECT_EQ(d->cbLanguages->currentText(), QStringLiteral("English (default)"));
                                d->rbMapRight->setChecked(true);
                                d->cbMapHideNames->setChecked(true);
                                d->cbDeviceDblClick->setCurrentIndex(0);
                                d->cbGroupDblClick->setCurrentIndex(3);
                                d->cbLanguages->setCurrentIndex(1);
                                d->accept();
                            },
                            [](QWidget* w) {
                                EXPECT_EQ(ModalScript::Text(w), QStringLiteral("New Language will take effect when program is restarted."));
                                ModalScript::Press(w, QMessageBox::Ok);
                            }});
        f->Actions()->Action(acSettings)->trigger();
        EXPECT_EQ(script.Remaining(), 0);
        EXPECT_TRUE(script.Unexpected.isEmpty());
        EXPECT_EQ(f->Splitter()->orientation(), Qt::Horizontal);
        // Hiding names turns off ShowName on every marker at once, without a restart.
        EXPECT_EQ(NamesShown(*f), (std::vector<bool> {false, false, false}));
        EXPECT_EQ(f->Settings().DeviceDblClick(), 0);
        EXPECT_EQ(f->Settings().GroupDblClick(), 3);
        EXPECT_EQ(f->Settings().Lang(), QStringLiteral("de"));
        EXPECT_EQ(f->Settings().TreeWidth(), treeWidth) << "the tree keeps the full width it had at the top";
        // The running translation stays English; only the stored Lang changes.
        EXPECT_EQ(CurrentLanguage().left(2), QStringLiteral("en")) << "the language changes only at the next start";
    }
    // After the form is destroyed, the ini file's Application section holds Lang=de.
    EXPECT_EQ(TIniFile(tmp.Ini()).ReadString(QStringLiteral("Application"), QStringLiteral("Lang")),
              QStringLiteral("de"));
    auto f = Open();
    // The layout and hidden names are applied again when the form is reopened.
    EXPECT_EQ(f->Splitter()->orientation(), Qt::Horizontal);
    EXPECT_EQ(NamesShown(*f), (std::vector<bool> {false, false, false}));
}
