/*
 * Parses fixed-column status-log lines and keeps them as entries whose visibility follows a type
 * filter. Result lines never become entries: they attach their text as the delivery report of the
 * newest entry with the same event number. Optional callbacks report changes: OnAdded for a new
 * entry, OnChanged for an entry that was added, reported or refiltered, and OnCleared for Clear.
 */
#include "monitor/TStatusLog.h"
#include "link/CodePage.h"
#include "link/Translate.h"
#include <QDate>
#include <QTime>

namespace {

// 1-based columns of the line format.
int Field(const QByteArray& line, int from, int length, int fallback)
{
    bool ok = false;
    // Turns the 1-based column into QByteArray's 0-based index; blank or non-numeric text yields
    // the fallback.
    const int v = line.mid(from - 1, length).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

bool TStatusLog::ParseLine(const QByteArray& line, TStatusLogLine& out)
{
    if (line.isEmpty())
        return false;
    switch (line[0]) {
    case 'S': out.Type = slSystem; break;
    case 'A': out.Type = slAlarm; break;
    case 'I': out.Type = slIdle; break;
    case 'R': out.Type = slResult; break;
    case 'T': out.Type = slTest; break;
    default: return false;
    }
    out.Event = Field(line, 2, 3, 0);
    // Day is in columns 6-7, month in 9-10, and a two-digit year in 12-13 counted from 2000; a
    // missing day or month defaults to 1.
    const QDate date(2000 + Field(line, 12, 2, 0), Field(line, 9, 2, 1), Field(line, 6, 2, 1));
    const QTime time(Field(line, 16, 2, 0), Field(line, 19, 2, 0), Field(line, 22, 2, 0));
    // An impossible date or time keeps the event: its text matters more than its stamp.
    out.TimeValid = date.isValid() && time.isValid();
    out.Time = out.TimeValid ? ToDateTime(QDateTime(date, time)) : 0;
    // The description starts at column 26 and is cut to MaxText characters after code-page
    // conversion.
    out.Description = FromCodePage(line.mid(25)).left(MaxText);
    return true;
}

bool TStatusLog::Admits(unsigned filter, TStatusLogType type)
{
    switch (type) {
    case slSystem: return (filter & sfSystem) != 0;
    case slAlarm:
    case slIdle:
    case slTest: return (filter & sfEvents) != 0;
    case slResult: break;
    }
    // Results are never shown as rows; AddLine uses them only to fill DeliveryReport.
    return false;
}

const char* TStatusLog::TypeName(TStatusLogType type)
{
    switch (type) {
    case slSystem: return N_("System");
    case slAlarm: return N_("Alarm");
    case slIdle: return N_("Idle");
    case slResult: return N_("Result");
    case slTest: return N_("Test");
    }
    return "";
}

bool TStatusLog::AddLine(const QByteArray& line)
{
    TStatusLogLine parsed;
    if (!ParseLine(line, parsed))
        return false;
    if (parsed.Type == slResult) {
        const int i = FindLast(parsed.Event);
        // A result whose event has no earlier entry is dropped and reported as not added.
        if (i < 0)
            return false;
        entries_[size_t(i)].DeliveryReport = parsed.Description;
        Changed(i);
        return true;
    }
    TStatusLogEntry e;
    e.Event = parsed.Event;
    e.Type = parsed.Type;
    e.Time = parsed.Time;
    e.TimeValid = parsed.TimeValid;
    e.Description = parsed.Description;
    e.Visible = Admits(filter_, e.Type);
    entries_.push_back(std::move(e));
    const int index = Count() - 1;
    if (OnAdded)
        OnAdded(index);
    Changed(index);
    return true;
}

void TStatusLog::SetFilter(unsigned bits)
{
    filter_ = bits;
    // Every entry is reported as changed, even when its visibility stayed the same.
    for (int i = 0; i < Count(); ++i) {
        entries_[size_t(i)].Visible = Admits(filter_, entries_[size_t(i)].Type);
        Changed(i);
    }
}

void TStatusLog::Clear()
{
    entries_.clear();
    // The filter is kept, so lines added later still follow the current one.
    if (OnCleared)
        OnCleared();
}

int TStatusLog::FindLast(int event) const
{
    for (int i = Count() - 1; i >= 0; --i)
        if (entries_[size_t(i)].Event == event)
            return i;
    return -1;
}

void TStatusLog::Changed(int index)
{
    if (OnChanged)
        OnChanged(index);
}
