// The program started with "de" in its ini file speaks German: main window, device window,
// message boxes and the settings dialog; names that come from the registry stay as they are.
#include "MainFormFixture.h"
#include "app/Translate.h"
#include "app/ui/TMainActions.h"
#include "app/ui/TSettingsForm.h"
#include "config/ui/TDeviceSettingsPart.h"
#include "link/UntranslatedTexts.h"
#include "monitor/ui/DeviceFormFactory.h"
#include "monitor/ui/TDeviceForm.h"
#include "monitor/ui/TTuningPanel.h"
#include "registry/TIniFile.h"
#include "support/Wait.h"
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>

using qmtest::ModalScript;

namespace {
// Before any window exists, the fixture copies the built German catalogue into the temporary
// program folder and names it in the ini file. TearDown reports texts that met no German entry,
// then switches back to English and checks that the switch took effect.
class GermanLanguage : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        // SetupTranslation searches under the program folder it is given, so the catalogue has to
        // sit at locale/de/LC_MESSAGES inside tmp.Dir() for it to be found.
        const QString dir = tmp.Dir() + QStringLiteral("/locale/de/LC_MESSAGES");
        ASSERT_TRUE(QDir().mkpath(dir));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_BIN_DIR "/locale/de/LC_MESSAGES/core.mo"), dir + QStringLiteral("/core.mo")));
        // The ini file must name the language before SetupTranslation reads it. A result of "de"
        // shows that the catalogue was found and loaded, not merely asked for.
        SetLanguage(QStringLiteral("de"));
        ASSERT_EQ(SetupTranslation(tmp.Dir()), QStringLiteral("de"));
        // The untranslated list is emptied here, so TearDown reports only the texts met during
        // this test.
        ClearUntranslatedTexts();
        // Each device window also gets the settings part attached, so the texts of those pages go
        // through the German catalogue as well. The static_cast relies on CreateDeviceForm
        // returning a TDeviceForm.
        TMainForm::SetDeviceWindowFactory([](QWidget*, TDev* dev) {
            TDeviceFormBase* form = CreateDeviceForm(dev);
            TDeviceSettingsPart::Attach(*static_cast<TDeviceForm*>(form));
            return form;
        });
    }
    void TearDown() override
    {
        // Texts handed to Tr() through variables escape the catalogue check; the walk catches them.
        EXPECT_EQ(UntranslatedTexts().join(QLatin1Char('\n')).toStdString(), "") << "texts without a German entry";
        // Restoring English in the ini file and reloading the translation keeps later tests in the
        // same process from starting in German. The Tr("Settings") check proves that the reload
        // took effect.
        TMainForm::SetDeviceWindowFactory({});
        SetLanguage(QStringLiteral("en"));
        SetupTranslation(tmp.Dir());
        EXPECT_EQ(Tr("Settings"), QStringLiteral("Settings"));
    }
    void SetLanguage(const QString& code)
    {
        // Because this helper returns void, a failed ASSERT leaves only the helper, not the
        // calling test.
        ASSERT_TRUE(TIniFile(tmp.Dir() + QStringLiteral("/conf/qm7100.ini")).WriteString(QStringLiteral("Application"), QStringLiteral("Lang"), code));
    }
};
} // namespace

TEST_F(GermanLanguage, MainWindowDeviceWindowAndMessagesSpeakGerman)
{
    auto f = Open();
    EXPECT_EQ(f->Actions()->Action(acSettings)->text(), QStringLiteral("Einstellungen"));
    EXPECT_EQ(f->Actions()->Action(acNewDevice)->text(), QStringLiteral("Neues Gerät"));
    EXPECT_EQ(f->Tree()->headerItem()->text(TDeviceTree::colGroup), QStringLiteral("Gruppe"));
    EXPECT_EQ(f->Tree()->headerItem()->text(TDeviceTree::colStatus), QStringLiteral("Status"));
    // Aliases come from the registry and are looked up by their stored text. If the tree
    // translated them, this search would find nothing.
    QTreeWidgetItem* alpha = Node(*f, QStringLiteral("Alpha"));
    ASSERT_TRUE(alpha) << "registry names stay as they are";
    EXPECT_EQ(alpha->text(TDeviceTree::colMode), QStringLiteral("Monitor"));

    // A message box: text, caption and button.
    ModalScript help({[](QWidget* w) {
        EXPECT_EQ(ModalScript::Text(w), QStringLiteral("Hilfedatei nicht gefunden!"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Fehler"));
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box && box->button(QMessageBox::Ok));
        EXPECT_EQ(box->button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
        ModalScript::Press(w, QMessageBox::Ok);
    }});
    // No help file exists in the temporary folder, so Help shows the German error box handled by
    // the script above. Remaining() of 0 proves that the box was actually shown.
    f->Actions()->Action(acHelp)->trigger();
    EXPECT_EQ(help.Remaining(), 0);

    // The settings dialog offers the installed German catalogue and selects it.
    ModalScript settings({[](QWidget* w) {
        auto* d = qobject_cast<TSettingsForm*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Einstellungen"));
        // Entry 0 is always English as the default. The current entry is the catalogue in use,
        // named in German.
        EXPECT_EQ(d->cbLanguages->itemText(0), QStringLiteral("Englisch (Standard)"));
        EXPECT_EQ(d->cbLanguages->currentText(), QStringLiteral("Deutsch")) << "named in the language in use";
        EXPECT_EQ(d->cbDeviceDblClick->itemText(2), QStringLiteral("Anzeigen und verbinden"));
        // Rejecting the dialog leaves the settings as they were.
        d->reject();
    }});
    f->Actions()->Action(acSettings)->trigger();
    EXPECT_EQ(settings.Remaining(), 0);

    // The device window, not connected.
    f->Tree()->setCurrentItem(alpha);
    f->Actions()->Action(acViewDevice)->trigger();
    auto* window = dynamic_cast<TDeviceForm*>(TDeviceTree::DeviceOf(alpha)->Form());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Alpha"));
    QStringList tabs;
    for (int i = 0; i < window->pcMain->count(); ++i)
        tabs << window->pcMain->tabText(i);
    EXPECT_TRUE(tabs.contains(QStringLiteral("MPX-Hub"))) << tabs.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(tabs.contains(QStringLiteral("Wartung")));
    // The connect button is checked while the device is still disconnected, so its caption is the
    // German for connecting.
    EXPECT_EQ(window->Panel->btnConnect->text(), QStringLiteral("Verbinden"));
}

// Pictures at the windows' smallest sizes, where the longer German texts crowd first: saved
// into $QM_SHOT_DIR when set, else into the test's folder.
TEST_F(GermanLanguage, PicturesAtTheSmallestSizes)
{
    const QByteArray env = qgetenv("QM_SHOT_DIR");
    // An empty or unset QM_SHOT_DIR falls back to a shots folder inside the temporary tree.
    const QString dir = env.isEmpty() ? tmp.Dir() + QStringLiteral("/shots") : QString::fromLocal8Bit(env);
    ASSERT_TRUE(QDir().mkpath(dir));
    const auto save = [&](QWidget* w, const char* name) {
        // Spinning for 300 ms lets layout and painting finish after a resize or page change,
        // before grab() copies the widget. An ASSERT inside this lambda leaves only the lambda.
        qmtest::Spin(300);
        const QPixmap shot = w->grab();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QDir(dir).filePath(QLatin1String(name) + QStringLiteral(".png")))) << name;
    };

    auto f = Open();
    // The size is reduced to the minimum because that is where longer German captions are most
    // likely to be clipped or to overlap.
    f->resize(f->minimumSize());
    f->Tree()->expandAll();
    save(f.get(), "de_main_window");

    // The dialog is given the temporary locale folder, so it lists the copied German catalogue
    // among the languages.
    TSettingsForm settings(tmp.Dir() + QStringLiteral("/locale"), f.get());
    settings.LoadSettings(f->Settings());
    settings.show();
    settings.resize(settings.minimumSizeHint());
    // Page 0 is saved as the general settings and page 1 as the map settings.
    for (int page = 0; page < 2; ++page) {
        settings.SelectPage(page);
        save(&settings, page == 0 ? "de_settings_general" : "de_settings_map");
    }
    settings.close();

    // A Logger shows every page.
    QTreeWidgetItem* bravo = Node(*f, QStringLiteral("Bravo"));
    ASSERT_TRUE(bravo);
    f->Tree()->setCurrentItem(bravo);
    f->Actions()->Action(acViewDevice)->trigger();
    auto* window = dynamic_cast<TDeviceForm*>(TDeviceTree::DeviceOf(bravo)->Form());
    ASSERT_TRUE(window);
    window->resize(window->minimumSize());
    const std::pair<QWidget*, const char*> pages[] = {
        {window->tabMain, "de_device_main"},          {window->tabRDS, "de_device_rds"},
        {window->tabFMSpectrum, "de_device_spectrum"}, {window->tabMPXDev, "de_device_deviation"},
        {window->tabBandAnalyzer, "de_device_band"},   {window->tabScheduler, "de_device_scheduler"},
        {window->tabStatusLog, "de_device_status_log"}, {window->tabMaintenance, "de_device_maintenance"}};
    for (auto [page, name] : pages) {
        // Pages that this window does not hold are skipped rather than failing the test.
        if (window->pcMain->indexOf(page) < 0)
            continue;
        window->pcMain->setCurrentWidget(page);
        save(window, name);
    }

    // The longer German captions of the commands leave the presets their room.
    QStringList overlapping;
    // Only direct children of the panel are compared, each visible pair once (j starts after i).
    // Each overlap is recorded as name/name, so a failure lists the colliding buttons.
    const QList<QAbstractButton*> buttons = window->Panel->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < buttons.size(); ++i)
        for (int j = i + 1; j < buttons.size(); ++j)
            if (buttons[i]->isVisible() && buttons[j]->isVisible() && buttons[i]->geometry().intersects(buttons[j]->geometry()))
                overlapping << buttons[i]->objectName() + QLatin1Char('/') + buttons[j]->objectName();
    EXPECT_EQ(overlapping.join(QLatin1Char(' ')).toStdString(), "");
}
