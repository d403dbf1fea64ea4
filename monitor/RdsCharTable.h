#pragma once
#include <QByteArray>
#include <QString>

// The three RDS code tables the receiver may use for PS and radiotext.
enum TRdsTable { rtG0 = 1, rtG1 = 2, rtG2 = 3 };

// One character per byte: 0x00-0x7F as is, 0xFF a space, 0x80-0xFE from the table.
// Table numbers other than rtG1 and rtG2 mean G0.
QString RdsToText(const QByteArray& bytes, int table);
