#pragma once
// English names of language codes: the two-letter codes of ISO 639-1 and a few regional ones.
#include <QString>
#include <QStringList>

// "German" for "de", "Swiss German" for "de_CH"; empty for a code the table does not know.
QString LanguageName(const QString& code);

// The languages the settings offer: codes[0] is "en" shown as "English (default)", then every
// installed catalogue under `localeDir` with its name from the table, in the language in use
// ("German" in English, "Deutsch" in German).
struct TLanguageChoices {
    QStringList Codes;
    QStringList Names;
    // The entry whose code equals the first two characters of `current`; 0 when none does.
    int IndexOf(const QString& current) const;
};
TLanguageChoices LanguageChoices(const QString& localeDir);
