#pragma once
// Dates and times of day of the Gregorian calendar, as a wall clock shows them, and the whole
// seconds that the alarm schedule counts in. Both kinds of seconds count from 1601-01-01 00:00,
// the epoch of a Windows file time: universal seconds are a file time divided by 10,000,000;
// wall seconds are the same count on a zone's own wall clock.

#include <compare>
#include <cstdint>

// A moment in universal time, in whole seconds from 1601-01-01 00:00 UTC.
using UtcSeconds = std::int64_t;
// A reading of a wall clock, in whole seconds from 1601-01-01 00:00 on that clock.
using WallSeconds = std::int64_t;

inline constexpr std::int64_t SecondsPerMinute = 60;
inline constexpr std::int64_t SecondsPerHour = 3600;
inline constexpr std::int64_t SecondsPerDay = 86'400;

// The day of the week, Monday first, as the settings list them.
enum class Weekday { Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday };

struct CivilDate {
    int Year = 1601;
    int Month = 1; // 1..12
    int Day = 1;   // 1..31
    auto operator<=>(const CivilDate&) const = default;
};

struct TimeOfDay {
    int Hour = 0;   // 0..23
    int Minute = 0; // 0..59
    auto operator<=>(const TimeOfDay&) const = default;
};

// A wall clock's minute: what an alarm's occurrence is named by.
struct LocalMinute {
    CivilDate Date;
    TimeOfDay Time;
    auto operator<=>(const LocalMinute&) const = default;
};

bool IsLeapYear(int Year);
int DaysInMonth(int Year, int Month);
// Years 1601 to 9999, months and days that the calendar has.
bool IsValidDate(const CivilDate& Date);
bool IsValidTime(const TimeOfDay& Time);

// Days from 1601-01-01 (day 0, a Monday), and back.
std::int64_t DayNumber(const CivilDate& Date);
CivilDate DateOfDay(std::int64_t Day);
Weekday WeekdayOf(const CivilDate& Date);
CivilDate AddDays(const CivilDate& Date, std::int64_t Days);

WallSeconds WallSecondsOf(const LocalMinute& Minute);
// The minute a wall clock reading falls in.
LocalMinute LocalMinuteOf(WallSeconds Wall);

// Seconds from 1601 as a Windows file time (100-nanosecond units), and back; a file time is
// rounded down to its whole second.
UtcSeconds UtcSecondsFromFileTime(std::uint64_t FileTime);
std::uint64_t FileTimeFromUtcSeconds(UtcSeconds Seconds);
