#pragma once
#include <cstdint>

// Link status, one byte; values and order are shared with stored data and the UI.
enum TConnStatus : uint8_t {
    stUnknown = 0,
    stStrobe,
    stIdle,
    stBufferOverrun,
    stClearBuffer,
    stConnecting,
    stResolving,
    stConnected,
    stAlreadyConnected,
    stDisconnecting,
    stDisconnected,
    stNotConnected,
    stSocketError,
    stConnectTimeout,
    stConnectionRefused,
    stDisconnectedFromDevice,
    stUnableToConnect,
    stInvalidConnectionParams,
};

constexpr int ConnStatusCount = 18;

// Untranslated display text ("Connection Timeout"); callers pass it through the translation function.
const char* ConnStatusText(TConnStatus s);
// The code's name ("stConnectTimeout"), used by tools in their JSON output.
const char* ConnStatusName(TConnStatus s);
