#pragma once
// The program's "Settings" dialog: double-click actions, language, the map's place beside the
// device tree and the names on its markers. Works on a copy of the settings record.
#include "app/LanguageNames.h"
#include "config/ui/TCustomSettingsForm.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class TCommonSettings;

class TSettingsForm : public TCustomSettingsForm {
    Q_OBJECT
public:
    // `localeDir` holds the installed catalogues the language list offers.
    TSettingsForm(const QString& localeDir, QWidget* owner = nullptr);

    void LoadSettings(const TCommonSettings& s);
    void StoreSettings(TCommonSettings& s) const;
    // The "Default" button, whatever page is shown: the record's defaults; the language keeps
    // its selection.
    void RestoreDefaults(int tag = -1) override;
    // 0 "General", 1 "Map".
    void SelectPage(int page);
    // The code of the selected language ("en" for "English (default)").
    QString SelectedLanguage() const;

    QComboBox* cbDeviceDblClick = nullptr;
    QComboBox* cbGroupDblClick = nullptr;
    QComboBox* cbLanguages = nullptr;
    QRadioButton* rbMapBottom = nullptr;
    QRadioButton* rbMapRight = nullptr;
    QCheckBox* cbMapHideNames = nullptr;

private:
    void BuildGeneral(QWidget* page);
    void BuildMap(QWidget* page);
    TLanguageChoices m_languages;
};

// The message shown on OK when the chosen language differs from the one in use; empty when
// the language stays (compared by the first two characters of the language in use).
QString LanguageChangeMessage(const QString& chosen, const QString& current);
