#include "logs/LogLineParser.h"
#include <algorithm>
#include <cstdio>

namespace LogLineParser {

namespace {

constexpr std::string_view kTemplate =
    "11 22 33 4444 555555 666666 77777 8888 99999 AAAAA BBBBB CCCCC DDDDD EEEEEE FFFFF GGGGG HHHHHH IIIIII JJJJJJ"
    " KKKKKK LLLLLL MMMMMM NNNN OOOOO PPPPPP QQQQ RRRRRRRR SSSSSSSS T   UUU VVV WW  X  "
    "  ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ a    bb  "
    "ccccccccccccccccccccccccccccccccccccccccccc";

} // namespace

const char* const Template = kTemplate.data();

namespace {

constexpr std::array<TColumn, ColumnCount> BuildColumns()
{
    std::array<TColumn, ColumnCount> cols {};
    const std::string_view t = kTemplate;
    int n = 0;
    for (size_t i = 0; i < t.size() && n < ColumnCount;) {
        if (t[i] == ' ') {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < t.size() && t[j] == t[i])
            ++j;
        cols[size_t(n++)] = TColumn {int(i), int(j) - 1};
        i = j;
    }
    return cols;
}

constexpr std::array<TColumn, ColumnCount> kColumns = BuildColumns();

constexpr size_t kRadioTextMax = 64;
constexpr size_t kTextMax = 255;

// Every digit in order, other characters skipped; a "-" anywhere makes it negative.
inline int32_t Digits(std::string_view t)
{
    int32_t v = 0;
    bool negative = false;
    // Column widths are constants on the fast path: unrolled, the loop has no branch left.
#pragma GCC unroll 8
    for (char ch : t) {
        const unsigned d = unsigned(static_cast<unsigned char>(ch)) - unsigned('0');
        v = d < 10 ? v * 10 + int32_t(d) : v;
        negative |= ch == '-';
    }
    return negative ? -v : v;
}

// One line with the layout laid over it; characters past the end read as blanks.
class Cut {
public:
    explicit Cut(std::string_view line)
        : m_line(line)
        , m_cols(kColumns.data())
    {
    }

    std::string_view Text(int column) const
    {
        const TColumn& c = m_cols[column];
        if (size_t(c.First) >= m_line.size())
            return {};
        const size_t last = column == ColumnCount - 1 ? size_t(c.First + LastColumnLimit - 1) : size_t(c.Last);
        const size_t len = std::min(last + 1, m_line.size()) - size_t(c.First);
        return m_line.substr(size_t(c.First), len);
    }

    // The n-th character of the column (0-based), a blank past the end of the line.
    char Char(int column, int n = 0) const
    {
        const size_t pos = size_t(m_cols[column].First + n);
        return pos < m_line.size() ? m_line[pos] : ' ';
    }

    int32_t Number(int column) const { return Digits(Text(column)); }

private:
    std::string_view m_line;
    const TColumn* m_cols;
};

// The same reading for a line known to reach past the last column read, so every column
// lies whole inside it; with the column a constant, each read is a fixed-width loop.
class FullCut {
public:
    explicit FullCut(std::string_view line)
        : m_line(line)
    {
    }

    std::string_view Text(int column) const
    {
        const TColumn& c = kColumns[size_t(column)];
        if (column == ColumnCount - 1)
            return Cut(m_line).Text(column);
        return std::string_view(m_line.data() + c.First, size_t(c.Last - c.First + 1));
    }

    char Char(int column, int n = 0) const { return m_line[size_t(kColumns[size_t(column)].First + n)]; }

    int32_t Number(int column) const { return Digits(Text(column)); }

private:
    std::string_view m_line;
};

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool ValidTime(int h, int m, int s)
{
    return h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 60;
}

int32_t TimeOf(int h, int m, int s)
{
    return ((h * 60 + m) * 60 + s) * 1000;
}

// A marker's two-character field: optional leading blanks, then digits only.
bool StrictNumber(std::string_view line, size_t first, int& out)
{
    if (first + 2 > line.size())
        return false;
    std::string_view f = line.substr(first, 2);
    while (!f.empty() && f.front() == ' ')
        f.remove_prefix(1);
    if (f.empty())
        return false;
    int v = 0;
    for (char ch : f) {
        if (ch < '0' || ch > '9')
            return false;
        v = v * 10 + (ch - '0');
    }
    out = v;
    return true;
}

// Where a record's texts go: copied into the store, or, from bytes the store holds, pointed at
// where they stand in them.
template <bool Held>
struct TSink {
    TLogTexts& Texts;

    TLogText Piece(std::string_view s, size_t max) const
    {
        if constexpr (Held) {
            const size_t n = std::min(s.size(), max);
            return n ? TLogText {s.data(), uint16_t(n)} : TLogText {};
        } else {
            return Texts.Add(s, max);
        }
    }
    TLogText Message(const char* s) const { return Texts.Add(s, kTextMax); }
};

template <class S>
void ReadMarker(std::string_view line, TLogRecord& rec, const S& sink)
{
    rec.Kind = lkInterrupt;
    int h = 0, m = 0, s = 0;
    const bool numbers = StrictNumber(line, 1, h) && StrictNumber(line, 4, m) && StrictNumber(line, 7, s);
    if (numbers && ValidTime(h, m, s)) {
        rec.Hour = uint8_t(h);
        rec.Minute = uint8_t(m);
        rec.Second = uint8_t(s);
        rec.TimeMs = TimeOf(h, m, s) + 50; // after a measurement of the same second
        // The text is the line without its first and last character, so it begins with the time.
        rec.Text = sink.Piece(line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string_view(), kTextMax);
        return;
    }
    rec.Kind = lkUnreadable;
    char msg[64];
    std::snprintf(msg, sizeof(msg), "Invalid marker time \"%.8s\"", std::string(line.substr(1, 8)).c_str());
    rec.Text = sink.Message(msg);
}

// Columns up to the RDS flag; false when the line ends there (bad time or no RDS).
template <class C, class S>
bool ReadSignal(const C& c, TLogRecord& rec, const S& sink)
{
    const int32_t h = c.Number(0), m = c.Number(1), s = c.Number(2);
    if (!ValidTime(h, m, s)) {
        rec.Kind = lkUnreadable;
        char msg[80];
        std::snprintf(msg, sizeof(msg), "2: Invalid time of day %d:%d:%d", int(h), int(m), int(s));
        rec.Text = sink.Message(msg);
        return false;
    }
    rec.Hour = uint8_t(h);
    rec.Minute = uint8_t(m);
    rec.Second = uint8_t(s);
    rec.TimeMs = TimeOf(h, m, s);
    rec.Column3 = uint8_t(c.Number(3));
    rec.Frequency = c.Number(4);
    switch (c.Char(5)) {
    case 'I': rec.AlarmState = 1; break;
    case 'T': rec.AlarmState = 2; break;
    case 'A': rec.AlarmState = 3; break;
    case 'R': rec.AlarmState = 4; break;
    default: rec.AlarmState = 0; break;
    }
    rec.RF = c.Number(6);
    rec.PercentUnit = !(c.Char(7, 0) == 'k' && c.Char(7, 1) == 'H' && c.Char(7, 2) == 'z' && c.Char(7, 3) == ' ');
    rec.MpxAverage = c.Number(8);
    rec.MpxPeak = c.Number(9);
    rec.MpxMinimum = c.Number(10);
    rec.Pilot = c.Number(11);
    rec.Rds = c.Number(12);
    switch (c.Char(13, 1)) {
    case 't': rec.Stereo = 1; break;
    case '.': rec.Stereo = 2; break;
    default: rec.Stereo = 0; break;
    }
    rec.LeftAverage = c.Number(14);
    rec.RightAverage = c.Number(15);
    rec.LeftPeak = c.Number(16);
    rec.RightPeak = c.Number(17);
    rec.LeftMinimum = c.Number(18);
    rec.RightMinimum = c.Number(19);
    rec.Multipath = c.Number(20);
    rec.RdsPresent = c.Char(21) == 'Y';
    return rec.RdsPresent;
}

template <class C, class S>
void ReadRds(const C& c, TLogRecord& rec, const S& sink)
{
    rec.Rbds = c.Char(22, 1) == 'B';
    rec.RdsQuality = c.Number(23);
    rec.Ber = c.Number(24);
    rec.PI.Assign(c.Text(25));
    rec.PS.Assign(c.Text(26));
    rec.PTY.Assign(c.Text(27));
    rec.Music = c.Char(28) == 'M';
    rec.TA = c.Char(29, 1) == 'n';
    rec.TP = c.Char(30, 1) == 'n';
    rec.DI = uint8_t(c.Number(31));
    rec.RtFlag = c.Char(32);
    rec.RadioText = sink.Piece(c.Text(33), kRadioTextMax);
    rec.AfMethod = c.Char(34);
    rec.AfCount = c.Char(35) == 'N' ? 0 : uint8_t(c.Number(35));
    rec.Text = sink.Piece(Trim(c.Text(36)), kTextMax);
}

template <class S>
void ReadMeasurement(std::string_view line, TLogRecord& rec, const S& sink)
{
    rec.Kind = lkMeasurement;
    // Whole lines take the unchecked reads; short ones see blanks past their end.
    const bool rds = line.size() > size_t(kColumns[21].Last) ? ReadSignal(FullCut(line), rec, sink)
                                                             : ReadSignal(Cut(line), rec, sink);
    if (!rds)
        return;
    if (line.size() > size_t(kColumns[ColumnCount - 2].Last))
        ReadRds(FullCut(line), rec, sink);
    else
        ReadRds(Cut(line), rec, sink);
}

} // namespace

const std::array<TColumn, ColumnCount>& Columns()
{
    return kColumns;
}

namespace {

template <class S>
bool Parse(std::string_view line, TLogRecord& rec, const S& sink)
{
    if (line.empty())
        return false;
    const char first = line.front();
    if (first == '@') {
        rec.Reset();
        ReadMarker(line, rec, sink);
        return true;
    }
    if (first < '0' || first > '9')
        return false;
    rec.Reset();
    ReadMeasurement(line, rec, sink);
    return true;
}

} // namespace

bool ParseLine(std::string_view line, TLogRecord& rec, TLogTexts& texts)
{
    return Parse(line, rec, TSink<false> {texts});
}

size_t ParseBuffer(const QByteArray& bytes, std::vector<TLogRecord>& out, TLogTexts& texts)
{
    texts.Hold(bytes);
    const TSink<true> sink {texts};
    size_t lines = 0;
    ForEachLine(std::string_view(bytes.constData(), size_t(bytes.size())), [&](std::string_view line) {
        ++lines;
        // Parsed in place: a record is large next to its line.
        out.emplace_back();
        if (!Parse(line, out.back(), sink))
            out.pop_back();
    });
    return lines;
}

const char* AlarmStateName(int state)
{
    static const char* const names[] = {"Off", "Idle", "T-Out", "Active", "Recov."};
    return state >= 0 && state < 5 ? names[state] : names[0];
}

const char* StereoName(int stereo)
{
    static const char* const names[] = {"Mono", "Stereo", "F.Mono"};
    return stereo >= 0 && stereo < 3 ? names[stereo] : names[0];
}

} // namespace LogLineParser
