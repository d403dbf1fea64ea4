/*
 * Maps RDS codes to fixed English names kept in static tables, so every returned pointer stays
 * valid for the whole run, and input outside a table's range gives an empty string instead of an
 * index past it. PtyName picks the RDS or the RBDS programme-type list, DiText reads one
 * decoder-identification bit, and the weekday and month names serve the clock-time decoding.
 */
#include "monitor/RdsNames.h"
#include "link/Translate.h"

namespace {

// Indexed by the 5-bit programme type: 5 is "Education" here but "Rock" in the RBDS list below.
const char* const kRdsPty[32] = {
    N_("None"), N_("News"), N_("Current Affairs"), N_("Information"), N_("Sport"), N_("Education"), N_("Drama"), N_("Culture"),
    N_("Science"), N_("Varied"), N_("Pop Music"), N_("Rock Music"), N_("Easy Listening"), N_("Light Classical"),
    N_("Serious Classical"), N_("Other Music"), N_("Weather"), N_("Finance"), N_("Children's Progs"), N_("Social Affairs"),
    N_("Religion"), N_("Phone In"), N_("Travel"), N_("Leisure"), N_("Jazz Music"), N_("Country Music"), N_("National Music"),
    N_("Oldies Music"), N_("Folk Music"), N_("Documentary"), N_("Alarm Test"), N_("Alarm"),
};

const char* const kRbdsPty[32] = {
    N_("None"), N_("News"), N_("Information"), N_("Sports"), N_("Talk"), N_("Rock"), N_("Classic Rock"), N_("Adult Hits"),
    N_("Soft Rock"), N_("Top 40"), N_("Country"), N_("Oldies"), N_("Soft"), N_("Nostalgia"), N_("Jazz"), N_("Classical"),
    N_("Rhythm and Blues"), N_("Soft R & B"), N_("Foreign Language"), N_("Religious Music"), N_("Religious Talk"),
    N_("Personality"), N_("Public"), N_("College"), N_("Unassigned"), N_("Unassigned"), N_("Unassigned"), N_("Unassigned"),
    N_("Unassigned"), N_("Weather"), N_("Emergency Test"), N_("Emergency"),
};

const char* const kWeekdays[7] = {N_("Mon"), N_("Tue"), N_("Wed"), N_("Thu"), N_("Fri"), N_("Sat"), N_("Sun")};
const char* const kMonths[12] = {N_("Jan"), N_("Feb"), N_("Mar"), N_("Apr"), N_("May"), N_("Jun"),
                                 N_("Jul"), N_("Aug"), N_("Sep"), N_("Oct"), N_("Nov"), N_("Dec")};

struct TDiBit {
    const char* Set;
    const char* Clear;
};
// n = 0 reads bit 3, n = 3 reads bit 0.
const TDiBit kDi[4] = {
    {N_("Dynamic"), N_("Static")},
    {N_("Compressed"), N_("Not Compressed")},
    {N_("AH"), N_("Not AH")},
    {N_("STEREO"), N_("MONO")},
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
    // Example, di = 9 (binary 1001): n = 0 shifts by 3 and finds 1, "Dynamic"; n = 1 finds 0, "Not
    // Compressed"; n = 3 finds 1, "STEREO".
    return (di >> (3 - n)) & 1 ? kDi[n].Set : kDi[n].Clear;
}

const char* OnOffText(bool on)
{
    return on ? N_("ON") : N_("OFF");
}

const char* MusicSpeechText(bool music)
{
    return music ? N_("MUSIC") : N_("SPEECH");
}

const char* WeekdayName(int index)
{
    // Index 0 is Monday, matching the (mjd + 2) % 7 of the clock-time decoding.
    return index >= 0 && index < 7 ? kWeekdays[index] : "";
}

const char* MonthName(int index)
{
    return index >= 0 && index < 12 ? kMonths[index] : "";
}
