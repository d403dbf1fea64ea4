/*
 * Builds the device window's display texts from numbers. Most of them translate a printf-style
 * format through the given translator and fill it with QString::asprintf. Strings go in as UTF-8
 * bytes, which %s expects. The percent sign is passed as an argument, so translated formats carry
 * no literal %%.
 */
#include "monitor/DeviceFormTexts.h"
#include <array>
#include <cmath>

namespace {

// The format is translated before it is filled, so a translation must keep the same conversions in
// the same order as the arguments.
QString Fill(const TTranslator& tr, const char* format, auto... args)
{
    return QString::asprintf(tr(format).toUtf8().constData(), args...);
}

QByteArray U(const QString& s)
{
    return s.toUtf8();
}

// Captions stay untranslated in the table; SpectrumSeriesCaption translates them when it builds
// the caption.
const std::array<TSpectrumSeries, SpectrumSeriesCount> kSeries{{
    {mcMpxNegative, trMPXNeg, N_("MPX Neg")},
    {mcMpxPositive, trMPXPos, N_("MPX Pos")},
    {mcMpx, trMPX, N_("MPX")},
    {mcMpxMean, trMPXMean, N_("MPX Mean")},
    {mcMpxMinimum, trMPXMin, N_("MPX Min")},
    {mcLeft, trLeft, N_("LEFT")},
    {mcRight, trRight, N_("RIGHT")},
    {mcPilot, trPilot, N_("PILOT")},
    {mcRds, trRDS, N_("RDS")},
    {mcRf, trRF, N_("RF Level")},
    {mcMultipath, trMultipath, N_("MULTIPATH")},
}};

} // namespace

QString PresetCaption(int kHz, const QString& alias)
{
    // 98500 kHz gives "98.50", padded to " 98.50", then the alias. 107900 gives "107.90", which
    // fills all six places.
    return QString::asprintf("%*s", 6, QString::asprintf("%3.2f", kHz / 1000.0).toLatin1().constData()) + QLatin1Char(' ') + alias;
}

QString WindowSpanText(int minutes, const TTranslator& tr)
{
    return Fill(tr, "%d min", minutes);
}

QString MeasureTimeText(qint64 ms)
{
    // Negative times show as 00:00:00. 3723000 ms is 3723 s, which shows as "01:02:03".
    const qint64 s = std::max<qint64>(0, ms) / 1000;
    return QString::asprintf("%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
}

QString TotalDeviationInfo(double threshold, const QString& unit, double share, const QString& measureTime, const TTranslator& tr)
{
    return Fill(tr, "Total: ±%.1f %s - Overshoot:%.1f%s, Measure Time:%s ", threshold, U(unit).constData(), share, "%",
                U(measureTime).constData());
}

QString PosNegDeviationInfo(double posThreshold, double posShare, double negThreshold, double negShare, const QString& unit,
                            const QString& measureTime, const TTranslator& tr)
{
    const QByteArray u = U(unit);
    return Fill(tr, "Pos: %.1f %s - Overshoot:%.1f%s, Neg: %.1f %s - Overshoot:%.1f%s, Measure Time:%s ", posThreshold,
                u.constData(), posShare, "%", negThreshold, u.constData(), negShare, "%", U(measureTime).constData());
}

QString DeviationCursorText(TCursorSide side, double deviation, const QString& unit, double share, const TTranslator& tr)
{
    const QByteArray u = U(unit);
    switch (side) {
    case TCursorSide::Pos: return Fill(tr, " Pos: %.1f %s - %.1f%s ", deviation, u.constData(), share, "%");
    case TCursorSide::Neg: return Fill(tr, " Neg: %.1f %s - %.1f%s ", deviation, u.constData(), share, "%");
    case TCursorSide::Total: break;
    }
    // Total, and any value outside the enum, gets the untranslated label with no prefix.
    return QString::asprintf(" %.1f %s - %.1f%s ", deviation, u.constData(), share, "%");
}

QString StatusLogTimeText(TDateTime t)
{
    return FromDateTime(t).toString(QStringLiteral("dd.MM.yy hh:mm:ss"));
}

const TSpectrumSeries& SpectrumSeries(int row)
{
    // Out-of-range rows are clamped instead of failing: -1 gives the first series and 20 gives the
    // last.
    return kSeries[size_t(std::clamp(row, 0, SpectrumSeriesCount - 1))];
}

QString SpectrumSeriesCaption(int row, const QString& unitText, const TTranslator& tr)
{
    const TSpectrumSeries& s = SpectrumSeries(row);
    return tr(s.Caption) + QStringLiteral(" [") + MeasChannelUnit(s.Channel, unitText) + QLatin1Char(']');
}
