#pragma once
// Who made the program, as the caption and the About window show it. The addresses use the
// names reserved for examples until the real ones are known.
#include <QString>

namespace Vendor {
inline const QString Name = QStringLiteral("QM Broadcast Instruments");
inline const QString Address = QStringLiteral("1 Transmitter Road, Example City");
inline const QString Phones = QStringLiteral("Tel.: +1 555 0100   Fax: +1 555 0101");
inline const QString Web = QStringLiteral("www.example.com");
inline const QString Mail = QStringLiteral("support@example.com");
inline const QString ProductPage = QStringLiteral("https://www.example.com/qm7100");
} // namespace Vendor

// major.minor.release.build of the program.
QString ProgramVersion();
