#pragma once
#include "link/Translate.h"
#include <QString>
#include <functional>

// Texts are built from English pieces through a lookup that defaults to the program's catalogue
// (plain English wherever no catalogue is bound, as in the tools); tests may pass their own.
using TTranslator = std::function<QString(const char* english)>;
