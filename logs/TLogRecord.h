#pragma once
// One parsed line of a receiver's daily log file, or a marker. Fixed size and small, so a day's
// worth of records sits in one flat list: the short RDS texts are kept inside, the radiotext and
// the long text point into the TLogTexts the records were parsed with. All texts are the file's
// 8-bit bytes.
#include "link/CodePage.h"
#include <QByteArray>
#include <QString>
#include <QTime>
#include <cstdint>
#include <cstring>
#include <string_view>

// An 8-bit text of at most N bytes, as it stood in the file (Windows-1252).
template <int N>
struct TShortText {
    uint16_t Len = 0;
    char Data[N];

    void Assign(std::string_view s)
    {
        Len = uint16_t(s.size() < size_t(N) ? s.size() : size_t(N));
        if (Len)
            std::memcpy(Data, s.data(), Len);
    }
    std::string_view View() const { return std::string_view(Data, Len); }
    QByteArray Bytes() const { return QByteArray(Data, Len); }
    QString Text() const { return FromCodePage(Bytes()); }
};

// A text kept in a TLogTexts, valid while that store lives.
struct TLogText {
    const char* Data = "";
    uint16_t Len = 0;

    std::string_view View() const { return std::string_view(Data, Len); }
    QByteArray Bytes() const { return QByteArray(Data, Len); }
    QString Text() const { return FromCodePage(Bytes()); }
};

enum TLogRecordKind : int32_t {
    lkMeasurement = 0,
    lkInterrupt = 1,
    lkUnreadable = 2,
    lkEndOfFile = 3,
};

struct TLogRecord {
    // Short texts beyond their length are left unset: a record is written once per log line.
    TLogRecord() {}
    void Reset()
    {
        Kind = lkMeasurement;
        Hour = Minute = Second = Column3 = 0;
        Frequency = 0;
        AlarmState = PercentUnit = 0;
        RF = MpxAverage = MpxPeak = MpxMinimum = Pilot = Rds = 0;
        LeftAverage = RightAverage = LeftPeak = RightPeak = LeftMinimum = RightMinimum = 0;
        Multipath = RdsQuality = Ber = 0;
        Stereo = RdsPresent = Rbds = 0;
        PI.Len = PS.Len = PTY.Len = 0;
        Music = TA = TP = DI = 0;
        RtFlag = AfMethod = ' ';
        AfCount = 0;
        TimeMs = 0;
        RadioText = Text = TLogText {};
    }

    int32_t Kind = lkMeasurement;
    uint8_t Hour = 0, Minute = 0, Second = 0;
    uint8_t Column3 = 0;
    int32_t Frequency = 0; // units of 10 kHz
    uint8_t AlarmState = 0; // 0 Off, 1 Idle, 2 T-Out, 3 Active, 4 Recov.
    uint8_t PercentUnit = 0;
    // Tenths of their unit.
    int32_t RF = 0, MpxAverage = 0, MpxPeak = 0, MpxMinimum = 0, Pilot = 0, Rds = 0;
    int32_t LeftAverage = 0, RightAverage = 0, LeftPeak = 0, RightPeak = 0, LeftMinimum = 0, RightMinimum = 0;
    int32_t Multipath = 0, RdsQuality = 0;
    int32_t Ber = 0; // units of 0.0001
    uint8_t Stereo = 0; // 0 Mono, 1 Stereo, 2 F.Mono
    uint8_t RdsPresent = 0, Rbds = 0;
    TShortText<4> PI;
    TShortText<8> PS;
    TShortText<8> PTY;
    uint8_t Music = 0, TA = 0, TP = 0;
    uint8_t DI = 0;
    char RtFlag = ' ';
    char AfMethod = ' ';
    uint8_t AfCount = 0;
    // Milliseconds since midnight; end-of-file markers may lie just past the day's end.
    int32_t TimeMs = 0;
    TLogText RadioText; // at most 64 bytes
    // AF list for measurements, marker text for markers, the error for unreadable lines; at
    // most 255 bytes.
    TLogText Text;

    QTime Time() const { return QTime::fromMSecsSinceStartOfDay(TimeMs % 86400000); }
    bool IsMarker() const { return Kind == lkInterrupt || Kind == lkEndOfFile; }
};
