// An FTP server's control connection: replies in any cut, multi-line replies, over-long lines,
// and the passive-mode reply's address. Input: one byte n, then n piece sizes (used in turn),
// then the bytes the server sent.
#include "fuzz/FuzzTarget.h"
#include "logs/TFTPReplyReader.h"
#include <QList>

namespace {

struct TRead {
    QList<TFTPReply> Replies;
    bool Ok = true;
};

// Feeds the bytes in the planned pieces and takes the replies after every piece.
TRead ReadAll(const QByteArray& bytes, const QByteArray& plan)
{
    TFTPReplyReader reader(512);
    TRead r;
    int at = 0;
    for (int k = 0; at < bytes.size() && r.Ok; ++k) {
        const int piece = plan.isEmpty() ? int(bytes.size()) : qMax(1, int(uint8_t(plan[k % plan.size()])));
        r.Ok = reader.Feed(bytes.mid(at, piece));
        QM_FUZZ_CHECK(r.Ok || !reader.Error().isEmpty());
        at += piece;
        while (std::optional<TFTPReply> reply = reader.Take())
            r.Replies << *reply;
    }
    QM_FUZZ_CHECK(!reader.HasReply());
    return r;
}

void CheckReply(const TFTPReply& r)
{
    QM_FUZZ_CHECK(r.Code >= 0 && r.Code <= 999);
    QM_FUZZ_CHECK(TFTPReplyReader::CodeOf(r.LastLine) == r.Code);
    QM_FUZZ_CHECK(r.Text.endsWith("\r\n"));
    QM_FUZZ_CHECK(!r.LastLine.contains("\r\n"));
    QM_FUZZ_CHECK(r.Text.endsWith(r.LastLine + "\r\n"));
    const std::optional<TFTPPassive> pasv = TFTPReplyReader::ParsePassive(r.LastLine);
    if (pasv) {
        QM_FUZZ_CHECK(pasv->Port != 0);
        // The six numbers stand in the line as the server wrote them (leading zeros aside).
        const QByteArray last = QByteArray::number(pasv->Port % 256);
        QM_FUZZ_CHECK(r.LastLine.contains(last));
    }
}

} // namespace

QM_FUZZ_TARGET(ftp_replies)
{
    QmFuzz::TInput in(data, size);
    const QByteArray plan = in.Take(in.U8() % 16);
    const QByteArray bytes = in.Take(4096);

    const TRead whole = ReadAll(bytes, {});
    const TRead cut = ReadAll(bytes, plan);
    // The cut changes nothing: the same replies, the same verdict.
    QM_FUZZ_CHECK(whole.Ok == cut.Ok);
    QM_FUZZ_CHECK(whole.Replies.size() == cut.Replies.size());
    for (int i = 0; i < whole.Replies.size(); ++i) {
        QM_FUZZ_CHECK(whole.Replies[i].Code == cut.Replies[i].Code);
        QM_FUZZ_CHECK(whole.Replies[i].Text == cut.Replies[i].Text);
        CheckReply(whole.Replies[i]);
    }
    // Every line read as a passive-mode reply on its own.
    for (const QByteArray& line : bytes.split('\n')) {
        const std::optional<TFTPPassive> pasv = TFTPReplyReader::ParsePassive(line);
        QM_FUZZ_CHECK(!pasv || pasv->Port != 0);
    }
}
