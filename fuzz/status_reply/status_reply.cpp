// The status port's 13-byte reply, as any peer may send it (short, long, any bytes).
#include "fuzz/FuzzTarget.h"
#include "link/TStatusReply.h"
#include <cstring>

QM_FUZZ_TARGET(status_reply)
{
    const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));
    const TStatusReply r = TStatusReply::Parse(reply);
    QM_FUZZ_CHECK(r.Valid == (reply.size() >= TStatusReply::Size));
    if (!r.Valid) {
        QM_FUZZ_CHECK(r.Mode == 0 && r.DataPort == 0 && r.FTPPort == 0 && r.Serial.isEmpty());
        return;
    }
    QM_FUZZ_CHECK(r.Mode == uint8_t(reply[0]));
    QM_FUZZ_CHECK(r.DataPort == (uint8_t(reply[1]) << 8 | uint8_t(reply[2])));
    QM_FUZZ_CHECK(r.FTPPort == (uint8_t(reply[3]) << 8 | uint8_t(reply[4])));
    // The serial ends at its first 0 byte and never takes more than its 8 bytes.
    QM_FUZZ_CHECK(r.Serial.size() <= 8);
    QM_FUZZ_CHECK(!r.Serial.contains(QChar(0)));
    QM_FUZZ_CHECK(r.IsFree() == (r.Mode <= 1));
    const char* text = StatusModeText(r.Mode);
    QM_FUZZ_CHECK(text != nullptr && (r.Mode < 6) == (std::strlen(text) > 0));
}
