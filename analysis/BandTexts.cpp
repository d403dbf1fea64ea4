/*
 * Turns kHz and hundredths-of-a-dBµV numbers into the chart's strings. The caption and the
 * difference lines are built from the frequency and level formatters, and their fixed words go
 * through the translator.
 */
#include "analysis/BandTexts.h"

QString BandFrequencyText(double kHz)
{
    return QString::asprintf("%3.2f MHz", kHz / 1000.0);
}

QString BandLevelText(double level)
{
    return QString::asprintf("%.2f ", level / 100.0) + QStringLiteral("dBµV");
}

QString BandBottomAxisLabel(double kHz)
{
    return QString::asprintf("%.1f MHz", kHz / 1000.0);
}

QString BandLeftAxisLabel(double level)
{
    const QString text = QString::asprintf("%.0f", level / 100.0);
    // Rounding can print "-0" for small negative levels, such as -40 giving -0.4 dB. Both
    // spellings of zero therefore show the unit instead of a number.
    return text == QLatin1String("0") || text == QLatin1String("-0") ? QStringLiteral("dBµV") : text;
}

QString BandCaption(double reference, double markerKHz, const double* markerLevel, const TTranslator& tr)
{
    QString caption = tr("Ref Level: ") + BandLevelText(reference) + tr(", Marker Freq: ") + BandFrequencyText(markerKHz);
    if (markerLevel)
        caption += tr(", Marker Level: ") + BandLevelText(*markerLevel);
    return caption;
}

QString BandDifferenceText(const TBandDifference& d, const TTranslator& tr)
{
    // Example: Level 3800 against a BaselineLevel of 0 gives a change of +38.0 dB.
    const double change = (d.Level - d.BaselineLevel) / 100.0;
    return QString::asprintf("%3.2f MHz ", d.FrequencyKHz / 1000.0) + (d.Appeared ? tr("new") : tr("gone")) +
           QString::asprintf(" %+.1f dB", change);
}
