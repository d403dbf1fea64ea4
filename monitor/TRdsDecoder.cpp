/*
 * Converts RDS packets, dispatched on their first byte, into display texts held in one TRdsTexts.
 * It returns bit flags for only the fields whose text really changed. PS and both radiotexts are
 * also kept as raw bytes, so SetTable can convert them again with a new character table without
 * waiting for packets. The constructor runs Clear, so the AF fields start as "unknown" and "not
 * transmitted".
 */
#include "monitor/TRdsDecoder.h"
#include "link/PacketRds.h"
#include "monitor/FrequencyRule.h"
#include "monitor/RdsCallLetters.h"
#include "monitor/RdsNames.h"

namespace {

// Writes and flags only on a real difference, so callers can skip fields whose text came out the
// same; several fields share one flag, as Pi and PiLabel both set rfPi.
template <typename T>
void Assign(T& field, T value, unsigned flag, unsigned& changed)
{
    if (field != value) {
        field = std::move(value);
        changed |= flag;
    }
}

QString AfText(int code)
{
    return QString::asprintf("%3.1f", AfCodeToMHz(code));
}

} // namespace

TRdsDecoder::TRdsDecoder(TTranslator tr)
    : tr_(tr ? std::move(tr) : TTranslator(Tr))
{
    Clear();
}

unsigned TRdsDecoder::Handle(const QByteArray& payload, bool rbdsMode)
{
    // An empty payload has no id byte to switch on and changes nothing.
    if (payload.isEmpty())
        return 0;
    switch (uint8_t(payload[0])) {
    case RdsPiPty: return HandlePiPty(payload, rbdsMode);
    case RdsPsFlags: return HandlePsFlags(payload);
    case RdsRadioText: return HandleRadioText(payload);
    case RdsClockTime: return HandleClockTime(payload);
    case RdsAltFreqs: return HandleAltFreqs(payload);
    default: return 0;
    }
}

unsigned TRdsDecoder::HandlePiPty(const QByteArray& payload, bool rbdsMode)
{
    const auto p = TRdsPiPtyPacket::Parse(payload);
    if (!p)
        return 0;
    unsigned changed = 0;
    if (rbdsMode) {
        Assign(texts_.PiLabel, PiLabel(true), rfPi, changed);
        Assign(texts_.Pi, PiToCallLetters(p->Pi), rfPi, changed);
    } else {
        Assign(texts_.PiLabel, PiLabel(false), rfPi, changed);
        // Width 4 pads with spaces, not zeros: PI 0x2A1 shows as " 2A1".
        Assign(texts_.Pi, QString::asprintf("%4X", unsigned(p->Pi)), rfPi, changed);
    }
    Assign(texts_.Pty, T(PtyName(p->Pty, rbdsMode)), rfPty, changed);
    Assign(texts_.Tp, T(OnOffText(p->Tp)), rfTp, changed);
    return changed;
}

unsigned TRdsDecoder::HandlePsFlags(const QByteArray& payload)
{
    const auto p = TRdsPsFlagsPacket::Parse(payload);
    if (!p)
        return 0;
    unsigned changed = 0;
    // The raw PS is stored even when its converted text is unchanged, so a later SetTable starts
    // from the newest bytes.
    rawPs_ = p->Ps;
    Assign(texts_.Ps, RdsToText(rawPs_, table_), rfPs, changed);
    Assign(texts_.Ta, T(OnOffText(p->Ta)), rfTa, changed);
    Assign(texts_.Ms, T(MusicSpeechText(p->Music)), rfMs, changed);
    Assign(texts_.Di, QString::number(p->Di), rfDi, changed);
    // Bit 0 (stereo) first, bit 3 (dynamic PTY) last.
    QStringList di;
    for (int n = 3; n >= 0; --n)
        di << T(DiText(p->Di, n));
    Assign(texts_.DiAll, di.join(QStringLiteral(", ")), rfDi, changed);
    return changed;
}

unsigned TRdsDecoder::HandleRadioText(const QByteArray& payload)
{
    const auto p = TRdsRadioTextPacket::Parse(payload);
    if (!p)
        return 0;
    unsigned changed = 0;
    // Radiotext A and B have separate buffers and flags; a packet updates only its own version.
    if (p->TextB) {
        rawRtB_ = p->Text;
        Assign(texts_.RtB, RdsToText(rawRtB_, table_), rfRtB, changed);
    } else {
        rawRtA_ = p->Text;
        Assign(texts_.RtA, RdsToText(rawRtA_, table_), rfRtA, changed);
    }
    return changed;
}

unsigned TRdsDecoder::HandleClockTime(const QByteArray& payload)
{
    const auto p = TRdsClockTimePacket::Parse(payload);
    if (!p)
        return 0;
    unsigned changed = 0;
    Assign(texts_.Clock, DecodeClockTime(p->Mjd, p->TimeWord, tr_), rfClock, changed);
    return changed;
}

unsigned TRdsDecoder::HandleAltFreqs(const QByteArray& payload)
{
    const auto p = TRdsAltFreqsPacket::Parse(payload);
    // Any method other than 1 (A) or 2 (B) leaves the AF texts untouched and returns 0.
    if (!p || (p->Method != 1 && p->Method != 2))
        return 0;
    const int n = int(p->Codes.size());
    QStringList list;
    QString method, count;
    if (p->Method == 1) {
        method = QStringLiteral("A");
        count = QString::number(n);
        for (uint8_t code : p->Codes)
            list << AfText(code);
    } else {
        // Method B: the tuned frequency, then pairs; the order of a pair tells a regional
        // variant (descending) from the same programme (ascending).
        method = QStringLiteral("B");
        // Integer division: 7 codes give 3 pairs after the tuned entry, and 1 or 0 codes give 0
        // pairs, since -1 / 2 truncates to 0.
        const int pairs = (n - 1) / 2; // 0 for an empty list as well
        count = QString::number(pairs);
        for (int k = 0; k < pairs; ++k) {
            const int tuned = p->Codes[0];
            const int a = p->Codes[size_t(1 + 2 * k)];
            const int b = p->Codes[size_t(2 + 2 * k)];
            // A pair of equal codes names no other frequency and adds no line, though it still
            // counts in count.
            if (a == b)
                continue;
            // Picks the pair member that is not the tuned frequency. With tuned code 10, pair (10,
            // 25) lists 25 as "(same)" and pair (25, 10) lists 25 as "(reg.)".
            const int other = a != tuned ? a : b;
            list << AfText(other) + QLatin1Char(' ') + (a > b ? T("(reg.)") : T("(same)"));
        }
    }
    unsigned changed = 0;
    Assign(texts_.AfMethod, method, rfAf, changed);
    Assign(texts_.AfCount, count, rfAf, changed);
    Assign(texts_.AfList, list, rfAf, changed);
    return changed;
}

unsigned TRdsDecoder::SetTable(int table)
{
    // Unknown table numbers fall back to rtG0 instead of being rejected; the three texts are then
    // converted again from the stored bytes.
    table_ = table == rtG1 || table == rtG2 ? table : rtG0;
    unsigned changed = 0;
    Assign(texts_.Ps, RdsToText(rawPs_, table_), rfPs, changed);
    Assign(texts_.RtA, RdsToText(rawRtA_, table_), rfRtA, changed);
    Assign(texts_.RtB, RdsToText(rawRtB_, table_), rfRtB, changed);
    return changed;
}

unsigned TRdsDecoder::Clear(bool rbdsMode)
{
    // The raw bytes are emptied as well, so a SetTable after Clear cannot bring back the old PS or
    // radiotext.
    rawPs_.clear();
    rawRtA_.clear();
    rawRtB_.clear();
    TRdsTexts empty;
    empty.PiLabel = PiLabel(rbdsMode);
    empty.AfMethod = T("unknown");
    empty.AfCount = T("not transmitted");
    // Each field is compared with its empty value, so the returned flags name only fields that
    // held something; the PI caption switches to CALL or PI at once.
    unsigned changed = 0;
    Assign(texts_.PiLabel, empty.PiLabel, rfPi, changed);
    Assign(texts_.Pi, empty.Pi, rfPi, changed);
    Assign(texts_.Pty, empty.Pty, rfPty, changed);
    Assign(texts_.Tp, empty.Tp, rfTp, changed);
    Assign(texts_.Ta, empty.Ta, rfTa, changed);
    Assign(texts_.Ms, empty.Ms, rfMs, changed);
    Assign(texts_.Di, empty.Di, rfDi, changed);
    Assign(texts_.DiAll, empty.DiAll, rfDi, changed);
    Assign(texts_.Ps, empty.Ps, rfPs, changed);
    Assign(texts_.RtA, empty.RtA, rfRtA, changed);
    Assign(texts_.RtB, empty.RtB, rfRtB, changed);
    Assign(texts_.Clock, empty.Clock, rfClock, changed);
    Assign(texts_.AfMethod, empty.AfMethod, rfAf, changed);
    Assign(texts_.AfCount, empty.AfCount, rfAf, changed);
    Assign(texts_.AfList, empty.AfList, rfAf, changed);
    return changed;
}
