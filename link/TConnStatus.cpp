#include "link/TConnStatus.h"

namespace {
const char* const kTexts[ConnStatusCount] = {
    "Unknown", "Strobe", "Idle", "Buffer Overrun", "Clear Buffer", "Connecting", "Resolving",
    "Connected", "Already Connected", "Disconnecting", "Disconnected", "Not Connected",
    "Socket Error", "Connection Timeout", "Connection Refused", "Disconnected from Device",
    "Unable to Connect", "Invalid Connection Params",
};
const char* const kNames[ConnStatusCount] = {
    "stUnknown", "stStrobe", "stIdle", "stBufferOverrun", "stClearBuffer", "stConnecting",
    "stResolving", "stConnected", "stAlreadyConnected", "stDisconnecting", "stDisconnected",
    "stNotConnected", "stSocketError", "stConnectTimeout", "stConnectionRefused",
    "stDisconnectedFromDevice", "stUnableToConnect", "stInvalidConnectionParams",
};
} // namespace

const char* ConnStatusText(TConnStatus s)
{
    return s < ConnStatusCount ? kTexts[s] : kTexts[stUnknown];
}

const char* ConnStatusName(TConnStatus s)
{
    return s < ConnStatusCount ? kNames[s] : kNames[stUnknown];
}
