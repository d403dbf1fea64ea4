/*
 * Decodes the status reply: a mode byte, two big-endian ports and a serial of up to eight bytes,
 * converted by FromCodePage.
 */
#include "link/TStatusReply.h"
#include "link/Translate.h"
#include "link/CodePage.h"

TStatusReply TStatusReply::Parse(const QByteArray& reply)
{
    TStatusReply r;
    if (reply.size() < Size)
        return r;
    const auto* b = reinterpret_cast<const uint8_t*>(reply.constData());
    r.Valid = true;
    r.Mode = b[0];
    // Example: the bytes 13 88 give 0x1388, which is port 5000.
    r.DataPort = uint16_t((b[1] << 8) | b[2]);
    r.FTPPort = uint16_t((b[3] << 8) | b[4]);
    int len = 0;
    // The serial stops at the first zero byte or after 8 bytes, which is the end of the 13.
    while (len < 8 && b[5 + len] != 0)
        ++len;
    r.Serial = FromCodePage(reply.mid(5, len));
    return r;
}

const char* StatusModeText(int mode)
{
    static const char* const kTexts[] = {N_("Idle"), N_("Logger Mode"), N_("Monitor Mode"), N_("GSM Mode"), N_("Local Operate"), N_("SNMP Mode")};
    return mode >= 0 && mode < 6 ? kTexts[mode] : "";
}
