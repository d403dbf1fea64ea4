#pragma once
#include "monitor/RdsCharTable.h"
#include "monitor/RdsClockTime.h"
#include "monitor/TTranslator.h"
#include <QByteArray>
#include <QStringList>

// What the RDS page shows, as texts ready for display.
struct TRdsTexts {
    QString PiLabel;   // "PI", or "CALL" in RBDS mode
    QString Pi;        // hexadecimal, or call letters in RBDS mode
    QString Pty;
    QString Tp;
    QString Ta;
    QString Ms;
    QString Di;        // the four bits as a number
    QString DiAll;     // the four decoder-identification texts
    QString Ps;
    QString RtA;
    QString RtB;
    TRDSDateTime Clock;
    QString AfMethod;  // "A", "B", or "unknown"
    QString AfCount;   // entries (method A) or pairs (method B), or "not transmitted"
    QStringList AfList;
};

// Turns the RDS packets (ids 15-19) into texts and keeps the raw PS and radiotexts so that a
// change of character table re-converts them at once.
class TRdsDecoder {
public:
    enum TField : unsigned {
        rfPi = 1 << 0, // PiLabel and Pi
        rfPty = 1 << 1,
        rfTp = 1 << 2,
        rfTa = 1 << 3,
        rfMs = 1 << 4,
        rfDi = 1 << 5, // Di and DiAll
        rfPs = 1 << 6,
        rfRtA = 1 << 7,
        rfRtB = 1 << 8,
        rfClock = 1 << 9,
        rfAf = 1 << 10, // AfMethod, AfCount and AfList
        rfAll = (1 << 11) - 1,
    };

    explicit TRdsDecoder(TTranslator tr = Tr);

    // Returns the fields whose text changed; 0 for other ids, packets shorter than their
    // layout and unknown AF methods. rbdsMode selects call letters and RBDS programme types.
    unsigned Handle(const QByteArray& payload, bool rbdsMode);

    // Character table for PS and radiotext (rtG0..rtG2); re-converts what was received.
    unsigned SetTable(int table);
    int Table() const { return table_; }

    // Empties every text (connection, disconnection, new frequency, unit change); the PI
    // caption follows the mode at once.
    unsigned Clear(bool rbdsMode = false);

    const TRdsTexts& Texts() const { return texts_; }
    const QByteArray& RawPs() const { return rawPs_; }
    const QByteArray& RawRtA() const { return rawRtA_; }
    const QByteArray& RawRtB() const { return rawRtB_; }

private:
    unsigned HandlePiPty(const QByteArray& payload, bool rbdsMode);
    unsigned HandlePsFlags(const QByteArray& payload);
    unsigned HandleRadioText(const QByteArray& payload);
    unsigned HandleClockTime(const QByteArray& payload);
    unsigned HandleAltFreqs(const QByteArray& payload);
    QString T(const char* english) const { return tr_(english); }
    QString PiLabel(bool rbdsMode) const { return rbdsMode ? T("CALL") : T("PI"); }

    TTranslator tr_;
    int table_ = rtG0;
    QByteArray rawPs_;
    QByteArray rawRtA_;
    QByteArray rawRtB_;
    TRdsTexts texts_;
};
