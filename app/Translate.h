#pragma once
// Start-up choice of the language; the translation functions themselves are in link/Translate.h.
#include "link/Translate.h"
#include <QString>

// Binds the domain "core" to <binDir>/locale and picks the language: the "Lang" key of section
// "Application" in <binDir>/conf/qm7100.ini (cut to 5 characters), "en" when the file exists
// without the key, the system's language when there is no file. Returns the code chosen
// (empty for the system's language).
QString SetupTranslation(const QString& binDir);
// Qt's own texts (standard dialogs, edit menus) in the language `code` (empty: the system's),
// where the Qt translations are installed. Needs the application object.
void InstallQtTranslations(const QString& code);
// The code SetupTranslation picks, without binding anything.
QString StartupLanguage(const QString& binDir);
