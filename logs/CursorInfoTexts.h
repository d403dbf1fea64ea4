#pragma once
// The texts of the cursor info window for one log record: every level, the coded states and,
// with RDS, the decoded texts in one of the three RDS code tables. The window keeps the PS and
// radiotext bytes and asks again when another table is chosen.
#include "logs/TLogRecord.h"
#include <QString>
#include <QStringList>
#include <array>

struct TCursorInfoTexts {
    // The thirteen levels, "%.1f" of tenths, in the window's order.
    enum TLevel {
        ilMpxAverage, ilMpxPeak, ilMpxMinimum, ilPilot, ilRds, ilLeftAverage, ilLeftPeak, ilLeftMinimum,
        ilRightAverage, ilRightPeak, ilRightMinimum, ilRF, ilMultipath, LevelCount
    };
    QString Caption; // "Cursor Info: hh:mm:ss"
    std::array<QString, LevelCount> Levels;
    QString Stereo, RdsPresent, AlarmStatus;
    // Empty without RDS.
    QString RdsMode, Ber, Quality, PI, PS, PTY, MusicSpeech, TA, TP, DI, RT;
    // Empty without alternative frequencies.
    QString AfCount, AfMethod;
    QStringList AfLines; // "98.50 MHz" per listed frequency

    // table: 1 G0, 2 G1, 3 G2 (the code-table list index + 1).
    static TCursorInfoTexts Of(const TLogRecord& r, int table);
    static QString PsText(const QByteArray& ps, int table);
    // "[A] text"
    static QString RtText(char flag, const QByteArray& radioText, int table);
    static QString EmptyCaption(); // "Cursor Info"
};
