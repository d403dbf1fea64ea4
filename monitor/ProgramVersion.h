#pragma once
#include <QString>

// The program's version as "major.minor", or with full "major.minor.release.build";
// empty when the build carries no version.
QString ProgramVersion(bool full);
