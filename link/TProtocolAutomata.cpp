/*
 * Turns received bytes into batches of time-stamped packets and frames outgoing payloads. Feed
 * stages each chunk and runs the framing's ProcessBytes or ProcessByte, which calls NewChange once
 * for each complete packet. Feed then passes the batch to the single packets listener, and the
 * next call reuses that batch. TPAQM7100 frames a packet as one length byte followed by that many
 * payload bytes, and holds a partly received frame in m_payload between calls.
 */
#include "link/TProtocolAutomata.h"
#include "link/CodePage.h"
#include <cstring>
#include <stdexcept>

namespace {
constexpr int kStep = 256;

// Grows buf in steps of 256 until it can hold `need` bytes; never shrinks.
void Reserve(QByteArray& buf, int need)
{
    // The buffer's size serves as its capacity, and the fill counts are kept separately. Example:
    // a size of 256 and a need of 300 give 512.
    if (buf.size() >= need)
        return;
    int cap = int(buf.size());
    while (cap < need)
        cap += kStep;
    buf.resize(cap);
}
} // namespace

TProtocolAutomata::TProtocolAutomata()
{
    m_input.resize(kStep);
    m_unframed.resize(kStep);
    m_batch.resize(kStep);
}

TProtocolAutomata::~TProtocolAutomata() = default;

QString TProtocolAutomata::Name() const { return QStringLiteral("PA"); }
int TProtocolAutomata::Version() const { return 2; }

void TProtocolAutomata::Reset() { DoReset(); }

void TProtocolAutomata::DoReset()
{
    m_inputFill = 0;
    m_batchCount = 0;
}

void TProtocolAutomata::SetPacketsEvent(const std::string& code, TPacketsEvent event)
{
    // Passing the current key again keeps the old function, even when a different one is given.
    if (code == m_packetsCode)
        return;
    m_packetsCode = code;
    m_packetsEvent = std::move(event);
}

TChange& TProtocolAutomata::NewChange()
{
    if (m_batchCount >= int(m_batch.size()))
        m_batch.resize(m_batch.size() + kStep);
    TChange& c = m_batch[size_t(m_batchCount++)];
    c.TimeStamp = NowDateTime();
    c.Flag = 0;
    // Emptied but keeps its capacity, so steady operation does not allocate; a copy a listener
    // kept is shared and stays untouched (the entry detaches).
    c.Data.resize(0);
    return c;
}

void TProtocolAutomata::AddUnframedByte(uint8_t b)
{
    Reserve(m_unframed, m_unframedFill + 1);
    m_unframed[m_unframedFill++] = char(b);
}

void TProtocolAutomata::Feed(const char* data, int high, int size)
{
    Q_UNUSED(high);
    if (!data || size <= 0)
        return;
    Reserve(m_input, m_inputFill + size);
    std::memcpy(m_input.data() + m_inputFill, data, size_t(size));
    m_inputFill += size;

    // m_input only stages this call's bytes. A frame cut off at the end of the chunk is carried in
    // the framing's own state, so the fill can go back to zero.
    ProcessBytes(reinterpret_cast<const uint8_t*>(m_input.constData()), m_inputFill);
    m_inputFill = 0;

    // Bytes that the framing set aside follow this call's packets as one change marked with Flag
    // 1.
    if (m_unframedFill > 0) {
        TChange& c = NewChange();
        c.Flag = 1;
        c.Data = QByteArray(m_unframed.constData(), m_unframedFill);
        m_unframedFill = 0;
    }
    if (m_batchCount > 0) {
        if (m_packetsEvent)
            m_packetsEvent(m_batch, m_batchCount);
        // The count is reset even when there is no listener, so the packets of a call that nobody
        // listens to are dropped.
        m_batchCount = 0;
    }
}

void TProtocolAutomata::ProcessBytes(const uint8_t* bytes, int n)
{
    for (int i = 0; i < n; ++i)
        ProcessByte(bytes[i]);
}

QByteArray TProtocolAutomata::EncodeText(const QString& text)
{
    const QByteArray bytes = ToCodePage(text);
    QByteArray out;
    Encode(bytes, int(bytes.size()) - 1, out);
    return out;
}

QString TPAQM7100::Name() const { return TProtocolAutomata::Name() + QStringLiteral("_QM7100"); }
int TPAQM7100::Version() const { return TProtocolAutomata::Version() * 256 + 2; }

void TPAQM7100::DoReset()
{
    TProtocolAutomata::DoReset();
    m_state = 0;
    m_payloadFill = 0;
}

void TPAQM7100::ProcessByte(uint8_t b)
{
    if (m_state == 0) {
        // A zero length byte is skipped, so an empty frame yields no packet. Example: 03 41 42 43
        // gives one change whose Data is "ABC".
        if (b == 0)
            return;
        m_expected = b;
        m_state = 1;
        return;
    }
    Reserve(m_payload, m_payloadFill + 1);
    m_payload[m_payloadFill++] = char(b);
    if (m_payloadFill == m_expected) {
        // NewChange copies m_payload up to m_payloadFill, so the fill may be cleared only after
        // it.
        NewChange();
        m_payloadFill = 0;
        m_state = 0;
    }
}

void TPAQM7100::ProcessBytes(const uint8_t* bytes, int n)
{
    // Whole payload runs are copied at once; the states are those of ProcessByte.
    int i = 0;
    while (i < n) {
        if (m_state == 0) {
            ProcessByte(bytes[i++]);
            continue;
        }
        // Example: with 200 bytes expected, 50 held and 100 left in the chunk, all 100 are copied
        // and the frame waits at 150 for the next Feed.
        const int take = qMin(m_expected - m_payloadFill, n - i);
        Reserve(m_payload, m_payloadFill + take);
        std::memcpy(m_payload.data() + m_payloadFill, bytes + i, size_t(take));
        m_payloadFill += take;
        i += take;
        if (m_payloadFill == m_expected) {
            NewChange();
            m_payloadFill = 0;
            m_state = 0;
        }
    }
}

TChange& TPAQM7100::NewChange()
{
    TChange& c = TProtocolAutomata::NewChange();
    c.Data.append(m_payload.constData(), m_payloadFill);
    return c;
}

void TPAQM7100::Encode(const QByteArray& payload, int high, QByteArray& out)
{
    const int n = high + 1;
    if (n > 255)
        throw std::length_error("Packet payload of " + std::to_string(n) + " bytes does not fit in a frame (at most 255)");
    if (n > payload.size())
        throw std::length_error("Packet payload of " + std::to_string(payload.size()) + " bytes is shorter than the " + std::to_string(n) + " bytes to frame");
    out.resize(qMax(n, 0) + 1);
    // Example: payload "ABC" with high 2 gives 03 41 42 43, and high -1 gives the single byte 0.
    out[0] = char(uint8_t(qMax(n, 0) % 256));
    if (n > 0)
        std::memcpy(out.data() + 1, payload.constData(), size_t(n));
}
