#pragma once
// The one translation function for every text the user sees (GNU gettext, domain "core").
// Messages are built from separately translated pieces: Tr("Group is Empty") + Tr("!").
// Lives at the bottom of the chain so that GUI-free texts of every folder can be translated.
#include <QString>

QString Tr(const char* text);
// Translates a printf-style format, then fills it: TrFormat("Please specify a value between %d and %d", 1, 233).
QString TrFormat(const char* format, ...);
// A short text whose translation depends on where it stands: TrContext("table column", "No").
QString TrContext(const char* context, const char* text);
// Marks a text of a table for the catalogue; the table's user passes it through Tr() later.
constexpr const char* N_(const char* text) { return text; }

// The code of the language in use ("en" when nothing more specific is known).
QString CurrentLanguage();
// Records the code chosen at start-up (empty: the system's language).
void SetCurrentLanguage(const QString& code);
