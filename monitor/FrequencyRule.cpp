#include "monitor/FrequencyRule.h"
#include <climits>
#include <cmath>

int SnapFrequency(int kHz, int kind)
{
    int f = kHz - kHz % 50;
    if (kind == 1)
        f = f / 100 * 100;
    else if (kind == 2)
        f = f / 10 * 10;
    if (f <= FmBandLowKHz - 1)
        return FmBandLowKHz;
    return f < FmBandHighKHz + 1 ? f : FmBandHighKHz;
}

int MHzToKHz(int kind, double MHz)
{
    // nearbyint rounds halves to even in the default rounding mode. Values outside int (or
    // NaN) would be undefined to convert; they end up at the band edges anyway.
    const double k = std::nearbyint(MHz * 1000.0);
    if (std::isnan(k) || k < double(INT_MIN) + 50)
        return SnapFrequency(0, kind);
    if (k > double(INT_MAX))
        return SnapFrequency(INT_MAX - 100, kind);
    return SnapFrequency(int(k), kind);
}

QString FrequencyFormat(int decimals)
{
    return QStringLiteral("%3.%1f").arg(decimals);
}

QString FrequencyDisplayFormat(int decimals)
{
    return QStringLiteral("#.") + QString(qMax(0, decimals), QLatin1Char('0'));
}
