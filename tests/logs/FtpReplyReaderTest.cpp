/*
 * Tests the FTP reply reader on its own. ParsePassive must take the port from the last run of six
 * comma-separated numbers and refuse anything malformed. Feed must frame replies the same way
 * however the bytes are cut into reads, treat multi-line replies as one, keep the whole text and
 * last line of a reply, and refuse a line over its length limit without buffering the rest.
 */
#include "logs/TFTPReplyReader.h"
#include <gtest/gtest.h>

namespace {

struct PassiveCase {
    const char* line;
    // The expected port, with 0 meaning the line must be refused.
    int port; // 0: refused
};

TEST(FtpPassiveReply, ReadsTheLastRunOfSixNumbers)
{
    // The port is the fifth field times 256 plus the sixth: 19*256+137 = 5001, 4*256+1 = 1025,
    // 255*256+255 = 65535. Trailing text after the numbers makes the last run a lone number, so it
    // is refused.
    const PassiveCase cases[] = {
        {"227 Entering Passive Mode (192,168,1,20,19,137)", 5001},
        {"227 Entering Passive Mode (192,168,1,20,19,137).", 5001},
        {"227 Entering Passive Mode 127,0,0,1,4,1", 1025},
        {"227 =127,0,0,1,255,255", 65535},
        {"227 Entering Passive Mode (10,0,0,1,0,21) after 2 tries", 0}, // the last run is "2"
        {"227 Entering Passive Mode (192,168,1,20,19)", 0},          // a field missing
        {"227 Entering Passive Mode (192,168,1,20,19,137,5)", 0},    // one too many
        {"227 Entering Passive Mode (192,168,1,20,256,1)", 0},       // over 255
        {"227 Entering Passive Mode (192,168,300,20,1,1)", 0},
        {"227 Entering Passive Mode (192,168,1,20,0019,1)", 0},      // four digits
        {"227 Entering Passive Mode (192,168,1,20,,1)", 0},          // empty field
        {"227 Entering Passive Mode (127,0,0,1,0,0)", 0},            // port 0
        {"227 Entering Passive Mode", 0},
        {"227", 0},
        {"", 0},
    };
    for (const PassiveCase& c : cases) {
        const auto p = TFTPReplyReader::ParsePassive(c.line);
        if (c.port == 0) {
            EXPECT_FALSE(p.has_value()) << c.line;
        } else {
            ASSERT_TRUE(p.has_value()) << c.line;
            EXPECT_EQ(p->Port, c.port) << c.line;
        }
    }
    // The first four fields are kept as the address bytes.
    const auto p = TFTPReplyReader::ParsePassive("227 Entering Passive Mode (192,168,1,20,19,137)");
    EXPECT_EQ(p->Address[0], 192);
    EXPECT_EQ(p->Address[3], 20);
}

struct StreamCase {
    const char* name;
    QByteArray bytes;
    std::vector<int> codes;     // complete replies, in order
    // The stream breaks the protocol, so Feed fails and Error is set.
    bool error;                 // the stream breaks the protocol
};

// Every case is fed whole and then cut at every position into two reads, and once a byte at
// a time: the replies must not depend on how the reads fall.
TEST(FtpReplyReader, RepliesDoNotDependOnWhereReadsSplitTheStream)
{
    // A stream that is only incomplete, such as a missing CR LF or an unfinished multi-line reply,
    // yields nothing but is not an error; a good reply before garbage is still delivered.
    const StreamCase cases[] = {
        {"one line", "220 ready\r\n", {220}, false},
        {"two replies", "331 password\r\n230 in\r\n", {331, 230}, false},
        {"multi-line greeting counts once", "220-Welcome\r\n220-to the receiver\r\n220 ready\r\n", {220}, false},
        {"multi-line with free text", "211-Features:\r\n PASV\r\n SIZE\r\n211 End\r\n", {211}, false},
        {"inner line with the code and a hyphen", "250-a\r\n250-b\r\n250 c\r\n", {250}, false},
        {"code alone", "200\r\n", {200}, false},
        {"no CR LF yet", "220 ready", {}, false},
        {"bare LF does not end a line", "220 ready\n", {}, false},
        {"unfinished multi-line", "220-Welcome\r\n", {}, false},
        {"empty line", "\r\n", {}, true},
        {"two digits", "22 ready\r\n", {}, true},
        {"letters", "abc\r\n", {}, true},
        {"code out of range", "999 what\r\n", {}, true},
        {"code glued to text", "220ready\r\n", {}, true},
        {"garbage after a good reply", "220 ready\r\nHELLO\r\n", {220}, true},
    };
    // A stream of n bytes is tried in n+1 ways: once whole, at each of the n-1 cuts, and byte by
    // byte; "200\r\n" gives 6 runs.
    for (const StreamCase& c : cases) {
        std::vector<std::vector<QByteArray>> splits;
        splits.push_back({c.bytes});
        for (int cut = 1; cut < c.bytes.size(); ++cut)
            splits.push_back({c.bytes.left(cut), c.bytes.mid(cut)});
        std::vector<QByteArray> bytewise;
        for (char ch : c.bytes)
            bytewise.push_back(QByteArray(1, ch));
        splits.push_back(bytewise);
        for (const auto& reads : splits) {
            TFTPReplyReader r;
            bool ok = true;
            // Once a Feed fails, the short-circuit stops later pieces from being fed.
            for (const QByteArray& piece : reads)
                ok = ok && r.Feed(piece);
            std::vector<int> codes;
            // Replies are taken until none is left, including any that completed before an error.
            while (auto reply = r.Take())
                codes.push_back(reply->Code);
            EXPECT_EQ(!ok, c.error) << c.name << " in " << reads.size() << " reads";
            EXPECT_EQ(codes, c.codes) << c.name << " in " << reads.size() << " reads";
            if (c.error) {
                EXPECT_FALSE(r.Error().isEmpty()) << c.name;
            }
        }
    }
}

TEST(FtpReplyReader, KeepsTheWholeReplyAndItsLastLine)
{
    TFTPReplyReader r;
    // The 150 reply is preliminary; the 226 reply keeps both its lines with their CR LF in Text,
    // while LastLine has none.
    ASSERT_TRUE(r.Feed("150 Opening\r\n226-Transfer\r\n226 complete\r\n"));
    const auto first = r.Take();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->Preliminary());
    const auto second = r.Take();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Text, "226-Transfer\r\n226 complete\r\n");
    EXPECT_EQ(second->LastLine, "226 complete");
    EXPECT_FALSE(second->Failed());
}

TEST(FtpReplyReader, AnOverlongLineIsRefusedWithoutHoldingIt)
{
    // With a limit of 1024, the reader must fail by the fourth 512-byte chunk, so at most 2048
    // bytes are fed out of the 1 MB loop.
    TFTPReplyReader r(1024);
    const QByteArray chunk(512, 'x');
    bool ok = true;
    int fed = 0;
    // 1 MB without a line end, in reads of 512 bytes: refused as soon as the limit is passed.
    while (ok && fed < 1024 * 1024) {
        ok = r.Feed(chunk);
        fed += int(chunk.size());
    }
    EXPECT_FALSE(ok);
    EXPECT_LE(fed, 2048);
    EXPECT_TRUE(r.Error().contains("longer than"));
    // A long line that does end is refused too.
    TFTPReplyReader s(16);
    // 4 + 40 bytes exceed the limit of 16 even though the line is complete.
    EXPECT_FALSE(s.Feed("220 " + QByteArray(40, 'y') + "\r\n"));
}

} // namespace
