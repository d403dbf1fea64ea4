// A receiver's daily log file as the FTP download stores it: CR LF lines in fixed columns,
// markers, headers, and whatever a damaged or foreign file holds.
#include "fuzz/FuzzTarget.h"
#include "logs/LogLineParser.h"
#include <string_view>
#include <vector>

namespace {

// The pieces between CR LF pairs, by the plainest reading of that rule.
std::vector<std::string_view> Lines(std::string_view bytes)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t at = bytes.find("\r\n", start);
        const size_t end = at == std::string_view::npos ? bytes.size() : at;
        if (end > start)
            out.push_back(bytes.substr(start, end - start));
        if (at == std::string_view::npos)
            break;
        start = at + 2;
    }
    return out;
}

void CheckRecord(const TLogRecord& r)
{
    QM_FUZZ_CHECK(r.Kind == lkMeasurement || r.Kind == lkInterrupt || r.Kind == lkUnreadable);
    QM_FUZZ_CHECK(r.Text.Len <= 255 && r.PI.Len <= 4 && r.PS.Len <= 8 && r.PTY.Len <= 8 && r.RadioText.Len <= 64);
    if (r.Kind == lkUnreadable) {
        QM_FUZZ_CHECK(r.Text.Len > 0); // the reason
        return;
    }
    QM_FUZZ_CHECK(r.Hour < 24 && r.Minute < 60 && r.Second < 60);
    QM_FUZZ_CHECK(r.TimeMs >= 0 && r.TimeMs < 86400000);
    QM_FUZZ_CHECK(r.Time().isValid());
    QM_FUZZ_CHECK(r.AlarmState <= 4 && r.Stereo <= 2);
    QM_FUZZ_CHECK(std::string_view(LogLineParser::AlarmStateName(r.AlarmState)).size() > 0);
    QM_FUZZ_CHECK(std::string_view(LogLineParser::StereoName(r.Stereo)).size() > 0);
    // Fixed columns of at most six characters cannot overflow their numbers.
    for (int32_t v : {r.Frequency, r.RF, r.MpxAverage, r.MpxPeak, r.MpxMinimum, r.Pilot, r.Rds, r.LeftAverage,
                      r.RightAverage, r.LeftPeak, r.RightPeak, r.LeftMinimum, r.RightMinimum, r.Multipath,
                      r.RdsQuality, r.Ber})
        QM_FUZZ_CHECK(v > -1000000 && v < 1000000);
}

} // namespace

QM_FUZZ_TARGET(log_lines)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<TLogRecord> records;
    TLogTexts texts;
    const size_t lines = LogLineParser::ParseBuffer(QByteArray(bytes.data(), qsizetype(bytes.size())), records, texts);
    const std::vector<std::string_view> want = Lines(bytes);
    QM_FUZZ_CHECK(lines == want.size());
    // Records come in file order: one per measurement or marker line, none for the others.
    size_t next = 0;
    for (std::string_view line : want) {
        const bool record = line.front() == '@' || (line.front() >= '0' && line.front() <= '9');
        if (!record)
            continue;
        QM_FUZZ_CHECK(next < records.size());
        CheckRecord(records[next]);
        TLogRecord again;
        QM_FUZZ_CHECK(LogLineParser::ParseLine(line, again, texts));
        QM_FUZZ_CHECK(again.Kind == records[next].Kind && again.TimeMs == records[next].TimeMs);
        QM_FUZZ_CHECK(again.Text.View() == records[next].Text.View() && again.RadioText.View() == records[next].RadioText.View());
        ++next;
    }
    QM_FUZZ_CHECK(next == records.size());
}
