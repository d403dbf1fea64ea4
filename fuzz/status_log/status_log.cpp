// The device status log of a Logger receiver, one StatusLogLine packet per line. Input: lines
// separated by newlines; a line "\x01<bits>" sets the type filter instead.
#include "fuzz/FuzzTarget.h"
#include "link/PacketSession.h"
#include "monitor/TStatusLog.h"
#include <cmath>

QM_FUZZ_TARGET(status_log)
{
    QmFuzz::TInput in(data, size);
    TStatusLog log;
    int added = 0, changed = 0;
    log.OnAdded = [&](int i) {
        QM_FUZZ_CHECK(i == log.Count() - 1);
        ++added;
    };
    log.OnChanged = [&](int i) {
        QM_FUZZ_CHECK(i >= 0 && i < log.Count());
        ++changed;
    };
    while (!in.Empty()) {
        const QByteArray piece = in.Piece('\n');
        if (piece.size() == 2 && piece[0] == '\x01') {
            log.SetFilter(uint8_t(piece[1]) & 3);
            continue;
        }
        // As the receiver sends it: one packet per line, cut to what a frame carries.
        const auto packet = TStatusLogLinePacket::Parse(TStatusLogLinePacket{piece}.Build());
        QM_FUZZ_CHECK(packet.has_value());
        const QByteArray& line = packet->Line;

        TStatusLogLine parsed;
        const bool known = TStatusLog::ParseLine(line, parsed);
        QM_FUZZ_CHECK(known == (!line.isEmpty() && QByteArray("SAIRT").contains(line[0])));
        const int before = log.Count();
        const int lastSame = known ? log.FindLast(parsed.Event) : -1;
        const bool kept = log.AddLine(line);
        if (!known) {
            QM_FUZZ_CHECK(!kept && log.Count() == before);
            continue;
        }
        QM_FUZZ_CHECK(parsed.Description.size() <= TStatusLog::MaxText);
        QM_FUZZ_CHECK(parsed.Event >= -99 && parsed.Event <= 999);
        QM_FUZZ_CHECK(std::isfinite(parsed.Time));
        QM_FUZZ_CHECK(parsed.TimeValid ? parsed.Time > 0 : parsed.Time == 0);
        if (parsed.Type == slResult) {
            // A delivery report joins the latest entry of its event and adds nothing.
            QM_FUZZ_CHECK(log.Count() == before);
            QM_FUZZ_CHECK(kept == (lastSame >= 0));
            if (kept)
                QM_FUZZ_CHECK(log.Entry(lastSame).DeliveryReport == parsed.Description);
        } else {
            QM_FUZZ_CHECK(kept && log.Count() == before + 1);
            const TStatusLogEntry& e = log.Entry(before);
            QM_FUZZ_CHECK(e.Visible == TStatusLog::Admits(log.Filter(), e.Type));
            QM_FUZZ_CHECK(std::string(TStatusLog::TypeName(e.Type)).size() > 0);
        }
    }
    QM_FUZZ_CHECK(added == log.Count());
    QM_FUZZ_CHECK(changed >= added);
}
