#pragma once
// The device status log of a Logger receiver, as its StatusLogLine packets deliver it: system,
// alarm, idle and test events, each of which may later get a delivery report (a "Result"
// line naming the same event number), shown through a type filter.
#include "link/TDateTime.h"
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

enum TStatusLogType : uint8_t { slSystem = 0, slAlarm = 1, slIdle = 2, slResult = 3, slTest = 4 };

// Filter bits: events (alarm, idle, test) and system events.
enum TStatusLogFilter : unsigned { sfEvents = 1, sfSystem = 2, sfAll = 3 };

struct TStatusLogEntry {
    int Event = 0;
    TStatusLogType Type = slSystem;
    TDateTime Time = 0;
    bool TimeValid = true; // false when the line's date and time fields form no date-time
    QString Description;
    QString DeliveryReport;
    bool Visible = true;
};

// One parsed line, before it becomes or changes an entry.
struct TStatusLogLine {
    TStatusLogType Type = slSystem;
    int Event = 0;
    TDateTime Time = 0;
    bool TimeValid = true;
    QString Description;
};

class TStatusLog {
public:
    static constexpr int MaxText = 255;

    // Reads the fixed-column line format; nothing for an unknown type letter.
    static bool ParseLine(const QByteArray& line, TStatusLogLine& out);
    static bool Admits(unsigned filter, TStatusLogType type);
    // English names, "System" .. "Test".
    static const char* TypeName(TStatusLogType type);

    // A Result line becomes the delivery report of the latest entry with its event number;
    // other lines add an entry. False when the line was dropped.
    bool AddLine(const QByteArray& line);
    void SetFilter(unsigned bits);
    unsigned Filter() const { return filter_; }
    void Clear();
    // Index of the most recent entry with this event number, or -1.
    int FindLast(int event) const;

    int Count() const { return int(entries_.size()); }
    const TStatusLogEntry& Entry(int i) const { return entries_[size_t(i)]; }

    std::function<void(int index)> OnAdded;
    std::function<void(int index)> OnChanged;
    std::function<void()> OnCleared;

private:
    void Changed(int index);

    std::vector<TStatusLogEntry> entries_;
    unsigned filter_ = sfAll;
};
