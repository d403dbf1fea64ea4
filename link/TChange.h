#pragma once
#include "link/TDateTime.h"
#include <QByteArray>
#include <cstdint>
#include <vector>

// One received packet: the payload without its length byte.
struct TChange {
    TDateTime TimeStamp = 0.0; // local time the automaton completed the packet
    QByteArray Data;
    int32_t Flag = 0;          // 0 packet, 1 bytes outside any frame
};

// Batches are reused by the automaton: listeners copy what they keep and use the count they
// are given, never size().
using TChangeArray = std::vector<TChange>;
