#pragma once
#include <cstdint>

// Raised by a TDev to its action listeners.
enum TdAction : uint8_t {
    daUnknown = 0,
    daConnect,
    daDisconnect,
    daChangeSilent,
    daChangeConnection,
    daConnectionChanged,
    daChangeProtocol,
    daChangeForm,
    daChangeSubPos,
    daChangeConfig,
};
