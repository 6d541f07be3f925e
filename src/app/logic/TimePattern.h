#pragma once
// The time line in the user's own pattern, written in the platform's picture letters for dates
// and times ("yyyy/MM/dd (ddd) H:mm:ss"). The names of days, months, the era and the AM/PM
// designators come from the user's locale; the formatting follows the platform's own rules, so
// the line reads as GetDateFormatEx and GetTimeFormatEx would write it.

#include <array>
#include <functional>
#include <string>
#include <string_view>

// The locale's names, UTF-8. Days start with Sunday; an empty genitive month name falls back to
// the month's name.
struct DateTimeNames {
    std::array<std::string, 7> Days, ShortDays;
    std::array<std::string, 12> Months, ShortMonths, GenitiveMonths;
    std::string Am, Pm;
    // The era where no calendar is given (see CalendarText).
    std::string Era;
};

// One moment of a calendar day.
struct CivilTime {
    int Year = 1601;
    int Month = 1;     // 1..12
    int Day = 1;       // 1..31
    int DayOfWeek = 1; // 0 = Sunday
    int Hour = 0;      // 0..23
    int Minute = 0;
    int Second = 0;
};

// Why a pattern cannot be used, as the options dialog says it, or empty for a good pattern.
// Accepted: the letters yy, yyyy, M..MMMM, d..dddd, g, gg, h, hh, H, HH, m, mm, s, ss, t, tt;
// text in single quotes ('' is one quote, inside quotes or out); any character but an ASCII
// letter as itself. At least one letter must show part of the date or time.
std::string PatternError(std::string_view Pattern);

// The moment's year and era as the user's calendar writes them, for the picture "g" (the era),
// "yy" or "yyyy"; empty where the calendar gives nothing. An era calendar changes its era and
// counts its years anew on a day of its own, so this is asked for each moment.
using CalendarText = std::function<std::string(std::string_view Picture)>;

// The moment in a pattern that PatternError accepts. A pattern it rejects gives the empty text.
// Years and the era come from Calendar where it gives them; otherwise the years are Time's
// (Gregorian) and the era is Names.Era.
std::string FormatPattern(std::string_view Pattern, const DateTimeNames& Names,
                          const CivilTime& Time, const CalendarText& Calendar = {});

// What changes the text of an accepted pattern: true when it shows seconds, false when nothing
// shown changes more often than once a minute.
bool PatternShowsSeconds(std::string_view Pattern);
