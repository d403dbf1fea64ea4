#pragma once
#include <QString>
#include <functional>

// Texts are built from English pieces; the caller supplies the lookup so that GUI-free code
// never depends on the program's catalogue, and tools can print plain English.
using TTranslator = std::function<QString(const char* english)>;

inline QString NoTranslation(const char* english)
{
    return QString::fromUtf8(english);
}
