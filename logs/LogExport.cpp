/*
 * Turns log records into export rows of typed cells, one cell per header column, and writes a row
 * as a CSV line or a JSON object line. Row fills cells in header order. It stops early for kinds
 * other than measurement and for records without RDS, and pads the rest with null cells, so every
 * row has as many cells as kHeader. CsvLine writes null cells as empty fields. JsonLine names each
 * cell after the header at its index and writes null cells as null.
 */
#include "logs/LogExport.h"
#include "logs/LogLineParser.h"
#include <QDateTime>

namespace LogExport {

namespace {

// Deviation readings are kHz or percent by the line's unit column; each unit has its columns.
const QStringList kHeader = {
    QStringLiteral("date_time"), QStringLiteral("serial"), QStringLiteral("device"), QStringLiteral("file"),
    QStringLiteral("kind"), QStringLiteral("frequency_MHz"), QStringLiteral("alarm"), QStringLiteral("rf_dBuV"),
    QStringLiteral("mpx_avg_kHz"), QStringLiteral("mpx_peak_kHz"), QStringLiteral("mpx_min_kHz"), QStringLiteral("pilot_kHz"),
    QStringLiteral("rds_kHz"), QStringLiteral("mpx_avg_pct"), QStringLiteral("mpx_peak_pct"), QStringLiteral("mpx_min_pct"),
    QStringLiteral("pilot_pct"), QStringLiteral("rds_pct"), QStringLiteral("stereo"), QStringLiteral("left_avg_dB"),
    QStringLiteral("right_avg_dB"), QStringLiteral("left_peak_dB"), QStringLiteral("right_peak_dB"), QStringLiteral("left_min_dB"),
    QStringLiteral("right_min_dB"), QStringLiteral("multipath_pct"), QStringLiteral("rds_present"), QStringLiteral("rbds"),
    QStringLiteral("rds_quality_pct"), QStringLiteral("rds_block_error_rate"), QStringLiteral("pi"), QStringLiteral("ps"),
    QStringLiteral("pty"), QStringLiteral("music"), QStringLiteral("ta"), QStringLiteral("tp"), QStringLiteral("di"),
    QStringLiteral("rt_flag"), QStringLiteral("radiotext"), QStringLiteral("af_method"), QStringLiteral("af_count"),
    QStringLiteral("af_list_MHz"), QStringLiteral("text")};

// Number cells go out unquoted in both CSV and JSON, so their value must already read as a number.
TCell Num(const QString& v) { return TCell {TCell::ckNumber, v}; }
TCell Text(const QString& v) { return TCell {TCell::ckText, v}; }
TCell Flag(bool v) { return Num(v ? QStringLiteral("1") : QStringLiteral("0")); }
// A blank flag character becomes a null cell rather than a one-space text.
TCell Char(char c) { return c == ' ' ? TCell() : Text(QString(QLatin1Char(c))); }

QString TrimEnd(QString s)
{
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

const char* KindName(int kind)
{
    switch (kind) {
    case lkMeasurement: return "measurement";
    case lkInterrupt: return "interrupt";
    case lkEndOfFile: return "end_of_file";
    default: return "unreadable";
    }
}

// A text cell a spreadsheet would run as a formula is written as plain text.
QString SafeForSpreadsheet(const QString& v)
{
    // The apostrophe prefix keeps a text such as "=SUM(A1)" or "-3" from being run as a formula.
    if (!v.isEmpty() && (v[0] == u'=' || v[0] == u'+' || v[0] == u'-' || v[0] == u'@' || v[0] == u'\t' || v[0] == u'\r'))
        return u'\'' + v;
    return v;
}

} // namespace

QString Fixed(int64_t value, int decimals)
{
    const bool negative = value < 0;
    // Works on the magnitude so that the sign survives for values between -1 and 0: -5 with 1
    // decimal gives "-0.5".
    const uint64_t a = negative ? uint64_t(-value) : uint64_t(value);
    uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    QString out = QString::number(a / scale);
    if (decimals > 0)
        out += u'.' + QString::number(a % scale).rightJustified(decimals, u'0');
    return negative ? u'-' + out : out;
}

const QStringList& Header()
{
    return kHeader;
}

std::vector<TCell> Row(const TSource& s, const TLogRecord& r)
{
    std::vector<TCell> row;
    row.reserve(size_t(kHeader.size()));
    // TimeMs can run past midnight. The remainder gives the time of day, and the quotient gives
    // the days added to the source date: 90000000 ms is 01:00:00.000 of the next day.
    const QTime time = QTime::fromMSecsSinceStartOfDay(r.TimeMs % 86400000);
    const QString timeText = time.toString(u"HH:mm:ss.zzz");
    // An unreadable line gets a null date cell.
    if (r.Kind == lkUnreadable)
        row.push_back(TCell());
    else if (s.Date.isValid())
        row.push_back(Text(s.Date.addDays(r.TimeMs / 86400000).toString(Qt::ISODate) + u'T' + timeText));
    else
        row.push_back(Text(timeText));
    row.push_back(Text(s.Serial));
    row.push_back(Text(s.DeviceName));
    row.push_back(Text(s.FileName));
    row.push_back(Text(QString::fromLatin1(KindName(r.Kind))));
    // Rows of interrupts, end-of-file and unreadable lines keep only the five leading cells, plus
    // the line's text in the last column.
    if (r.Kind != lkMeasurement) {
        row.resize(size_t(kHeader.size()));
        row.back() = Text(r.Text.Text());
        return row;
    }
    const auto tenths = [](int32_t v) { return Num(Fixed(v, 1)); };
    row.push_back(Num(Fixed(r.Frequency, 2)));
    row.push_back(Text(QString::fromLatin1(LogLineParser::AlarmStateName(r.AlarmState))));
    row.push_back(tenths(r.RF));
    const int32_t deviation[5] = {r.MpxAverage, r.MpxPeak, r.MpxMinimum, r.Pilot, r.Rds};
    // Unit 0 fills the five kHz columns and unit 1 the five percent columns; the other five cells
    // stay null.
    for (int unit = 0; unit < 2; ++unit)
        for (int32_t v : deviation)
            row.push_back(r.PercentUnit == unit ? tenths(v) : TCell());
    row.push_back(Text(QString::fromLatin1(LogLineParser::StereoName(r.Stereo))));
    // The order matches the header, in which left and right alternate for each statistic.
    for (int32_t v : {r.LeftAverage, r.RightAverage, r.LeftPeak, r.RightPeak, r.LeftMinimum, r.RightMinimum, r.Multipath})
        row.push_back(tenths(v));
    row.push_back(Flag(r.RdsPresent));
    // Without RDS, every column after rds_present is null, including the af columns and text.
    if (!r.RdsPresent) {
        row.resize(size_t(kHeader.size()));
        return row;
    }
    row.push_back(Flag(r.Rbds));
    row.push_back(tenths(r.RdsQuality));
    row.push_back(Num(Fixed(r.Ber, 4)));
    row.push_back(Text(r.PI.Text()));
    row.push_back(Text(r.PS.Text()));
    row.push_back(Text(TrimEnd(r.PTY.Text())));
    row.push_back(Flag(r.Music));
    row.push_back(Flag(r.TA));
    row.push_back(Flag(r.TP));
    row.push_back(Num(QString::number(r.DI)));
    row.push_back(Char(r.RtFlag));
    row.push_back(Text(TrimEnd(r.RadioText.Text()))); // the column pads it to 64 characters
    row.push_back(Char(r.AfMethod));
    row.push_back(Num(QString::number(r.AfCount)));
    row.push_back(Text(r.Text.Text()));
    // For a measurement, the record's text has already gone into af_list_MHz, so the text column
    // stays null.
    row.push_back(TCell());
    return row;
}

QByteArray CsvHeader()
{
    return kHeader.join(u',').toUtf8() + "\r\n";
}

QByteArray CsvLine(const std::vector<TCell>& row)
{
    QString out;
    for (size_t i = 0; i < row.size(); ++i) {
        if (i)
            out += u',';
        const TCell& c = row[i];
        if (c.Type == TCell::ckNumber) {
            out += c.Value;
        } else if (c.Type == TCell::ckText) {
            const QString v = SafeForSpreadsheet(c.Value);
            // A value is quoted when it holds a comma, quote or line break, or has spaces at
            // either end; inner quotes are doubled, so a"b becomes "a""b".
            if (v.contains(u',') || v.contains(u'"') || v.contains(u'\n') || v.contains(u'\r') || v != v.trimmed())
                out += u'"' + QString(v).replace(u'"', QStringLiteral("\"\"")) + u'"';
            else
                out += v;
        }
    }
    return out.toUtf8() + "\r\n";
}

QByteArray JsonLine(const std::vector<TCell>& row)
{
    QString out = QStringLiteral("{");
    for (size_t i = 0; i < row.size(); ++i) {
        if (i)
            out += u',';
        // Keys come from kHeader by position, which is why Row must keep the header's order.
        out += u'"' + kHeader[qsizetype(i)] + QStringLiteral("\":");
        const TCell& c = row[i];
        if (c.Type == TCell::ckNull) {
            out += QStringLiteral("null");
        } else if (c.Type == TCell::ckNumber) {
            out += c.Value;
        } else {
            out += u'"';
            for (QChar ch : c.Value) {
                if (ch == u'"' || ch == u'\\')
                    out += u'\\' + QString(ch);
                else if (ch.unicode() < 0x20)
                    out += QString::asprintf("\\u%04x", ch.unicode());
                else
                    out += ch;
            }
            out += u'"';
        }
    }
    return out.toUtf8() + "}\n";
}

} // namespace LogExport
