#pragma once
// The alarms, timers and hourly chime that the user keeps, and each one's values as the settings
// file writes them, so that people and tools can write them by hand:
//
//   [Alarm1]                    numbered from 1, one section per alarm
//   Time=7:30                   H:mm, 24 hours, on the clock's own wall clock
//   Days=Mon,Tue                empty: once; else any of Mon,Tue,Wed,Thu,Fri,Sat,Sun
//   Date=2026-12-24             with Days empty only; empty: the next time that comes
//   Message=Meeting             UTF-8; Message_UTF8 beside it where the file's code page
//   Sound=C:\Sounds\bell.wav      cannot hold it (the settings file's rule for text)
//   Snooze=5                    minutes, 0: no snooze
//   Enabled=1
//   Wake=0                      wake the computer for it
//   Done=2026-12-18 7:30        the last occurrence handled (rung, snoozed, stopped or shown
//                               missed), on the wall clock; empty: none yet
//   [Timer1]                    a timer: a one-time alarm at a universal moment, to the
//   Due=2026-12-18 22:30:15 UTC   second, so that it survives a restart and a change of zone
//   Message=タイマー (5 分)
//   Sound=
//   Snooze=0
//   [Chime]
//   Every=0                     minutes: 0 (off), 15, 30 or 60
//   Sound=
//   Strike=0                    1: strike the hour (1 to 12 times) at each full hour
//   Quiet=22:00-7:00            no chime from, to (across midnight too); empty: none
//
// A missing key takes the value shown above (Snooze 5, Enabled 1, Wake 0, Every 0, Strike 0),
// except Time and Due, without which the section cannot be used. A section with a value that
// cannot be used keeps its values as written, never rings, and names the key and the reason.

#include "app/logic/CivilTime.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A section's values by key, in the order of the key table; keys the section lacks are absent.
using SectionValues = std::vector<std::pair<std::string, std::string>>;

// Why a section cannot be used: a code for the program and, through Text(), the words that the
// alarm dialog shows beside an alarm that is off for it.
enum class SettingsFault {
    None,
    MissingKey,   // Time (or a timer's Due) is missing or empty
    BadTime,      // Time, not H:mm within a day
    BadDays,      // Days, not a list of Mon..Sun
    BadDate,      // Date, not a date of the calendar
    DateWithDays, // Date with Days not empty
    BadSnooze,    // Snooze, not 0 to MaxSnoozeMinutes
    BadSwitch,    // Enabled, Wake or Strike, not a number
    BadDone,      // Done, not a date and a time
    BadDue,       // Due, not a date, a time to the second and "UTC"
    BadEvery,     // Every, not 0, 15, 30 or 60
    BadQuiet,     // Quiet, not from-to
};

struct SectionFault {
    SettingsFault Code = SettingsFault::None;
    std::string Key;   // the key at fault
    std::string Value; // its value as written
    explicit operator bool() const { return Code != SettingsFault::None; }
    // A line for the alarm dialog, such as "Time=25:00: 時刻は 0:00 から 23:59 を H:mm で書きます".
    std::string Text() const;
};

// Where a record came from in the file, and for one that cannot be used, why, with its values
// as the section holds them: writing leaves such a section as it is, byte for byte, and one
// moved to another number takes those values along. An alarm the dialog has set anew drops its
// fault (keeping the number), and is then written from its fields.
struct SettingsSource {
    int Number = 0; // the section's number ([Alarm3]: 3; [Chime]: 1); 0: not from the file
    SectionFault Fault;
    SectionValues AsWritten;
};

inline constexpr int MaxSnoozeMinutes = 1440;

// Days of the week as bits, Monday the lowest.
using WeekdaySet = unsigned;
inline constexpr WeekdaySet EveryDay = 0x7F;
constexpr WeekdaySet DayBit(Weekday Day)
{
    return 1u << static_cast<int>(Day);
}

enum class AlarmRepeat {
    NextTime, // once, the next time its time comes after it was set
    OnDate,   // once, on its date
    Weekdays, // on the chosen days of each week
    EveryDay, // the same with all seven days
};

struct Alarm {
    TimeOfDay Time;
    WeekdaySet Days = 0;           // 0: once
    std::optional<CivilDate> Date; // with Days 0 only
    std::string Message;           // UTF-8, one line
    std::string Sound;             // a WAV file's path or a system sound's name; empty: silent
    int Snooze = 5;                // minutes; 0: no snooze
    bool Enabled = true;
    bool Wake = false;
    std::optional<LocalMinute> Done;

    // Kept while the program runs, not in the file: the moment a snoozed occurrence rings again.
    std::optional<UtcSeconds> SnoozeDue;
    SettingsSource Source;

    AlarmRepeat Repeat() const;
    bool OneTime() const { return Days == 0; }
    // Enabled and usable; a snooze rings even after a one-time alarm was switched off by it.
    bool Armed() const { return Enabled && !Source.Fault; }
};

struct AlarmTimer {
    UtcSeconds Due = 0;
    std::string Message;
    std::string Sound;
    int Snooze = 0;
    SettingsSource Source;
};

struct QuietHours {
    TimeOfDay From;
    TimeOfDay To;
    // From (itself quiet) up to To (not quiet), across midnight when To comes first; a stretch
    // that ends where it begins holds no time.
    bool Contains(TimeOfDay Time) const;
};

struct HourlyChime {
    int Every = 0; // minutes: 0 (off), 15, 30, 60
    std::string Sound;
    bool Strike = false;
    std::optional<QuietHours> Quiet;
    SettingsSource Source;

    // Kept while the program runs: the last chime played, so that no wake plays it again (a
    // second wake in the same minute, the clock set back across it).
    std::optional<UtcSeconds> Handled;

    bool On() const { return Every > 0 && !Source.Fault; }
};

// Each value's text. Parsing takes the text that the file's reading gives (blanks around it
// already dropped) and is lenient where a hand may differ: "07:30", "mon, tue", "2026-2-9".
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view Text);
std::string FormatTimeOfDay(TimeOfDay Time); // "7:30"
std::optional<WeekdaySet> ParseDays(std::string_view Text);
std::string FormatDays(WeekdaySet Days); // "Mon,Wed,Sun", in week order
std::optional<CivilDate> ParseDate(std::string_view Text);
std::string FormatDate(const CivilDate& Date); // "2026-12-24"
std::optional<LocalMinute> ParseLocalMinute(std::string_view Text);
std::string FormatLocalMinute(const LocalMinute& Minute); // "2026-12-18 7:30"
std::optional<UtcSeconds> ParseUtcMoment(std::string_view Text);
std::string FormatUtcMoment(UtcSeconds Moment); // "2026-12-18 22:30:15 UTC"
std::optional<QuietHours> ParseQuietHours(std::string_view Text);
std::string FormatQuietHours(const QuietHours& Quiet); // "22:00-7:00"

// Names and words of the file, ASCII letters compared without regard to case.
bool SameSettingsName(std::string_view A, std::string_view B);

// A section's keys in the order they are written; Text keys go through the file's rule for text
// that its code page may not hold (the key and a "_UTF8" key beside it).
struct SettingsKey {
    const char* Name;
    bool Text;
};
using SettingsKeys = std::span<const SettingsKey>;
extern const SettingsKeys AlarmKeys;
extern const SettingsKeys TimerKeys;
extern const SettingsKeys ChimeKeys;

// Records from their sections' values and back. A record read with a fault keeps every value it
// could read; its Source holds the number given, the fault and the values as given, which are
// what it gives back.
Alarm AlarmFromValues(const SectionValues& Values, int Number);
SectionValues AlarmValues(const Alarm& Alarm);
AlarmTimer TimerFromValues(const SectionValues& Values, int Number);
SectionValues TimerValues(const AlarmTimer& Timer);
HourlyChime ChimeFromValues(const SectionValues& Values);
SectionValues ChimeValues(const HourlyChime& Chime);
