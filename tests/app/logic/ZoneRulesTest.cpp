/*
 * Checks the calendar arithmetic, the conversion of Windows file times and the rules that tie UTC
 * moments to wall clock readings. ToWall goes from a moment to a reading, and FirstMomentAt goes
 * back to the earliest moment of a reading, telling whether the clock skipped it. The zones come
 * from the fixtures, whose Utc and Wall count seconds in the same way, so a moment and its reading
 * differ by just the zone's offset.
 */
#include "app/logic/ZoneRules.h"

#include "app/logic/ZoneFixtures.h"

#include <gtest/gtest.h>

using namespace zones;

TEST(CivilTime, CountsDaysAndWeekdaysAcrossLeapYearsAndCenturies)
{
    const struct {
        CivilDate date;
        Weekday weekday;
    } cases[] = {
        {{1601, 1, 1}, Weekday::Monday},   {{1900, 3, 1}, Weekday::Thursday},
        {{2000, 2, 29}, Weekday::Tuesday}, {{2026, 12, 18}, Weekday::Friday},
        {{2027, 1, 1}, Weekday::Friday},   {{2028, 2, 29}, Weekday::Tuesday},
        {{9999, 12, 31}, Weekday::Friday},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WeekdayOf(c.date), c.weekday) << c.date.Year;
        EXPECT_EQ(DateOfDay(DayNumber(c.date)), c.date) << c.date.Year;
        // Compares two ways to the next day with each other; the fixed dates after the loop pin
        // the results themselves.
        EXPECT_EQ(AddDays(c.date, 1), DateOfDay(DayNumber(c.date) + 1));
    }
    EXPECT_EQ(AddDays({2026, 12, 31}, 1), (CivilDate{2027, 1, 1}));
    EXPECT_EQ(AddDays({2028, 2, 28}, 1), (CivilDate{2028, 2, 29}));
    // 2100 divides by 100 but not by 400, so it has no 29 February, while 2000 has one.
    EXPECT_EQ(AddDays({2100, 2, 28}, 1), (CivilDate{2100, 3, 1}));
    EXPECT_FALSE(IsValidDate({2027, 2, 29}));
    EXPECT_FALSE(IsValidDate({2100, 2, 29}));
    EXPECT_TRUE(IsValidDate({2000, 2, 29}));
    // A Windows file time of 2026-12-18 7:30:15.9 UTC.
    const std::uint64_t fileTime = 134'420'526'159'000'000ULL;
    EXPECT_EQ(LocalMinuteOf(UtcSecondsFromFileTime(fileTime)),
              (LocalMinute{{2026, 12, 18}, {7, 30}}));
    // The fraction is cut, not rounded: 15.9 seconds become 15.
    EXPECT_EQ(UtcSecondsFromFileTime(fileTime), Utc(2026, 12, 18, 7, 30, 15));
    // File times count units of 100 nanoseconds, so the lost 0.9 seconds are 9,000,000 units.
    EXPECT_EQ(FileTimeFromUtcSeconds(Utc(2026, 12, 18, 7, 30, 15)), fileTime - 9'000'000);
}

// The rows stand on both sides of each switch. In New York 6:59:59 UTC reads 1:59:59 and the next
// second reads 3:00; in autumn 5:30 and 6:30 UTC both read 1:30.
TEST(ZoneRules, TurnsMomentsIntoWallClockReadingsInBothHemispheres)
{
    const struct {
        const char* name;
        ZoneYear zone;
        UtcSeconds moment;
        WallSeconds wall;
    } cases[] = {
        {"New York winter", NewYork, Utc(2026, 1, 15, 12, 0), Wall(2026, 1, 15, 7, 0)},
        {"New York before the skip", NewYork, Utc(2026, 3, 8, 6, 59, 59),
         Wall(2026, 3, 8, 1, 59, 59)},
        {"New York after the skip", NewYork, Utc(2026, 3, 8, 7, 0), Wall(2026, 3, 8, 3, 0)},
        {"New York 1:30 first", NewYork, Utc(2026, 11, 1, 5, 30), Wall(2026, 11, 1, 1, 30)},
        {"New York 1:30 again", NewYork, Utc(2026, 11, 1, 6, 30), Wall(2026, 11, 1, 1, 30)},
        {"Berlin summer", Berlin, Utc(2026, 7, 1, 10, 0), Wall(2026, 7, 1, 12, 0)},
        {"Berlin after the skip", Berlin, Utc(2026, 3, 29, 1, 0), Wall(2026, 3, 29, 3, 0)},
        {"Berlin 2:30 again", Berlin, Utc(2026, 10, 25, 1, 30), Wall(2026, 10, 25, 2, 30)},
        {"Sydney summer over the new year", Sydney, Utc(2025, 12, 31, 14, 0),
         Wall(2026, 1, 1, 1, 0)},
        {"Sydney 2:30 first", Sydney, Utc(2026, 4, 4, 15, 30), Wall(2026, 4, 5, 2, 30)},
        {"Sydney 2:30 again", Sydney, Utc(2026, 4, 4, 16, 30), Wall(2026, 4, 5, 2, 30)},
        {"Sydney winter", Sydney, Utc(2026, 7, 1, 0, 0), Wall(2026, 7, 1, 10, 0)},
        {"Sydney after the skip", Sydney, Utc(2026, 10, 3, 16, 0), Wall(2026, 10, 4, 3, 0)},
        {"UTC+5:30", Kolkata, Utc(2026, 12, 31, 20, 0), Wall(2027, 1, 1, 1, 30)},
        {"UTC+5:45", Kathmandu, Utc(2026, 6, 1, 4, 15), Wall(2026, 6, 1, 10, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoneRules(c.zone).ToWall(c.moment), c.wall) << c.name;
}

TEST(ZoneRules, FindsTheFirstMomentOfAReadingThroughSkippedAndRepeatedHours)
{
    const struct {
        const char* name;
        ZoneYear zone;
        WallSeconds wall;
        UtcSeconds first;
        // True where the clock jumps over the reading; the moment is then that of the jump.
        // Berlin's 2:00 and 3:00 on 29 March both give 1:00 UTC, and only this flag tells them
        // apart.
        bool skipped;
    } cases[] = {
        {"New York skipped 2:30 at 3:00", NewYork, Wall(2026, 3, 8, 2, 30), Utc(2026, 3, 8, 7, 0),
         true},
        {"New York repeated 1:30, first pass", NewYork, Wall(2026, 11, 1, 1, 30),
         Utc(2026, 11, 1, 5, 30), false},
        {"Berlin skipped 2:00 at 3:00", Berlin, Wall(2026, 3, 29, 2, 0), Utc(2026, 3, 29, 1, 0),
         true},
        {"Berlin 3:00 after the skip", Berlin, Wall(2026, 3, 29, 3, 0), Utc(2026, 3, 29, 1, 0),
         false},
        {"Berlin repeated 2:59", Berlin, Wall(2026, 10, 25, 2, 59), Utc(2026, 10, 25, 0, 59),
         false},
        {"Berlin 3:00 after the repeat", Berlin, Wall(2026, 10, 25, 3, 0), Utc(2026, 10, 25, 2, 0),
         false},
        {"Sydney skipped 2:30", Sydney, Wall(2026, 10, 4, 2, 30), Utc(2026, 10, 3, 16, 0), true},
        {"Sydney repeated 2:30", Sydney, Wall(2026, 4, 5, 2, 30), Utc(2026, 4, 4, 15, 30), false},
        {"Kathmandu 10:00", Kathmandu, Wall(2026, 6, 1, 10, 0), Utc(2026, 6, 1, 4, 15), false},
    };
    for (const auto& c : cases) {
        const WallMoment moment = ZoneRules(c.zone).FirstMomentAt(c.wall);
        EXPECT_EQ(moment.At, c.first) << c.name;
        EXPECT_EQ(moment.Skipped, c.skipped) << c.name;
    }

    // Every reading over a year, every ten minutes: its first moment shows it, and none before.
    for (const ZoneYear& zone : {NewYork, Berlin, Sydney}) {
        const ZoneRules rules(zone);
        // Ten minutes divide the hour, so the steps land exactly on the switches of these zones as
        // well as between them.
        for (UtcSeconds moment = Utc(2026, 1, 1, 0, 0); moment < Utc(2027, 1, 1, 0, 0);
             moment += 600) {
            const WallSeconds wall = rules.ToWall(moment);
            const WallMoment first = rules.FirstMomentAt(wall);
            // A reading taken from a real moment was shown, so it cannot be a skipped one. The
            // assertions stop the test at the first failure instead of repeating it for thousands
            // of moments.
            ASSERT_FALSE(first.Skipped) << moment;
            // Earlier only in the second pass of a repeated hour: 6:30 UTC on 1 November in New
            // York reads 1:30, first shown at 5:30 UTC.
            ASSERT_LE(first.At, moment);
            ASSERT_EQ(rules.ToWall(first.At), wall);
            // Catches the second pass given for New York's repeated 1:00, as the second before it
            // reads 1:59:59.
            ASSERT_LT(rules.ToWall(first.At - 1), wall);
        }
    }
}

TEST(ZoneRules, TakesEachYearsOwnRulesAndTheSystemsWaysOfWritingThem)
{
    // Daylight time until 2026, none from 2027 (rules that changed, as the system keeps them).
    const ZoneRules changed([](int year) {
        ZoneYear rules = Berlin;
        // Month 0 in both dates means a year without switches, leaving Berlin at UTC+1.
        if (year >= 2027)
            rules.DaylightDate.Month = rules.StandardDate.Month = 0;
        return rules;
    });
    EXPECT_EQ(changed.ToWall(Utc(2026, 7, 1, 10, 0)), Wall(2026, 7, 1, 12, 0));
    // The same UTC hour reads 11:00 instead of 12:00 once daylight time is gone.
    EXPECT_EQ(changed.ToWall(Utc(2027, 7, 1, 10, 0)), Wall(2027, 7, 1, 11, 0));
    // Around the new year, the rules of the year the wall clock is in: a southern zone whose
    // daylight time ends with 2026.
    const ZoneRules southChanged([](int year) {
        ZoneYear rules = Sydney;
        if (year >= 2027)
            rules.DaylightDate.Month = rules.StandardDate.Month = 0;
        return rules;
    });
    EXPECT_EQ(southChanged.ToWall(Utc(2026, 12, 31, 12, 0)), Wall(2026, 12, 31, 23, 0));
    // By UTC this moment is still in 2026, whose 11 hours would give 1:00; the 10 hours of 2027
    // give 0:00.
    EXPECT_EQ(southChanged.ToWall(Utc(2026, 12, 31, 14, 0)), Wall(2027, 1, 1, 0, 0));

    // The fifth week is the last one, even in a month with four of that weekday; a switch at
    // 23:59:59.999 is one at midnight; a dated switch holds in its own year only.
    ZoneYear lastWeek = Berlin;
    // Year 0 makes this a yearly rule, with the day field holding the week: 5 picks Sunday 22
    // February.
    lastWeek.DaylightDate = {0, 2, 0, 5, 23, 59, 59, 999}; // February 2026 has four Sundays
    // This last second is still shown, at UTC+1. A switch that dropped the milliseconds would
    // already skip it.
    const WallMoment lastSecond = ZoneRules(lastWeek).FirstMomentAt(Wall(2026, 2, 22, 23, 59, 59));
    EXPECT_EQ(lastSecond.At, Utc(2026, 2, 22, 22, 59, 59));
    EXPECT_FALSE(lastSecond.Skipped);
    // The hour from midnight to 1:00 is the one jumped over.
    EXPECT_TRUE(ZoneRules(lastWeek).FirstMomentAt(Wall(2026, 2, 23, 0, 30)).Skipped);
    ZoneYear dated = Berlin;
    // With a year in the first field, the 1 is a day of the month and not a week.
    dated.DaylightDate = {2026, 3, 0, 1, 2, 0, 0, 0}; // 1 March 2026, 2:00
    EXPECT_EQ(ZoneRules(dated).ToWall(Utc(2026, 3, 10, 12, 0)), Wall(2026, 3, 10, 14, 0));
    // The dated switch does not come again in 2027, so the same hour reads 13:00, in standard
    // time.
    EXPECT_EQ(ZoneRules(dated).ToWall(Utc(2027, 3, 10, 12, 0)), Wall(2027, 3, 10, 13, 0));
    // Rules made without a zone leave the wall clock at UTC.
    EXPECT_EQ(ZoneRules().ToWall(Utc(2026, 3, 10, 12, 0)), Wall(2026, 3, 10, 12, 0));
}
