#pragma once
// What the log viewer shows, worked out without widgets: the frequency texts, the chart's time
// window and its fit, the record under a cursor, the names of saved files and the content
// list's lines. The viewer page and the benchmark share these.
#include <QString>
#include <QStringList>
#include <optional>

class TMultiLogCollector;
struct TStoredLog;

namespace LogView {

// "%3.2f MHz" of a frequency in units of 10 kHz: 9850 gives "98.50 MHz".
QString FrequencyText(int frequency);

// The chart window of one frequency for a span in hours and a start record.
struct TWindow {
    int Records = 0;     // measurement records of the frequency
    int StartMax = 0;    // the start track bar's maximum (records - 1)
    int StartTick = 1;   // its tick spacing and page size
    int StartRecord = 0; // the start, limited to the records
    QString TimeBegin;   // "hh:mm:ss" of the first and the last record
    QString TimeEnd;
    QString SpanText;    // "Window Span: 3 h"
    QString StartText;   // "Window Start: 10:00:00"
    double From = 0;     // bottom axis, seconds after midnight
    double To = 3600;
};
// Nothing when the frequency has no records.
std::optional<TWindow> WindowOf(const TMultiLogCollector& collector, int f, int spanHours, int startRecord);

// The span that shows every record: whole hours from the first to the last, plus one, at most
// 24. 1 when the frequency has no records.
int FitSpan(const TMultiLogCollector& collector, int f);

// The measurement record of the frequency nearest to a time (seconds after midnight); the
// earlier one on a tie, -1 without records.
int NearestRecord(const TMultiLogCollector& collector, int f, double seconds);

// "<serial>_<dd>_<Mon>_<year>_<file>", the month as "Jan" ... "Dec" untranslated ("00" for an
// unknown month): ABC12345_05_Jan_2013_05.log. Path separators and leading dots in the stored
// texts become "_", so the name never leaves the chosen folder.
QString SaveFileName(const QString& serial, int year, int month, int day, const QString& fileName);

enum TSaveResult { srWritten, srExists, srFailed };
// Writes the stored file's text under SaveFileName into folder, unless a file of that name is
// there already. A failed write names the file in error.
TSaveResult SaveLog(const QString& folder, const TStoredLog& log, QString* error = nullptr);

// "File: <name>, Lines: <count>", the content list's line for a file read.
QString ContentLine(const QString& fileName, int lines);
// "<name> - <date>", put at the top of the content list after collecting.
QString ContentTitle(const QString& name, const QString& date);

} // namespace LogView
