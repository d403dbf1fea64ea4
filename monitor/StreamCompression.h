#pragma once
class QIODevice;

// zlib streams (zlib format, default level) for the map picture and stored log files.

// Compresses the whole source, read from its start, and writes it at the target's current
// position. False when reading or writing fails.
bool CompressStream(QIODevice& source, QIODevice& target);
// Inflates everything from the source's position to its end into the target, then puts the
// target at its start. Nothing is written when the source has no bytes left, nor when the
// data are not a complete zlib stream (then the result is false).
bool DecompressStream(QIODevice& source, QIODevice& target);
