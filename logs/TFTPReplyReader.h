#pragma once
// Cuts the bytes of an FTP control connection into lines and replies. Lines end at CR LF and
// are joined again when a read splits them; a reply is one line "ddd text", or the lines from
// "ddd-text" up to the line that starts with the same code and a blank. Anything else, and a
// line longer than the limit, is a protocol error: the peer is not an FTP server we can follow.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

struct TFTPReply {
    int Code = 0;
    QByteArray Text;      // every line of the reply with its CR LF
    QByteArray LastLine;  // the final line, without CR LF

    bool Preliminary() const { return Code >= 100 && Code < 200; }
    bool Failed() const { return Code >= 400; }
};

// What a 227 reply announces: the server's address (first octet first) and data port.
struct TFTPPassive {
    uint8_t Address[4] = {0, 0, 0, 0};
    uint16_t Port = 0;
};

class TFTPReplyReader {
public:
    static constexpr int DefaultMaxLine = 64 * 1024;
    explicit TFTPReplyReader(int maxLine = DefaultMaxLine) : m_maxLine(maxLine) {}

    // Takes the next bytes; false (with Error set) when they break the protocol. Complete
    // replies are then waiting in Take.
    bool Feed(const QByteArray& bytes);
    std::optional<TFTPReply> Take();
    bool HasReply() const { return !m_replies.isEmpty(); }
    QString Error() const { return m_error; }
    void Clear();

    // The reply code of a line: its first three characters when they are digits, else -1.
    static int CodeOf(const QByteArray& line);
    // Reads the six numbers of a 227 reply: the last run of digits and commas in the line.
    // Each number has one to three digits and is at most 255; the port is not 0.
    static std::optional<TFTPPassive> ParsePassive(const QByteArray& line);

private:
    bool Line(const QByteArray& line);

    int m_maxLine;
    QByteArray m_partial;   // bytes after the last CR LF
    TFTPReply m_open;       // a multi-line reply being collected
    bool m_inMultiLine = false;
    QList<TFTPReply> m_replies;
    QString m_error;
};
