#include "monitor/RdsNames.h"

namespace {

const char* const kRdsPty[32] = {
    "None", "News", "Current Affairs", "Information", "Sport", "Education", "Drama", "Culture",
    "Science", "Varied", "Pop Music", "Rock Music", "Easy Listening", "Light Classical",
    "Serious Classical", "Other Music", "Weather", "Finance", "Children's Progs", "Social Affairs",
    "Religion", "Phone In", "Travel", "Leisure", "Jazz Music", "Country Music", "National Music",
    "Oldies Music", "Folk Music", "Documentary", "Alarm Test", "Alarm",
};

const char* const kRbdsPty[32] = {
    "None", "News", "Information", "Sports", "Talk", "Rock", "Classic Rock", "Adult Hits",
    "Soft Rock", "Top 40", "Country", "Oldies", "Soft", "Nostalgia", "Jazz", "Classical",
    "Rhythm and Blues", "Soft R & B", "Foreign Language", "Religious Music", "Religious Talk",
    "Personality", "Public", "College", "Unassigned", "Unassigned", "Unassigned", "Unassigned",
    "Unassigned", "Weather", "Emergency Test", "Emergency",
};

const char* const kWeekdays[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct TDiBit {
    const char* Set;
    const char* Clear;
};
// n = 0 reads bit 3, n = 3 reads bit 0.
const TDiBit kDi[4] = {
    {"Dynamic", "Static"},
    {"Compressed", "Not Compressed"},
    {"AH", "Not AH"},
    {"STEREO", "MONO"},
};

} // namespace

const char* PtyName(int pty, bool rbds)
{
    if (pty < 0 || pty > 31)
        return "";
    return rbds ? kRbdsPty[pty] : kRdsPty[pty];
}

const char* DiText(int di, int n)
{
    if (n < 0 || n > 3)
        return "";
    return (di >> (3 - n)) & 1 ? kDi[n].Set : kDi[n].Clear;
}

const char* OnOffText(bool on)
{
    return on ? "ON" : "OFF";
}

const char* MusicSpeechText(bool music)
{
    return music ? "MUSIC" : "SPEECH";
}

const char* WeekdayName(int index)
{
    return index >= 0 && index < 7 ? kWeekdays[index] : "";
}

const char* MonthName(int index)
{
    return index >= 0 && index < 12 ? kMonths[index] : "";
}
