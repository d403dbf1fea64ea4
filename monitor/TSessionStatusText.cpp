/*
 * Builds the status-bar texts of a device session from separately translated pieces, then puts the
 * alias in place of the first %s. LinkStatusText maps a connection status to text, colours and
 * blinking; for a plain disconnect it adds the refusal reason chosen by the auth state. The other
 * three functions build fixed texts for the status check, an unreachable device and a busy device.
 */
#include "monitor/TSessionStatusText.h"
#include "link/TStatusPortScanner.h"
#include "link/TStatusReply.h"

namespace {

using namespace SessionColor;

// Only the first %s is the alias: an alias that itself holds "%s" stays as it is.
QString WithAlias(QString pattern, const QString& alias)
{
    const int at = pattern.indexOf(QLatin1String("%s"));
    if (at >= 0)
        pattern.replace(at, 2, alias);
    return pattern;
}

// The refusal reason that follows "Disconnected from %s. " and its bar colour.
bool Reason(TAuthState auth, const char*& text, uint32_t& bar)
{
    // Only refusal states fill text and bar; asNone and asLoggedIn fall to default and leave both
    // outputs as they were.
    switch (auth) {
    case asWrongPassword: text = N_("Wrong Password"); bar = Red; return true;
    case asIncompatibleHardware: text = N_("Incompatible Device Hardware"); bar = Blue; return true;
    case asGsmSession: text = N_("GSM Session underway"); bar = Blue; return true;
    case asSnmpSession: text = N_("SNMP Session underway"); bar = Blue; return true;
    case asUnknownReason: text = N_("Unknown Reason"); bar = Blue; return true;
    case asBadSequence: text = N_("Incorrect Authentication Sequence"); bar = Blue; return true;
    default: return false;
    }
}

// A catalogue lookup of an empty text would return the catalogue's header.
QString Piece(const TTranslator& tr, const char* text)
{
    return *text ? tr(text) : QString();
}

} // namespace

const char* AuthStateName(TAuthState s)
{
    static const char* const kNames[] = {"asNone", "asLoggedIn", "asWrongPassword", "asIncompatibleHardware",
                                         "asGsmSession", "asSnmpSession", "asUnknownReason", "asBadSequence"};
    // The names are in enum order, so any value past asBadSequence maps to "asNone" instead of
    // reading past the array.
    return s <= asBadSequence ? kNames[s] : "asNone";
}

bool LinkStatusText(TConnStatus status, TAuthState auth, const QString& alias, const TTranslator& tr, TStatusBarText& out)
{
    // Every branch that writes the bar goes through set, so the alias substitution and the true
    // result happen in one place.
    const auto set = [&](const QString& pattern, uint32_t bar, uint32_t color, bool blink = false) {
        out = TStatusBarText{WithAlias(pattern, alias), bar, color, blink};
        return true;
    };
    switch (status) {
    case stIdle: return set(tr("Idle") + tr("."), Cyan, Black);
    case stConnecting: return set(tr("Connecting to %s") + tr("..."), Red, Yellow, true);
    case stConnected: return set(tr("Connected to %s") + tr("."), Green, White);
    case stDisconnected: {
        const char* reason = nullptr;
        // Red is the default; Reason switches it to blue for every reason except a wrong password.
        uint32_t bar = Red;
        if (Reason(auth, reason, bar))
            return set(tr("Disconnected from %s") + tr(". ") + tr(reason) + tr("!"), bar, White);
        return set(tr("Disconnected from %s") + tr("."), Red, White);
    }
    case stConnectTimeout: return set(tr("Disconnected from %s") + tr(". ") + tr("Connection Timeout") + tr("."), Red, White);
    case stConnectionRefused: return set(tr("Connection Refused from %s") + tr("."), Red, White);
    case stDisconnectedFromDevice: return set(tr("Device %s caused Disconnect") + tr("."), Red, White);
    case stUnableToConnect: return set(tr("Unable to Connect to %s") + tr("."), Red, White);
    // Statuses not listed leave out untouched and return false.
    default: return false;
    }
}

TStatusBarText StatusCheckText(int scannerState, const TTranslator& tr)
{
    // Blinks magenta and white; the step text passes through Piece, so an empty step yields only
    // the "Status Check: " prefix.
    return {tr("Status Check") + tr(": ") + Piece(tr, ScannerStateText(scannerState)), Magenta, White, true};
}

TStatusBarText UnreachableText(const TTranslator& tr)
{
    return {tr("Device Unreachable"), Red, Yellow, false};
}

TStatusBarText BusyText(int mode, const TTranslator& tr)
{
    return {tr("Device is Busy. Try again after few minutes.") + tr(" (") + Piece(tr, StatusModeText(mode)) + tr(")"), Red, Yellow, false};
}
