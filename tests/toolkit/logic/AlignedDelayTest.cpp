#include "toolkit/logic/AlignedDelay.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::uint64_t UnitsPerMs = 10'000;

// Days from 1601-01-01 (the file time's epoch) to a date of the Gregorian calendar.
std::int64_t DaysSince1601(int year, unsigned month, unsigned day)
{
    const auto daysFromCivil = [](int y, unsigned m, unsigned d) {
        y -= m <= 2;
        const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
        const auto yearOfEra = static_cast<unsigned>(y - era * 400);
        const unsigned dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
        const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
        return era * 146097 + static_cast<std::int64_t>(dayOfEra);
    };
    return daysFromCivil(year, month, day) - daysFromCivil(1601, 1, 1);
}

// A universal time as the system clock reads it, to a tenth of a millisecond.
std::uint64_t Reading(int year, unsigned month, unsigned day, int hour, int minute, int second,
                      double ms)
{
    const std::int64_t seconds =
        DaysSince1601(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return static_cast<std::uint64_t>(seconds) * 1000 * UnitsPerMs +
           static_cast<std::uint64_t>(ms * 10 + 0.5) * (UnitsPerMs / 10);
}

TEST(AlignedDelay, AimsJustAfterTheNextWholeOrHalfSecondOfTheReading)
{
    struct Case {
        const char* what;
        std::uint64_t reading;
        unsigned period, delay;
    };
    const Case cases[] = {
        {"just after a whole second", Reading(2026, 12, 16, 12, 0, 5, 3), 500, 499},
        {"a quarter second in", Reading(2026, 12, 16, 12, 0, 5, 250), 500, 252},
        {"just before a half second", Reading(2026, 12, 16, 12, 0, 5, 499.9), 500, 3},
        {"exactly on a whole second", Reading(2026, 12, 16, 12, 0, 5, 0), 500, 502},
        {"exactly on a half second", Reading(2026, 12, 16, 12, 0, 5, 500), 500, 502},
        {"just after a half second", Reading(2026, 12, 16, 12, 0, 5, 501), 500, 501},
        {"just before a whole second", Reading(2026, 12, 16, 12, 0, 5, 998), 500, 4},
        // A tick aimed at 12:00:06.002 that the timer delivered half a millisecond before the
        // second: it goes for the second it missed, not for the half second after it.
        {"an early arrival", Reading(2026, 12, 16, 12, 0, 5, 999.5), 500, 3},
        {"across midnight into a new year", Reading(2026, 12, 31, 23, 59, 59, 700), 500, 302},
        // 01:00 universal time is when central Europe moves its clocks an hour on (29 March) and
        // back (25 October): the local time jumps, the universal reading does not.
        {"across the spring switch", Reading(2026, 3, 29, 0, 59, 59, 900), 500, 102},
        {"across the autumn switch", Reading(2026, 10, 25, 0, 59, 59, 990), 500, 12},
        {"a whole-second period", Reading(2026, 12, 16, 12, 0, 5, 300), 1000, 702},
        {"no period", Reading(2026, 12, 16, 12, 0, 5, 300), 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DelayAfterNextBoundary(c.reading, c.period), c.delay) << c.what;
}

// Whatever the phase of the reading, the aim lands after the very next boundary, never before it
// and never past the one after.
TEST(AlignedDelay, EveryReadingOfASecondLandsJustAfterTheNextBoundary)
{
    const std::uint64_t second = Reading(2026, 12, 16, 23, 59, 59, 0);
    const std::uint64_t period = 500 * UnitsPerMs;
    for (std::uint64_t tenth = 0; tenth < 10'000; ++tenth) {
        const std::uint64_t reading = second + tenth * (UnitsPerMs / 10);
        const std::uint64_t boundary = (reading / period + 1) * period;
        const std::uint64_t aim = reading + DelayAfterNextBoundary(reading, 500) * UnitsPerMs;
        ASSERT_GE(aim, boundary + AimAfterBoundaryMs * UnitsPerMs) << tenth;
        ASSERT_LT(aim, boundary + (AimAfterBoundaryMs + 1) * UnitsPerMs) << tenth;
    }
}

} // namespace
