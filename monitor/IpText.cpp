/*
 * Converts between stored 32-bit IPv4 values and dotted text, in either byte order.
 */
#include "monitor/IpText.h"
#include <QStringList>

QString IpToText(uint32_t value, bool lowFirst)
{
    const int b0 = int(value & 0xFF), b1 = int(value >> 8 & 0xFF), b2 = int(value >> 16 & 0xFF),
              b3 = int(value >> 24);
    return lowFirst ? QString::asprintf("%d.%d.%d.%d", b0, b1, b2, b3)
                    : QString::asprintf("%d.%d.%d.%d", b3, b2, b1, b0);
}

uint32_t TextToIp(const QString& text, bool lowFirst)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    uint32_t value = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const int n = parts[i].trimmed().toInt(&ok, 10);
        // Out-of-range numbers keep only their low byte: "256" becomes 0 and "-1" becomes 255.
        const uint32_t byte = ok ? uint32_t(n) & 0xFF : 0;
        if (lowFirst) {
            if (i < 4)
                value |= byte << (8 * i);
        } else {
            // Each part pushes the earlier ones up, so when there are more than four parts only
            // the last four count.
            value = value << 8 | byte;
        }
    }
    return value;
}
