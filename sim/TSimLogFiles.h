#pragma once
// The daily log files of a receiver in Logger mode: one text file per day in the receiver's
// fixed-column layout, one line per scheduled channel and logging interval, and an interrupt
// marker line where the receiver came back after a restart. A day is made from the measurement
// model on demand, seeded by serial number and date, so it reads the same every time it is
// asked for; today's file holds the lines written up to the moment asked about.
// The stored tree (\YYYY\MON\DD.log) also remembers what a client deleted.
#include "sim/TSimConfig.h"
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <cstdint>

// One measurement line's values, in the units the receiver writes.
struct TSimLogLine {
    int Hour = 0, Minute = 0, Second = 0;
    int Channel = 1;            // scheduler channel, 1-based
    int FrequencyKHz = 98500;
    uint8_t Alarm = 1;          // 0 Off, 1 Idle, 2 T-Out, 3 Active, 4 Recov.
    double Rf = 0;              // dBuV
    bool Percent = false;       // deviations in percent of 75 kHz instead of kHz
    double MpxAverage = 0, MpxPeak = 0, MpxMinimum = 0, Pilot = 0, Rds = 0;
    uint8_t Stereo = 1;         // 0 Mono, 1 Stereo, 2 F.Mono
    double LeftAverage = 0, RightAverage = 0, LeftPeak = 0, RightPeak = 0, LeftMinimum = 0, RightMinimum = 0; // dB
    double Multipath = 0;       // %
    bool RdsPresent = false;    // the columns after this one are written only with RDS
    bool Rbds = false;
    double RdsQuality = 0;      // %
    double Ber = 0;             // block error rate, 0..1
    QByteArray Pi, Ps, Pty;     // 4, 8 and 8 characters at most
    bool Music = true, Ta = false, Tp = false;
    int Di = 0;
    char RtFlag = 'A';
    QByteArray RadioText;       // 64 characters at most
    char AfMethod = 'A';
    QList<int> AfKHz;
};

// One entry of a directory of the stored tree.
struct TSimLogEntry {
    QString Name;
    bool Directory = false;
    qint64 Size = 0;
    QDateTime Modified;
};

class TSimLogFiles {
public:
    explicit TSimLogFiles(const TSimConfig& config);

    // The days held on the day of now: the configured number of days up to and including
    // today, less the deleted ones.
    QList<QDate> Days(const QDateTime& now) const;
    // A day's file as it stands at now: whole for an earlier day, the lines up to now for
    // today, empty for a later day.
    QByteArray DayFile(const QDate& day, const QDateTime& now) const;
    // The receiver restarted at this moment (a reset): the day's file gets a marker line.
    void AddRestart(const QDateTime& at);

    // The tree as a client sees it. Paths use "/" or "\" and are absolute ("/2013/JAN").
    // False when the directory does not exist.
    bool List(const QString& dir, const QDateTime& now, QList<TSimLogEntry>* entries) const;
    // The day of a file path ("/2013/JAN/05.log"), or an invalid date.
    static QDate DayOfPath(const QString& path);
    // Removes a day's file; false when there is none.
    bool Delete(const QString& path, const QDateTime& now);
    // Removes an empty year or month directory; false when it does not exist or is not empty.
    bool RemoveDir(const QString& path, const QDateTime& now);

    // "/2013/JAN/05.log"
    static QString DayPath(const QDate& day);
    // Writes every held day under dir in the same tree; false with a reason on a write failure.
    bool WriteTree(const QString& dir, const QDateTime& now, QString* error = nullptr) const;

    // The receiver's line layout.
    static QByteArray MeasurementLine(const TSimLogLine& v);
    static QByteArray MarkerLine(int hour, int minute, int second, const QByteArray& text);

private:
    // The day's lines after `from` seconds and up to `until` seconds.
    QByteArray Lines(const QDate& day, int from, int until) const;
    // The seconds of the day's clock whose lines lie in the file at now; false when the day is
    // not held.
    bool Window(const QDate& day, const QDateTime& now, int* from, int* until) const;
    // The length of a day's file at now, -1 when there is none.
    qint64 Size(const QDate& day, const QDateTime& now) const;
    bool DirExists(const QStringList& upperParts, const QDateTime& now) const;

    TSimConfig m_config;
    QMap<QDate, QList<int>> m_restarts;  // seconds of the day
    QMap<QDate, int> m_deletedAt;        // a deleted day holds only lines written after this second
    QSet<QString> m_removedDirs;         // "/2013/JAN"
    mutable QMap<QDate, qint64> m_sizes; // days no longer written
};
