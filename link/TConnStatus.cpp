/*
 * Maps each TConnStatus to a display text and a code name. Both tables are indexed by the enum
 * value and sized ConnStatusCount, so their entries must follow the enum's order.
 */
#include "link/TConnStatus.h"
#include "link/Translate.h"

namespace {
const char* const kTexts[ConnStatusCount] = {
    N_("Unknown"), N_("Strobe"), N_("Idle"), N_("Buffer Overrun"), N_("Clear Buffer"), N_("Connecting"), N_("Resolving"),
    N_("Connected"), N_("Already Connected"), N_("Disconnecting"), N_("Disconnected"), N_("Not Connected"),
    N_("Socket Error"), N_("Connection Timeout"), N_("Connection Refused"), N_("Disconnected from Device"),
    N_("Unable to Connect"), N_("Invalid Connection Params"),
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
    // Values at or above ConnStatusCount fall back to the stUnknown entry, so 18 or 200 both give
    // "Unknown". The texts are returned untranslated.
    return s < ConnStatusCount ? kTexts[s] : kTexts[stUnknown];
}

const char* ConnStatusName(TConnStatus s)
{
    return s < ConnStatusCount ? kNames[s] : kNames[stUnknown];
}
