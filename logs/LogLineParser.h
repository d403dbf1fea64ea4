#pragma once
// The receiver's daily log format: CR LF separated 8-bit lines; measurement lines in fixed
// columns (first character a digit), interrupt markers (first character "@"); everything else
// is a header or comment. GUI-free and allocation-free per line, so it can be fuzzed and
// benchmarked on its own.
#include "logs/TLogRecord.h"
#include "logs/TLogTexts.h"
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace LogLineParser {

// The layout as the receiver documents it: every run of one repeated character is a column.
extern const char* const Template;
constexpr int ColumnCount = 37;
constexpr int LastColumnLimit = 1024; // the last column runs to the end of the line, at most this long

struct TColumn {
    int First = 0; // 0-based, inclusive
    int Last = 0;
};
// The columns cut out of Template once.
const std::array<TColumn, ColumnCount>& Columns();

// Reads one line (without its CR LF) into rec, its long texts into texts. False when the line
// is no record at all (empty, header, comment); otherwise rec is a measurement, an interrupt
// marker or, when its time cannot be read, an unreadable line with the reason in Text.
bool ParseLine(std::string_view line, TLogRecord& rec, TLogTexts& texts);

// Calls f(line) for every non-empty piece of bytes between CR LF pairs; a lone CR or LF is
// part of its line.
template <class F>
void ForEachLine(std::string_view bytes, F&& f)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    const char* start = p;
    while (p < end) {
        const void* cr = std::memchr(p, '\r', size_t(end - p));
        if (!cr)
            break;
        const char* c = static_cast<const char*>(cr);
        if (c + 1 < end && c[1] == '\n') {
            if (c > start)
                f(std::string_view(start, size_t(c - start)));
            start = p = c + 2;
        } else {
            p = c + 1;
        }
    }
    if (end > start)
        f(std::string_view(start, size_t(end - start)));
}

// Parses every line of bytes, appending the records in file order; returns the number of lines.
// texts holds on to bytes, and the records' long texts point into them where they stand.
size_t ParseBuffer(const QByteArray& bytes, std::vector<TLogRecord>& out, TLogTexts& texts);

// Display names of the coded columns.
const char* AlarmStateName(int state); // "Off", "Idle", "T-Out", "Active", "Recov."
const char* StereoName(int stereo);    // "Mono", "Stereo", "F.Mono"

} // namespace LogLineParser
