#pragma once
// Texts of a printed chart: the heading lines the windows give their pages, and where the
// page came from (receiver, frequency, time span, the station's time zone) for the header
// and for a PDF's title and metadata, so that a filed PDF stands on its own as evidence.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <vector>

struct TPrintInfo {
    QString Receiver;  // the device's name, as the operator gave it (never translated)
    QString Frequency; // "98.50 MHz", or a range for a band scan
    QDateTime From;    // the time span the chart covers; invalid ends are left out
    QDateTime To;
    QTimeZone Zone = QTimeZone::systemTimeZone(); // the station's; the chart's times are in it
};

namespace PrintHeader {

// "%3.2f MHz"
QString FrequencyText(int kHz);
// "87.50 - 108.00 MHz"
QString FrequencyRangeText(int fromKHz, int toKHz);
// The locale's date, ", ", the locale's long time format.
QString DateTimeText(const QDateTime& at);
// The device window's line under a chart title: "Freq: " + "%3.2f MHz, " + date and time.
QString FrequencyLine(int kHz, const QDateTime& at);
// The log view's two header lines: "LOG View", and "Freq: " + frequency + ", " + the first
// line of the content list + ", " + "Printed on:" + the long date, ", ", the long time.
QStringList LogViewHeading(const QString& frequency, const QString& content, const QDateTime& at);

// "Europe/Berlin (UTC+01:00)" at the given moment (summer time shows as such).
QString TimeZoneText(const QTimeZone& zone, const QDateTime& at);
// From and to in the locale's short date and long time, the date written once for one day.
QString TimeSpanText(const TPrintInfo& info);
// "Receiver: Hill, Freq: 98.50 MHz, Time span: ..., Time zone: ..." with unknown parts left out.
QString InfoLine(const TPrintInfo& info);

// The PDF's title: chart titles, receiver, frequency, span in ISO form and the zone.
QString PdfTitle(const QStringList& chartTitles, const TPrintInfo& info);
// XMP for the PDF: Dublin Core title, creator and description, and the four facts as fields
// of their own (qm:Receiver, qm:Frequency, qm:TimeSpan, qm:TimeZone).
QByteArray PdfXmp(const QString& title, const QString& creator, const TPrintInfo& info);
// A file name to offer: receiver, first chart title and the time of printing, with only
// letters, digits, '-', '_' and '.' (a device name may hold anything, path separators too).
QString PdfFileName(const QString& chartTitle, const TPrintInfo& info, const QDateTime& at);
// The span of several pages: the earliest start and the latest end; the rest from the first.
TPrintInfo Merge(const std::vector<TPrintInfo>& pages);

} // namespace PrintHeader
