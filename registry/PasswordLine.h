#pragma once
// How the command-line tools take a receiver's password: never from their arguments, but from
// the first line of a file or of standard input.
#include <QString>

// The first line of the file at path, or of standard input for an empty path, without its
// line end. False with a reason when it cannot be read.
bool ReadPasswordLine(const QString& path, QString& password, QString* error);
