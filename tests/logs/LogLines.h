#pragma once
// Log lines built column by column at the receiver's documented positions (1-based, inclusive),
// independent of the parser's own column table.
#include "logs/TLogTexts.h"
#include <QByteArray>
#include <map>
#include <string>
#include <utility>

namespace logtest {

// Where the records the tests parse keep their long texts, for the whole run.
inline TLogTexts& ParsedTexts()
{
    static TLogTexts texts;
    return texts;
}

inline const std::pair<int, int> kPositions[37] = {
    {1, 2}, {4, 5}, {7, 8}, {10, 13}, {15, 20}, {22, 27}, {29, 33}, {35, 38}, {40, 44}, {46, 50},
    {52, 56}, {58, 62}, {64, 68}, {70, 75}, {77, 81}, {83, 87}, {89, 94}, {96, 101}, {103, 108},
    {110, 115}, {117, 122}, {124, 129}, {131, 134}, {136, 140}, {142, 147}, {149, 152}, {154, 161},
    {163, 170}, {172, 172}, {176, 178}, {180, 182}, {184, 185}, {188, 188}, {193, 256}, {258, 258},
    {263, 264}, {267, 309}};

// A typical full measurement line with RDS, as a receiver writes it.
inline std::map<int, std::string> TypicalColumns()
{
    return {{0, "10"}, {1, "15"}, {2, "30"}, {3, "   1"}, {4, " 98.50"}, {5, "Off   "}, {6, " 65.2"}, {7, "kHz "},
            {8, " 75.3"}, {9, " 82.1"}, {10, " 12.0"}, {11, "  7.5"}, {12, "  3.9"}, {13, "Stereo"}, {14, "-12.4"},
            {15, "-11.9"}, {16, " -3.1"}, {17, " -3.3"}, {18, "-40.2"}, {19, "-41.0"}, {20, "  2.5"}, {21, "Yes   "},
            {22, "RDS "}, {23, " 99.5"}, {24, "0.0012"}, {25, "D3C1"}, {26, "ANTENNE "}, {27, "POP M   "}, {28, "M"},
            {29, "On "}, {30, "On "}, {31, " 9"}, {32, "A"}, {33, "Now playing: the morning show"}, {34, "A"},
            {35, " 3"}, {36, "87.6, 95.2, 101.3"}};
}

// Places every given column's text left-aligned at its first position (text longer than the
// column runs on, as in the last column).
inline std::string Line(const std::map<int, std::string>& cols)
{
    std::string line;
    for (const auto& [c, text] : cols) {
        const size_t first = size_t(kPositions[c].first - 1);
        if (line.size() < first + text.size())
            line.resize(first + text.size(), ' ');
        line.replace(first, text.size(), text);
    }
    return line;
}

inline std::string At(const std::string& time, std::map<int, std::string> cols = TypicalColumns())
{
    cols[0] = time.substr(0, 2);
    cols[1] = time.substr(3, 2);
    cols[2] = time.substr(6, 2);
    return Line(cols);
}

inline std::string WithFrequency(const std::string& time, const std::string& mhz)
{
    auto cols = TypicalColumns();
    cols[4] = mhz;
    return At(time, cols);
}

inline QByteArray File(std::initializer_list<std::string> lines)
{
    QByteArray out;
    for (const std::string& l : lines)
        out += QByteArray::fromStdString(l) + "\r\n";
    return out;
}

} // namespace logtest
