#pragma once
// The one translation function for every text the user sees (GNU gettext, domain "core").
// Messages are built from separately translated pieces: Tr("Group is Empty") + Tr("!").
#include <QString>

QString Tr(const char* text);
// Translates a printf-style format, then fills it: TrFormat("Please specify a value between %d and %d", 1, 233).
QString TrFormat(const char* format, ...);

// Binds the domain "core" to <binDir>/locale and picks the language: the "Lang" key of section
// "Application" in <binDir>/conf/qm7100.ini (cut to 5 characters), "en" when the file exists
// without the key, the system's language when there is no file. Returns the code chosen
// (empty for the system's language).
QString SetupTranslation(const QString& binDir);
// The code SetupTranslation picks, without binding anything.
QString StartupLanguage(const QString& binDir);

// The code of the language in use ("en" when nothing more specific is known).
QString CurrentLanguage();
