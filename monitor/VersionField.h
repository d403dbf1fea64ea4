#pragma once
#include <QString>

// The n-th (0-based) number of a dot-separated version text. A field counts only when a '.'
// follows it, so for "4.07.1" fields 0 and 1 are 4 and 7 and field 2 is 0; an empty field or
// one that is not a decimal number is 0 as well.
int VersionField(const QString& text, int n);
