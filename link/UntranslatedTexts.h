#pragma once
// Texts that went through Tr/TrContext without an entry in the catalogue of the language in use
// (none is recorded for English), sorted; a context comes first, ending in '\x04'. Texts that
// reach Tr() through variables escape the catalogue check, so the German window tests ask here.
// The category "qm.translate" logs each the first time (QT_LOGGING_RULES="qm.translate.debug=true").
#include <QStringList>

QStringList UntranslatedTexts();
void ClearUntranslatedTexts();
