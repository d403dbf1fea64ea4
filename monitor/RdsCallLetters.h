#pragma once
#include <QString>
#include <cstdint>

// RBDS: the call letters a North American PI code stands for, "----" when it names none.
QString PiToCallLetters(uint16_t pi);
