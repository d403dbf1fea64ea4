// qm7100-probe: asks receivers' status ports what they are doing, for field engineers.
#include "ProbeArgs.h"
#include "link/TStatusPortScanner.h"
#include "link/TStatusReply.h"
#include "link/TTcpSocket.h"
#include <QCoreApplication>
#include <arpa/inet.h>
#include <cstdio>

namespace {

// One result per listed target, in command-line order. A duplicate that the scanner merged gets no
// entry and so no line.
struct Outcome {
    ProbeTarget target;
    TConnStatus result = stUnknown;
    QByteArray reply;
    QString note;
};

QString JsonString(const QString& s)
{
    QString out = "\"";
    for (QChar c : s) {
        if (c == '"' || c == '\\')
            out += '\\' + QString(c);
        else if (c.unicode() < 0x20)
            out += QString::asprintf("\\u%04x", c.unicode());
        else
            out += c;
    }
    return out + '"';
}

// The serial comes from the receiver: control and non-ASCII characters are shown escaped, so
// that a hostile reply can neither split a node's line nor reach the terminal as a sequence.
QString PlainText(const QString& s)
{
    QString out;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u < 0x20 || u >= 0x7f)
            out += u <= 0xff ? QString::asprintf("\\x%02x", unsigned(u)) : QString::asprintf("\\u%04x", unsigned(u));
        else
            out += c;
    }
    return out;
}

QString Line(const Outcome& o, bool json)
{
    const TStatusReply r = TStatusReply::Parse(o.reply);
    // Mode, ports and serial are shown only for a connected node whose reply parses as valid.
    // Otherwise the JSON still has every key, set to null, so each line has the same shape.
    const bool answered = o.result == stConnected && r.Valid;
    if (json) {
        QString s = QStringLiteral("{\"host\":%1,\"port\":%2,\"result\":\"%3\"")
                        .arg(JsonString(o.target.host)).arg(o.target.port).arg(ConnStatusName(o.result));
        if (answered)
            s += QStringLiteral(",\"mode\":%1,\"mode_text\":%2,\"data_port\":%3,\"ftp_port\":%4,\"serial\":%5")
                     .arg(r.Mode).arg(JsonString(StatusModeText(r.Mode))).arg(r.DataPort).arg(r.FTPPort).arg(JsonString(r.Serial));
        else
            s += QStringLiteral(",\"mode\":null,\"mode_text\":null,\"data_port\":null,\"ftp_port\":null,\"serial\":null");
        // reply_bytes is always written, so a short or unparsable reply still shows how much
        // arrived.
        s += QStringLiteral(",\"reply_bytes\":%1").arg(o.reply.size());
        if (!o.note.isEmpty())
            s += QStringLiteral(",\"note\":%1").arg(JsonString(o.note));
        return s + '}';
    }
    QString s = QStringLiteral("%1 %2 %3").arg(o.target.host).arg(o.target.port).arg(ConnStatusText(o.result));
    if (answered) {
        const char* text = StatusModeText(r.Mode);
        s += QStringLiteral(" mode=%1 (%2) data_port=%3 ftp_port=%4 serial=%5")
                 .arg(r.Mode).arg(*text ? text : "unknown mode").arg(r.DataPort).arg(r.FTPPort).arg(PlainText(r.Serial));
    }
    if (!o.note.isEmpty())
        s += QStringLiteral(" (%1)").arg(o.note);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const ProbeArgs args = ProbeArgs::Parse(app.arguments().mid(1));
    if (args.help) {
        std::fputs(kProbeUsage, stdout);
        return 0;
    }
    if (!args.error.isEmpty()) {
        std::fprintf(stderr, "qm7100-probe: %s\n%s", qPrintable(args.error), kProbeUsage);
        return 2;
    }

    std::vector<Outcome> outcomes;
    std::vector<int> nodeOf; // scanner node index per outcome, -1 when not scanned
    TStatusPortScanner scanner;
    scanner.SetTimeLimit(args.limitMs);
    for (const ProbeTarget& t : args.targets) {
        Outcome o;
        o.target = t;
        uint32_t addr = 0;
        if (!TTcpSocket::Resolve(t.host, addr)) {
            o.result = stInvalidConnectionParams;
            o.note = QStringLiteral("cannot resolve host");
            outcomes.push_back(o);
            nodeOf.push_back(-1);
            continue;
        }
        // inet_ntop turns the resolved address, already in network order as s_addr needs, into the
        // dotted text the scanner takes.
        char dotted[INET_ADDRSTRLEN] = {};
        in_addr a{};
        a.s_addr = addr;
        ::inet_ntop(AF_INET, &a, dotted, sizeof dotted);
        const int before = scanner.NodeCount();
        scanner.AddNode(int32_t(outcomes.size() + 1), QString::fromLatin1(dotted), "Status", t.port);
        // Whether AddNode added a node is seen only from the count. When it stayed the same, this
        // target gets neither an outcome nor a nodeOf entry, which keeps the two vectors in step.
        if (scanner.NodeCount() == before)
            continue; // the same node twice is asked once
        outcomes.push_back(o);
        nodeOf.push_back(before);
    }

    if (scanner.NodeCount() > 0) {
        scanner.StartScan();
        // Each node ends within its connect and reply limits; the margin covers the polling.
        const int bound = scanner.NodeCount() * (2 * args.limitMs + 2000) + 5000;
        // If the scan has not finished in time, it is stopped and given 5 s more. Nodes still
        // unfinished keep stUnknown and are noted as "not reached".
        if (!scanner.WaitIdle(bound)) {
            scanner.StopScan();
            scanner.WaitIdle(5000);
        }
    }

    bool allAnswered = true;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        Outcome& o = outcomes[i];
        if (nodeOf[i] >= 0) {
            const TTCPNode n = scanner.Node(nodeOf[i]);
            o.result = n.Result;
            o.reply = n.Reply;
            if (o.result == stUnknown)
                o.note = QStringLiteral("not reached");
            else if (!n.Reply.isEmpty() && n.Reply.size() < TStatusReply::Size)
                o.note = QStringLiteral("incomplete status reply: %1 of %2 bytes").arg(n.Reply.size()).arg(TStatusReply::Size);
        }
        // Any target that failed to resolve, connect or send a valid reply makes the exit status
        // 1.
        allAnswered &= o.result == stConnected && TStatusReply::Parse(o.reply).Valid;
        std::printf("%s\n", qPrintable(Line(o, args.json)));
    }
    std::fflush(stdout);
    return allAnswered ? 0 : 1;
}
