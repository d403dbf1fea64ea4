/*
 * Turns an RDS programme identification code into station call letters. The code is first
 * unfolded. Letters are then computed from its position in the K or W block. Last, a sorted
 * exception table is binary-searched, and an exact match there overrides the computed letters. A
 * code that fits neither gives "----".
 */
#include "monitor/RdsCallLetters.h"
#include <algorithm>
#include <array>

namespace {

// One exception: the unfolded PI and the letters shown for it.
struct TCallEntry {
    uint16_t Pi;
    const char* Letters;
};

// Three-letter stations and the stations whose PI does not follow the letter arithmetic;
// sorted by PI for the binary search.
constexpr std::array kCallTable = {
    TCallEntry{0x03AD, "CKGE"}, TCallEntry{0x4020, "KSFW"}, TCallEntry{0x6346, "WFNY"},
    TCallEntry{0x673C, "WHAY"}, TCallEntry{0x67AE, "WHFI"}, TCallEntry{0x6AF6, "WILQ"},
    TCallEntry{0x6B20, "WING"}, TCallEntry{0x6EDA, "WJXY"},
    TCallEntry{0x9950, "KEX"}, TCallEntry{0x9951, "KFH"}, TCallEntry{0x9952, "KFI"},
    TCallEntry{0x9953, "KGA"}, TCallEntry{0x9954, "KGO"}, TCallEntry{0x9955, "KGU"},
    TCallEntry{0x9956, "KGW"}, TCallEntry{0x9957, "KGY"}, TCallEntry{0x9958, "KID"},
    TCallEntry{0x9959, "KIT"}, TCallEntry{0x995A, "KJR"}, TCallEntry{0x995B, "KLO"},
    TCallEntry{0x995C, "KLZ"}, TCallEntry{0x995D, "KMA"}, TCallEntry{0x995E, "KMJ"},
    TCallEntry{0x995F, "KNX"}, TCallEntry{0x9960, "KOA"}, TCallEntry{0x9964, "KQV"},
    TCallEntry{0x9965, "KSL"}, TCallEntry{0x9966, "KUJ"}, TCallEntry{0x9967, "KVI"},
    TCallEntry{0x9968, "KWG"}, TCallEntry{0x996B, "KYW"}, TCallEntry{0x996D, "WBZ"},
    TCallEntry{0x996E, "WDZ"}, TCallEntry{0x996F, "WEW"}, TCallEntry{0x9971, "WGL"},
    TCallEntry{0x9972, "WGN"}, TCallEntry{0x9973, "WGR"}, TCallEntry{0x9975, "WHA"},
    TCallEntry{0x9976, "WHB"}, TCallEntry{0x9977, "WHK"}, TCallEntry{0x9978, "WHO"},
    TCallEntry{0x997A, "WIP"}, TCallEntry{0x997B, "WJR"}, TCallEntry{0x997C, "WKY"},
    TCallEntry{0x997D, "WLS"}, TCallEntry{0x997E, "WLW"}, TCallEntry{0x9981, "WOC"},
    TCallEntry{0x9983, "WOL"}, TCallEntry{0x9984, "WOR"}, TCallEntry{0x9988, "WWJ"},
    TCallEntry{0x9989, "WWL"}, TCallEntry{0x9990, "KDB"}, TCallEntry{0x9991, "KGB"},
    TCallEntry{0x9992, "KOY"}, TCallEntry{0x9993, "KPQ"}, TCallEntry{0x9994, "KSD"},
    TCallEntry{0x9995, "KUT"}, TCallEntry{0x9996, "KXL"}, TCallEntry{0x9997, "KXO"},
    TCallEntry{0x9999, "WBT"}, TCallEntry{0x999A, "WGH"}, TCallEntry{0x999B, "WGY"},
    TCallEntry{0x999C, "WHP"}, TCallEntry{0x999D, "WIL"}, TCallEntry{0x999E, "WMC"},
    TCallEntry{0x999F, "WMT"}, TCallEntry{0x99A0, "WOI"}, TCallEntry{0x99A1, "WOW"},
    TCallEntry{0x99A2, "WRR"}, TCallEntry{0x99A3, "WSB"}, TCallEntry{0x99A4, "WSM"},
    TCallEntry{0x99A5, "KBW"}, TCallEntry{0x99A6, "KCY"}, TCallEntry{0x99A7, "KDF"},
    TCallEntry{0x99AA, "KHQ"}, TCallEntry{0x99AB, "KOB"}, TCallEntry{0x99B3, "WIS"},
    TCallEntry{0x99B4, "WJW"}, TCallEntry{0x99B5, "WJZ"}, TCallEntry{0x99B9, "WRC"},
    TCallEntry{0xC006, "CBCK"}, TCallEntry{0xC008, "CJBC-1"}, TCallEntry{0xCB27, "CBLJ"},
    TCallEntry{0xCB29, "CBEB"}, TCallEntry{0xCB2A, "CBLG"}, TCallEntry{0xCB2C, "CBQT"},
    TCallEntry{0xCB41, "CBA-FM"}, TCallEntry{0xCB42, "CBCT"}, TCallEntry{0xCB4D, "CBHM"},
};

// Runs at compile time for the static_assert below.
constexpr bool IsSorted()
{
    for (size_t i = 1; i < kCallTable.size(); ++i)
        if (kCallTable[i - 1].Pi >= kCallTable[i].Pi)
            return false;
    return true;
}
// Strictly ascending order also rules out duplicate PIs, so lower_bound finds at most one match.
static_assert(IsSorted(), "call table must stay sorted by PI");

// K and W blocks of 26^3 codes each: KAAA..KZZZ from 4096, WAAA..WZZZ from 21672.
constexpr int KFirst = 4096;
constexpr int WFirst = 21672;
// 4096 + 17576 = 21672, so the W block follows the K block without a gap.
constexpr int WLast = WFirst + 26 * 26 * 26 - 1; // 39247, WZZZ

} // namespace

QString PiToCallLetters(uint16_t pi)
{
    int p = pi;
    // Codes that would need a zero nibble are sent in a folded form: AFxy stands for xy00,
    // Axyz for x0yz.
    if ((p >> 8) == 0xAF)
        p = (p & 0xFF) << 8;
    if ((p >> 12) == 0xA)
        p = ((p & 0x0F00) << 4) | (p & 0xFF);

    QString result = QStringLiteral("----");
    if (p >= KFirst && p <= WLast) {
        // n counts from the start of the block, and the letters are its three base-26 digits. n =
        // 677 gives B, A, B, so code 4096 + 677 is KBAB.
        const bool k = p < WFirst;
        const int n = p - (k ? KFirst : WFirst);
        result = QString(k ? QLatin1Char('K') : QLatin1Char('W'));
        result += QChar(u'A' + n / 676);
        result += QChar(u'A' + n % 676 / 26);
        result += QChar(u'A' + n % 26);
    }
    // The table is searched with the unfolded code, so its entries must be stored unfolded.
    // Entries below KFirst, such as the first one, can only come from the table.
    const auto it = std::lower_bound(kCallTable.begin(), kCallTable.end(), p,
                                     [](const TCallEntry& e, int v) { return e.Pi < v; });
    if (it != kCallTable.end() && it->Pi == p)
        result = QString::fromLatin1(it->Letters);
    return result;
}
