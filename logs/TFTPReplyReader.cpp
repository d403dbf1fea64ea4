/*
 * A push parser for the FTP control connection. Feed appends bytes, cuts out each complete CR LF
 * line and passes it to Line. Line either completes a one-line reply, opens a multi-line one, or
 * adds to and possibly closes the open one. Finished replies queue until Take. The first error
 * sticks, and every later Feed fails until Clear. ParsePassive stands apart and reads the text of
 * a 227 reply.
 */
#include "logs/TFTPReplyReader.h"
#include "link/Translate.h"

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

void TFTPReplyReader::Clear()
{
    m_partial.clear();
    m_open = TFTPReply();
    m_inMultiLine = false;
    m_replies.clear();
    m_error.clear();
}

int TFTPReplyReader::CodeOf(const QByteArray& line)
{
    // "220 Ready" gives 220; "22x" or a line shorter than three bytes gives -1.
    if (line.size() < 3 || !Digit(line[0]) || !Digit(line[1]) || !Digit(line[2]))
        return -1;
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

bool TFTPReplyReader::Feed(const QByteArray& bytes)
{
    // An earlier protocol error stays in force; nothing more is parsed until Clear.
    if (!m_error.isEmpty())
        return false;
    m_partial += bytes;
    int from = 0;
    for (;;) {
        const int at = int(m_partial.indexOf("\r\n", from));
        if (at < 0)
            break;
        if (at - from > m_maxLine) {
            m_error = Tr("Reply line longer than %1 bytes").arg(m_maxLine);
            return false;
        }
        if (!Line(m_partial.mid(from, at - from)))
            return false;
        // Lines are consumed by moving from past each CR LF, and the used bytes are removed once
        // after the loop rather than line by line.
        from = at + 2;
    }
    m_partial.remove(0, from);
    // The +1 leaves room for a trailing CR whose LF has not arrived yet: a line of exactly maxLine
    // bytes plus its CR is still accepted.
    if (m_partial.size() > m_maxLine + 1) {
        m_error = Tr("Reply line longer than %1 bytes").arg(m_maxLine);
        m_partial.clear();
        return false;
    }
    return true;
}

bool TFTPReplyReader::Line(const QByteArray& line)
{
    const int code = CodeOf(line);
    if (m_inMultiLine) {
        // Lines inside a multi-line reply may say anything; the one with the code and a blank ends it.
        m_open.Text += line + "\r\n";
        // "211-Features" opens a reply that "211 End" closes; a "211-x" line inside it does not
        // close it.
        if (code == m_open.Code && (line.size() == 3 || line[3] == ' ')) {
            m_open.LastLine = line;
            m_replies.append(m_open);
            m_open = TFTPReply();
            m_inMultiLine = false;
        }
        return true;
    }
    // A first line needs a code from 100 to 599, followed by nothing, a blank or a '-'.
    if (code < 100 || code > 599 || (line.size() > 3 && line[3] != ' ' && line[3] != '-')) {
        m_error = Tr("Not an FTP reply: \"%1\"").arg(QString::fromLatin1(line.left(80)));
        return false;
    }
    TFTPReply r;
    r.Code = code;
    r.Text = line + "\r\n";
    if (line.size() > 3 && line[3] == '-') {
        m_open = r;
        m_inMultiLine = true;
        return true;
    }
    r.LastLine = line;
    m_replies.append(r);
    return true;
}

std::optional<TFTPReply> TFTPReplyReader::Take()
{
    if (m_replies.isEmpty())
        return std::nullopt;
    return m_replies.takeFirst();
}

std::optional<TFTPPassive> TFTPReplyReader::ParsePassive(const QByteArray& line)
{
    // The numbers end at the last digit; parsing from there copes with any brackets or full
    // stop around them, as servers write them differently.
    int end = int(line.size()) - 1;
    while (end >= 0 && !Digit(line[end]))
        --end;
    if (end < 0)
        return std::nullopt;
    int begin = end;
    // Example: "227 Entering Passive Mode (192,168,1,5,19,137)." ends at the 7 and begins at the
    // first 1, giving six fields and port 19*256+137 = 5001.
    while (begin > 0 && (Digit(line[begin - 1]) || line[begin - 1] == ','))
        --begin;
    const QList<QByteArray> fields = line.mid(begin, end - begin + 1).split(',');
    if (fields.size() != 6)
        return std::nullopt;
    int n[6];
    for (int i = 0; i < 6; ++i) {
        const QByteArray& f = fields[i];
        // Each field needs one to three digits, so ",," or a four-digit number fails.
        if (f.isEmpty() || f.size() > 3)
            return std::nullopt;
        n[i] = f.toInt();
        if (n[i] > 255)
            return std::nullopt;
    }
    TFTPPassive p;
    for (int i = 0; i < 4; ++i)
        p.Address[i] = uint8_t(n[i]);
    p.Port = uint16_t(n[4] * 256 + n[5]);
    if (p.Port == 0)
        return std::nullopt;
    return p;
}
