// Parsing of receiver log lines from memory: 100 MB of a day's typical lines (RDS and no RDS,
// a few interrupt markers, two frequencies), parsed into records, against `wc -l` counting
// the lines of the same bytes in a file during the same run. Prints the best of a few runs.
#include "logs/LogLineParser.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Text at 1-based column positions, as the receiver lays out its lines.
void Put(std::string& line, int position, const std::string& text)
{
    // Columns count from 1, so position 10 is index 9. The line is padded with spaces when it is
    // too short: for example, Put on the 8-character time at position 10 grows it to 13
    // characters, leaving index 8 a space, then writes the 4 characters.
    const size_t first = size_t(position - 1);
    if (line.size() < first + text.size())
        line.resize(first + text.size(), ' ');
    line.replace(first, text.size(), text);
}

std::string MeasurementLine(int second, bool rds, const char* mhz)
{
    char t[16];
    // Hours, minutes and seconds are separated by spaces; second 3725 gives "01 02 05".
    std::snprintf(t, sizeof(t), "%02d %02d %02d", second / 3600, second / 60 % 60, second % 60);
    std::string l(t);
    Put(l, 10, "   1");
    Put(l, 15, mhz);
    Put(l, 22, "Off   ");
    Put(l, 29, " 65.2");
    Put(l, 35, "kHz ");
    Put(l, 40, " 75.3  82.1  12.0   7.5   3.9 Stereo -12.4 -11.9  -3.1   -3.3   -40.2  -41.0    2.5");
    // Lines without RDS stop at the "No" field and are returned as written, trailing spaces
    // included.
    if (!rds) {
        Put(l, 124, "No    ");
        return l;
    }
    Put(l, 124, "Yes    RDS   99.5 0.0012 D3C1 ANTENNE  POP M    M   On  On   9  A    ");
    Put(l, 193, "Now playing: the morning show with the news at the top of the hour");
    Put(l, 258, "A     3  87.6, 95.2, 101.3");
    // Only RDS lines are cut back to their last visible character.
    return l.substr(0, std::max<size_t>(l.find_last_not_of(' ') + 1, 0));
}

QByteArray MakeLogBytes(qsizetype target)
{
    QByteArray out;
    // The loop stops only after passing target, so the last line can overshoot it; the extra 1024
    // bytes cover that overshoot.
    out.reserve(target + 1024);
    out += "QM7100 Logger daily log\r\n";
    // Whole CR LF lines are appended until the size reaches target. The modulo wraps the clock
    // after a day's 86400 seconds.
    for (int i = 0; out.size() < target; ++i) {
        const int second = i % 86400;
        // One line in 5000 (i = 4999, 9999, ...) is an interrupt marker built from the first 8
        // characters of the time with spaces turned into colons: second 4999 gives "@01:23:19
        // Power fail!". Among the other lines, three in four carry RDS, and odd and even i
        // alternate between the two frequencies.
        if (i % 5000 == 4999)
            out += "@" + QByteArray(MeasurementLine(second, false, "").substr(0, 8).c_str()).replace(' ', ':') + " Power fail!\r\n";
        else
            out += QByteArray::fromStdString(MeasurementLine(second, i % 4 != 0, i % 2 ? " 98.50" : "101.10")) + "\r\n";
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qsizetype size = 100LL * 1024 * 1024;
    const QByteArray bytes = MakeLogBytes(size);
    // Sizes are counted in units of 1024 x 1024 bytes, so the MB/s figures below use that unit
    // too.
    const double mb = double(bytes.size()) / (1024.0 * 1024.0);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("day.log"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }

    constexpr int kRuns = 5;
    double best = 1e9, bestCount = 1e9, bestWc = 1e9;
    size_t lines = 0, records = 0;
    std::vector<TLogRecord> out;
    TLogTexts texts;
    for (int run = 0; run < kRuns; ++run) {
        out.clear();
        out.reserve(size_t(bytes.size() / 200));
        // Outputs are emptied before each run, so every run parses into the same starting state
        // and does the same work.
        texts.Clear();
        QElapsedTimer t;
        t.start();
        lines = LogLineParser::ParseBuffer(bytes, out, texts);
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
        records = out.size();

        // The parser alone: one record reused, nothing kept.
        t.restart();
        size_t used = 0;
        TLogRecord rec;
        TLogTexts scratch;
        LogLineParser::ForEachLine(std::string_view(bytes.constData(), size_t(bytes.size())), [&](std::string_view l) {
            scratch.Clear();
            // Adding 1 or 2 per parsed line (by the low bit of Frequency) gives the loop a result
            // that is checked below, so the parse counts as used; a total of 0 means no line
            // parsed, and the program exits with 1.
            used += LogLineParser::ParseLine(l, rec, scratch) ? size_t(rec.Frequency & 1) + 1 : 0;
        });
        bestCount = std::min(bestCount, double(t.nsecsElapsed()) / 1e9);
        if (used == 0)
            return 1;

        QProcess wc;
        // This time includes starting the wc process, not just its counting.
        t.restart();
        wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), file});
        if (!wc.waitForFinished(120000) || wc.exitCode() != 0) {
            std::fprintf(stderr, "wc -l failed\n");
            return 1;
        }
        bestWc = std::min(bestWc, double(t.nsecsElapsed()) / 1e9);
    }
    std::printf("bench_log_parse: %.1f MB, %zu lines, %zu records\n", mb, lines, records);
    std::printf("  parse into records:  %7.1f ms  %7.0f MB/s\n", best * 1e3, mb / best);
    std::printf("  parse, nothing kept: %7.1f ms  %7.0f MB/s\n", bestCount * 1e3, mb / bestCount);
    std::printf("  wc -l (same file):   %7.1f ms  %7.0f MB/s\n", bestWc * 1e3, mb / bestWc);
    // This is a ratio of times, so 2.00 means parsing into records took twice as long as wc -l on
    // the same bytes.
    std::printf("  parse into records / wc -l: %.2fx (goal: >= 300 MB/s and within 3x)\n", best / bestWc);
    return 0;
}
