// The program qm7100: checks its databases, makes sure it runs once per user, shows the
// splash while the main window loads the registry, and runs until the main window closes.
#include "app/TSingleInstance.h"
#include "app/TTermSignal.h"
#include "app/Translate.h"
#include "app/ui/TBaseForm.h"
#include "app/ui/TIcons.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TSplash.h"
#include "app/ui/TTimeredForm.h"
#include "config/ui/TDeviceSettingsForm.h"
#include "config/ui/TDeviceSettingsPart.h"
#include "monitor/ui/DeviceFormFactory.h"
#include "monitor/ui/TDeviceForm.h"
#include "monitor/ui/TDeviceFormServices.h"
#include "registry/DatabaseSetup.h"
#include "registry/FbError.h"
#include <QApplication>
#include <QFileInfo>
#include <QProxyStyle>
#include <QTimer>

namespace {
// Hints come up after 250 ms.
class TAppStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* ret) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return 250;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString dir = DatabaseSetup::ProgramDir();
    InstallQtTranslations(SetupTranslation(dir));

    bool missing = false;
    for (const QString& file : {DatabaseSetup::ConfigDbFile(dir), DatabaseSetup::LogDbFile(dir)}) {
        if (!QFileInfo::exists(file)) {
            TBaseForm::MessageBox(Tr("Database missing or corrupt!"), mkError, mbOK);
            missing = true;
        }
    }
    if (missing)
        return 1;

    TSingleInstance instance;
    switch (instance.Check()) {
    case TSingleInstance::siOtherRunning:
        return 0; // the running one comes to the front
    case TSingleInstance::siFailed:
        return 1;
    case TSingleInstance::siFirst:
        break;
    }

    InitResources();
    QApplication::setStyle(new TAppStyle);
    QApplication::setWindowIcon(AppIcon());
    QApplication::setApplicationName(QStringLiteral("QM7100"));

    TSplash splash;
    splash.SetPicture(TSplash::AboutPicture());
    splash.SetTextPosition(240);
    splash.SetText(Tr("Starting"));
    splash.AddVersionLabel();
    splash.ShowSplash();

    // Device windows: made by the monitoring part, speaking through the program's services.
    TDeviceFormServices services;
    static_assert(int(fmConfirmation) == int(mkConfirmation) && int(fbCancel) == int(mbCancel) && int(fbOK) == int(mbOK));
    services.MessageBox = [](const QString& text, TFormMsgKind kind, int buttons) {
        return int(TBaseForm::MessageBox(text, TMsgKind(kind), buttons));
    };
    TDeviceFormServices::Install(services);
    TMainForm::SetDeviceWindowFactory([](QWidget*, TDev* dev) {
        TDeviceFormBase* form = CreateDeviceForm(dev);
        TDeviceSettingsPart::Attach(*static_cast<TDeviceForm*>(form));
        return form;
    });
    TDeviceSettingsPart::SetAutoSaveQuestion([](QWidget* owner, const QString& text) {
        TTimeredForm ask(owner);
        ask.setWindowTitle(Tr("Warning"));
        ask.SetText(text);
        ask.SetCancelVisible(true);
        ask.SetCountdown(5);
        return ask.exec() == QDialog::Accepted;
    });
    TDeviceSettingsForm::SetClosingWarning([](QWidget* owner, const QString& title, const QString& text, int seconds) {
        TTimeredForm warn(owner);
        warn.setWindowTitle(title);
        warn.SetText(text);
        warn.SetCountdown(seconds);
        warn.exec();
    });

    int result = 0;
    try {
        TMainForm form(dir);
        QObject::connect(&instance, &TSingleInstance::ActivateRequested, &form, &TMainForm::BringToForeground);
        QObject::connect(&form, &TMainForm::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        form.SetSplash(&splash);
        form.Prepare();
        if (!form.Accepted())
            return 1;
        TTermSignal term;
        QObject::connect(&term, &TTermSignal::Requested, &form, &QWidget::close);
        form.show();
        form.repaint();
        form.Apply();
        form.SetSplash(nullptr);
        splash.HideAfter(2000);
        result = QApplication::exec();
    } catch (const FbError& e) {
        splash.HideAfter(0);
        TBaseForm::MessageBox(e.Message(), mkError, mbOK);
        return 1;
    }
    return result;
}
