#pragma once
// The device window's status-bar texts for the session: text, bar and text colours, blinking.
// Every piece goes through the translation function on its own, then the pieces are joined and
// the device alias takes the place of %s.
#include "link/TConnStatus.h"
#include "monitor/TTranslator.h"
#include <QString>
#include <cstdint>

enum TAuthState : uint8_t {
    asNone = 0,
    asLoggedIn,
    asWrongPassword,
    asIncompatibleHardware,
    asGsmSession,
    asSnmpSession,
    asUnknownReason,
    asBadSequence,
};

// "asLoggedIn", ... for tools' output.
const char* AuthStateName(TAuthState s);

// 0x00RRGGBB; GUI-free code has no colour type.
namespace SessionColor {
constexpr uint32_t Red = 0xFF0000;
constexpr uint32_t Yellow = 0xFFFF00;
constexpr uint32_t Green = 0x008000;
constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Blue = 0x0000FF;
constexpr uint32_t Cyan = 0x00FFFF;
constexpr uint32_t Black = 0x000000;
constexpr uint32_t Magenta = 0xFF00FF;
} // namespace SessionColor

struct TStatusBarText {
    QString Text;
    uint32_t Bar = SessionColor::Cyan;
    uint32_t Color = SessionColor::Black;
    bool Blink = false; // the two colours swap every 500 ms

    bool operator==(const TStatusBarText&) const = default;
};

// The text a link status writes; false for statuses that leave the bar as it is. For
// stDisconnected, auth names the refusal reason, if any, that replaces the plain text.
bool LinkStatusText(TConnStatus status, TAuthState auth, const QString& alias, const TTranslator& tr, TStatusBarText& out);
// "Status Check: <step>" while the status port scanner works.
TStatusBarText StatusCheckText(int scannerState, const TTranslator& tr);
TStatusBarText UnreachableText(const TTranslator& tr);
// "Device is Busy. ..." with the status port's mode name.
TStatusBarText BusyText(int mode, const TTranslator& tr);
