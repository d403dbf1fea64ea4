#pragma once

// English names of RDS codes; callers pass them through their translator before showing them.

const char* PtyName(int pty, bool rbds);     // programme type 0..31 (RDS or RBDS list), else ""
const char* DiText(int di, int n);           // decoder identification: n 0..3 = bit 3..0, else ""
const char* OnOffText(bool on);              // TP and TA: "ON" / "OFF"
const char* MusicSpeechText(bool music);     // "MUSIC" / "SPEECH"
const char* WeekdayName(int index);          // 0 = "Mon" .. 6 = "Sun", else ""
const char* MonthName(int index);            // 0 = "Jan" .. 11 = "Dec", else ""
