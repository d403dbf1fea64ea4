#pragma once
#include <QString>
#include <cstdint>

// Dotted IPv4 text of a stored 32-bit value. lowFirst: the lowest byte is the first number
// (the value's bytes in memory order); otherwise the highest byte comes first.
QString IpToText(uint32_t value, bool lowFirst);
// The reverse: each dot-separated part read as a decimal byte, 0 when not a number; the
// number of parts is not checked. lowFirst: the first number becomes the lowest byte,
// otherwise the last one does.
uint32_t TextToIp(const QString& text, bool lowFirst);
