// The main window's "Settings" command.
#include "app/ui/TMainForm.h"
#include "app/ui/TDeviceTree.h"
#include "app/ui/TSettingsForm.h"
#include "link/Translate.h"
#include <QDir>

void TMainForm::ProgramSettings()
{
    TSettingsForm dialog(QDir(m_programDir).filePath(QStringLiteral("locale")), this);
    dialog.LoadSettings(m_settings);
    dialog.SelectPage(0);
    if (dialog.exec() == QDialog::Accepted) {
        dialog.StoreSettings(m_settings);
        // The tree keeps the extent it has now along the new placement's free direction.
        if (m_settings.MapPlacement() == 0)
            m_settings.SetTreeWidth(vtrDevices->width());
        else
            m_settings.SetTreeHeight(vtrDevices->height());
        const QString message = LanguageChangeMessage(dialog.SelectedLanguage(), CurrentLanguage());
        if (!message.isEmpty())
            MessageBox(message, mkInformation, mbOK);
    }
    ApplyLayout();
}
