/*
 * Builds the texts that head printed and PDF log charts: frequencies from kHz, dates and times in
 * the TextLocale, a time zone as its UTC offset, a one-line summary of a TPrintInfo, a PDF title,
 * an XMP metadata packet and a file name. The optional From and To times decide the span text, and
 * the zone's offset is taken at a reference instant from them, so daylight saving matches the
 * printed span. Merge joins the infos of several pages into one before these texts are built.
 */
#include "logs/PrintHeader.h"
#include "link/TextLocale.h"
#include "link/Translate.h"
#include <QLocale>
#include <QXmlStreamWriter>
#include <cstdlib>
#include <vector>

namespace PrintHeader {

namespace {

const QString kSep = QStringLiteral(", ");

// A fixed format, independent of the locale, for the title and the metadata.
QString Iso(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Both ends give "from / to"; one valid end gives just that end; none gives an empty text.
QString IsoSpan(const TPrintInfo& info)
{
    const bool from = info.From.isValid(), to = info.To.isValid();
    if (from && to)
        return Iso(info.From) + QStringLiteral(" / ") + Iso(info.To);
    return from ? Iso(info.From) : to ? Iso(info.To) : QString();
}

// To is preferred, then From, and only without either the current time.
QDateTime Reference(const TPrintInfo& info)
{
    return info.To.isValid() ? info.To : info.From.isValid() ? info.From : QDateTime::currentDateTime();
}

// Keeps ASCII letters, digits, "-" and "."; any other run becomes one "_": "FM 98,5 / Main" gives
// "FM_98_5_Main". Dots and underscores are stripped from the front and "_" and "." from the end,
// so the result can be empty.
QString SafeName(const QString& s)
{
    QString out;
    for (QChar c : s) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                        (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('.');
        const QChar put = ok ? c : QLatin1Char('_');
        if (put == QLatin1Char('_') && out.endsWith(QLatin1Char('_')))
            continue;
        out += put;
    }
    while (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char('_')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('_')) || out.endsWith(QLatin1Char('.')))
        out.chop(1);
    return out;
}

} // namespace

// 98500 kHz gives "98.50 MHz".
QString FrequencyText(int kHz)
{
    return QString::asprintf("%3.2f MHz", kHz / 1000.0);
}

// 87500 and 108000 kHz give "87.50 - 108.00 MHz".
QString FrequencyRangeText(int fromKHz, int toKHz)
{
    return QString::asprintf("%3.2f - %3.2f MHz", fromKHz / 1000.0, toKHz / 1000.0);
}

// Short date, long time, joined by ", ".
QString DateTimeText(const QDateTime& at)
{
    const QLocale locale = TextLocale();
    return locale.toString(at.date(), QLocale::ShortFormat) + kSep + locale.toString(at.time(), QLocale::LongFormat);
}

QString FrequencyLine(int kHz, const QDateTime& at)
{
    return Tr("Freq: ") + QString::asprintf("%3.2f MHz, ", kHz / 1000.0) + DateTimeText(at);
}

// Two lines, a title and a detail line; the print date here is in the long date format.
QStringList LogViewHeading(const QString& frequency, const QString& content, const QDateTime& at)
{
    const QLocale locale = TextLocale();
    return {Tr("LOG View"), Tr("Freq: ") + frequency + kSep + content + kSep + Tr("Printed on:") + QLatin1Char(' ') +
                                locale.toString(at.date(), QLocale::LongFormat) + kSep +
                                locale.toString(at.time(), QLocale::LongFormat)};
}

QString TimeZoneText(const QTimeZone& zone, const QDateTime& at)
{
    // An invalid zone gives an empty text, and the callers then drop the zone part.
    if (!zone.isValid())
        return QString();
    // Taken at the given instant, so a zone's daylight saving offset is used when it applies.
    const int offset = zone.offsetFromUtc(at);
    // The sign is split off before dividing, so -18000 s gives "UTC-05:00" and 19800 s gives
    // "UTC+05:30".
    const int minutes = std::abs(offset) / 60;
    const QString utc = QString::asprintf("UTC%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    const QString id = QString::fromUtf8(zone.id());
    // Zones that are only an offset ("UTC-05") say no more than the offset itself.
    return id.isEmpty() || id.startsWith(QLatin1String("UTC")) ? utc : id + QStringLiteral(" (") + utc + QLatin1Char(')');
}

// Date in the locale's short format, time always as 24-hour HH:mm:ss; when both ends fall on one
// day the end shows its time only.
QString TimeSpanText(const TPrintInfo& info)
{
    const QLocale locale = TextLocale();
    const QString time = QStringLiteral("HH:mm:ss");
    const auto full = [&](const QDateTime& t) { return locale.toString(t.date(), QLocale::ShortFormat) + QLatin1Char(' ') + t.toString(time); };
    const bool from = info.From.isValid(), to = info.To.isValid();
    if (from && to) {
        const QString end = info.From.date() == info.To.date() ? info.To.toString(time) : full(info.To);
        return full(info.From) + QStringLiteral(" - ") + end;
    }
    return from ? full(info.From) : to ? full(info.To) : QString();
}

// Receiver, frequency, span and zone, each only when it is not empty; an empty info gives an empty
// line.
QString InfoLine(const TPrintInfo& info)
{
    QStringList parts;
    if (!info.Receiver.isEmpty())
        parts << Tr("Receiver: ") + info.Receiver;
    if (!info.Frequency.isEmpty())
        parts << Tr("Freq: ") + info.Frequency;
    const QString span = TimeSpanText(info);
    if (!span.isEmpty())
        parts << Tr("Time span: ") + span;
    const QString zone = TimeZoneText(info.Zone, Reference(info));
    if (!zone.isEmpty())
        parts << Tr("Time zone: ") + zone;
    return parts.join(kSep);
}

// Parts are joined with " - "; the zone goes after the span with a space, or stands alone when
// there is no span.
QString PdfTitle(const QStringList& chartTitles, const TPrintInfo& info)
{
    QStringList parts;
    if (!chartTitles.isEmpty())
        parts << chartTitles.join(kSep);
    if (!info.Receiver.isEmpty())
        parts << info.Receiver;
    if (!info.Frequency.isEmpty())
        parts << info.Frequency;
    const QString span = IsoSpan(info);
    const QString zone = TimeZoneText(info.Zone, Reference(info));
    if (!span.isEmpty())
        parts << (zone.isEmpty() ? span : span + QLatin1Char(' ') + zone);
    else if (!zone.isEmpty())
        parts << zone;
    return parts.join(QStringLiteral(" - "));
}

// Writes an XMP packet: title and description as x-default language alternatives, creator as a
// one-item sequence, then the receiver, frequency, span and zone as plain elements under their own
// namespace. QXmlStreamWriter escapes the texts.
QByteArray PdfXmp(const QString& title, const QString& creator, const TPrintInfo& info)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeProcessingInstruction(QStringLiteral("xpacket"), QStringLiteral("begin=\"") + QChar(0xFEFF) + QStringLiteral("\" id=\"W5M0MpCehiHzreSzNTczkc9d\""));
    w.writeStartElement(QStringLiteral("x:xmpmeta"));
    w.writeAttribute(QStringLiteral("xmlns:x"), QStringLiteral("adobe:ns:meta/"));
    w.writeStartElement(QStringLiteral("rdf:RDF"));
    w.writeAttribute(QStringLiteral("xmlns:rdf"), QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#"));
    w.writeStartElement(QStringLiteral("rdf:Description"));
    w.writeAttribute(QStringLiteral("rdf:about"), QString());
    w.writeAttribute(QStringLiteral("xmlns:dc"), QStringLiteral("http://purl.org/dc/elements/1.1/"));
    w.writeAttribute(QStringLiteral("xmlns:qm"), QStringLiteral("urn:qm7100:print:1.0"));
    // Opens the element, rdf:Alt and rdf:li, and closes the three in reverse order.
    const auto alt = [&w](const QString& element, const QString& text) {
        w.writeStartElement(element);
        w.writeStartElement(QStringLiteral("rdf:Alt"));
        w.writeStartElement(QStringLiteral("rdf:li"));
        w.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("x-default"));
        w.writeCharacters(text);
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    };
    alt(QStringLiteral("dc:title"), title);
    w.writeStartElement(QStringLiteral("dc:creator"));
    w.writeStartElement(QStringLiteral("rdf:Seq"));
    w.writeTextElement(QStringLiteral("rdf:li"), creator);
    w.writeEndElement();
    w.writeEndElement();
    alt(QStringLiteral("dc:description"), InfoLine(info));
    w.writeTextElement(QStringLiteral("qm:Receiver"), info.Receiver);
    w.writeTextElement(QStringLiteral("qm:Frequency"), info.Frequency);
    w.writeTextElement(QStringLiteral("qm:TimeSpan"), IsoSpan(info));
    w.writeTextElement(QStringLiteral("qm:TimeZone"), TimeZoneText(info.Zone, Reference(info)));
    // These three closes end rdf:Description, rdf:RDF and x:xmpmeta, in that order, before the
    // closing processing instruction.
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeProcessingInstruction(QStringLiteral("xpacket"), QStringLiteral("end=\"w\""));
    return out;
}

// "<receiver>_<title>_<yyyy-MM-dd_HHmmss>.pdf", where a receiver or title that is empty once made
// safe is left out with its "_".
QString PdfFileName(const QString& chartTitle, const TPrintInfo& info, const QDateTime& at)
{
    QStringList parts;
    for (const QString& p : {info.Receiver, chartTitle}) {
        const QString safe = SafeName(p);
        if (!safe.isEmpty())
            parts << safe;
    }
    parts << at.toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
    return parts.join(QLatin1Char('_')) + QStringLiteral(".pdf");
}

// Fields other than From and To come from the first page; From becomes the earliest valid start
// and To the latest valid end, and invalid times are ignored. No pages give a default TPrintInfo.
TPrintInfo Merge(const std::vector<TPrintInfo>& pages)
{
    if (pages.empty())
        return {};
    TPrintInfo m = pages.front();
    for (const TPrintInfo& p : pages) {
        if (p.From.isValid() && (!m.From.isValid() || p.From < m.From))
            m.From = p.From;
        if (p.To.isValid() && (!m.To.isValid() || p.To > m.To))
            m.To = p.To;
    }
    return m;
}

} // namespace PrintHeader
