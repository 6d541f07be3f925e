/*
 * Converts between calendar dates, day numbers, wall clock seconds and file times. The other
 * conversions rest on DaysFromEpoch1970 and its inverse DateOfDay, which use whole-number
 * arithmetic without tables or loops; Day1601 moves their count to the 1601 epoch. Dates are not
 * checked here, so callers test them with IsValidDate first where they may be wrong.
 */
#include "app/logic/CivilTime.h"

namespace {

constexpr std::int64_t FileTimeUnitsPerSecond = 10'000'000;

// Days from 1970-01-01 by the proleptic Gregorian calendar, counted in eras of 400 years that
// begin on 1 March, so that the leap day ends each era's year.
constexpr std::int64_t DaysFromEpoch1970(std::int64_t y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    // Months count from March, so 1 March is day 0, 1 April day 31, 1 January day 306 and 29
    // February day 365.
    const std::int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468;
}

constexpr std::int64_t Day1601 = DaysFromEpoch1970(1601, 1, 1);

} // namespace

bool IsLeapYear(int Year)
{
    return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
}

int DaysInMonth(int Year, int Month)
{
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return Month == 2 && IsLeapYear(Year) ? 29 : days[Month - 1];
}

bool IsValidDate(const CivilDate& Date)
{
    // The month is tested before DaysInMonth is called, which uses it as an index into its table.
    return Date.Year >= 1601 && Date.Year <= 9999 && Date.Month >= 1 && Date.Month <= 12 &&
           Date.Day >= 1 && Date.Day <= DaysInMonth(Date.Year, Date.Month);
}

bool IsValidTime(const TimeOfDay& Time)
{
    return Time.Hour >= 0 && Time.Hour <= 23 && Time.Minute >= 0 && Time.Minute <= 59;
}

std::int64_t DayNumber(const CivilDate& Date)
{
    return DaysFromEpoch1970(Date.Year, Date.Month, Date.Day) - Day1601;
}

CivilDate DateOfDay(std::int64_t Day)
{
    const std::int64_t z = Day + Day1601 + 719'468;
    const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const std::int64_t dayOfEra = z - era * 146'097;
    // Takes out the leap days before dividing by 365. Day 1460 is the leap day that ends year 3:
    // 1460 - 1 = 1459 gives 3, where a plain division would give 4.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153; // 0 = March
    const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2);
    return {static_cast<int>(year), month, day};
}

Weekday WeekdayOf(const CivilDate& Date)
{
    // 1601-01-01 was a Monday.
    const std::int64_t day = DayNumber(Date) % 7;
    return static_cast<Weekday>(day < 0 ? day + 7 : day);
}

CivilDate AddDays(const CivilDate& Date, std::int64_t Days)
{
    return DateOfDay(DayNumber(Date) + Days);
}

WallSeconds WallSecondsOf(const LocalMinute& Minute)
{
    return DayNumber(Minute.Date) * SecondsPerDay + Minute.Time.Hour * SecondsPerHour +
           Minute.Time.Minute * SecondsPerMinute;
}

LocalMinute LocalMinuteOf(WallSeconds Wall)
{
    std::int64_t day = Wall / SecondsPerDay;
    std::int64_t second = Wall % SecondsPerDay;
    // Division rounds toward zero, so a reading before 1601 is moved to the day before: -1 becomes
    // second 86399 of day -1, which is 23:59.
    if (second < 0) {
        second += SecondsPerDay;
        --day;
    }
    return {DateOfDay(day),
            {static_cast<int>(second / SecondsPerHour),
             static_cast<int>(second % SecondsPerHour / SecondsPerMinute)}};
}

UtcSeconds UtcSecondsFromFileTime(std::uint64_t FileTime)
{
    return static_cast<UtcSeconds>(FileTime / FileTimeUnitsPerSecond);
}

std::uint64_t FileTimeFromUtcSeconds(UtcSeconds Seconds)
{
    // Seconds must not be negative, as the unsigned type cannot hold a moment before 1601.
    return static_cast<std::uint64_t>(Seconds) * FileTimeUnitsPerSecond;
}
