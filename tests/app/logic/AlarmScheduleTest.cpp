/*
 * Checks how CheckAlarms turns settings, a zone's rules and a moment into one wake: what rings,
 * what was missed or lapsed, the chime to play and the next moment to look again. CheckAlarms
 * marks nothing as handled itself; MarkHandled writes the wake into the settings, so a test that
 * goes on in time calls the two in that order. Moments are UTC seconds, while alarms and their
 * Done marks are wall clock minutes, and ZoneRules converts between them. Tokyo serves where clock
 * changes do not matter; Berlin, New York and Sydney supply skipped and repeated hours.
 */
#include "app/logic/AlarmSchedule.h"

#include "app/logic/ZoneFixtures.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zones;

namespace {

// The offset is in minutes and is added to local time to give universal time, so UTC+9 is -540.
// Without clock changes, a wall reading names exactly one moment.
const ZoneYear Tokyo{-540, 0, 0, {}, {}};

LocalMinute Minute(int year, int month, int day, int hour, int minute)
{
    return {{year, month, day}, {hour, minute}};
}

// The moment a Tokyo wall clock shows that reading.
UtcSeconds InTokyo(int year, int month, int day, int hour, int minute, int second = 0)
{
    return Utc(year, month, day, hour, minute, second) - 9 * SecondsPerHour;
}

// No days and no date make an alarm that rings once, the next time its time comes. done is the
// last occurrence handled; without it there is no point to count missed ones from. Other fields
// keep their defaults, and the tests rely on Enabled being true.
Alarm MakeAlarm(TimeOfDay time, WeekdaySet days = 0, std::optional<LocalMinute> done = {})
{
    Alarm alarm;
    alarm.Time = time;
    alarm.Days = days;
    alarm.Done = done;
    return alarm;
}

AlarmSettings WithAlarms(std::vector<Alarm> alarms)
{
    AlarmSettings settings;
    settings.Alarms = std::move(alarms);
    return settings;
}

constexpr WeekdaySet Workdays = EveryDay & ~DayBit(Weekday::Saturday) & ~DayBit(Weekday::Sunday);

// An index counts within the list its item comes from, alarms or timers, so one number can appear
// twice in a wake; Kind tells the two apart.
std::vector<std::size_t> Indexes(const std::vector<DueItem>& items)
{
    std::vector<std::size_t> indexes;
    for (const DueItem& item : items)
        indexes.push_back(item.Index);
    return indexes;
}

// Wakes as the program would from one moment to the next, handling what each wake reports,
// until a moment past the end; gives the chimes played.
std::vector<ChimeStrike> ChimesBetween(AlarmSettings settings, const ZoneRules& zone,
                                       UtcSeconds from, UtcSeconds to)
{
    std::vector<ChimeStrike> chimes;
    UtcSeconds now = from;
    for (;;) {
        const AlarmWake wake = CheckAlarms(settings, zone, now);
        if (wake.Chime)
            chimes.push_back(*wake.Chime);
        MarkHandled(settings, wake);
        // A Next equal to the end is still visited, so a run to 2:00 UTC collects the chime of
        // 2:00 UTC. The loop ends only if Next keeps moving past now.
        if (!wake.Next || *wake.Next > to)
            return chimes;
        now = *wake.Next;
    }
}

// every is in minutes, and 0 switches the chime off. Without strike a chime is reported with 0
// strikes, which means one plain chime.
HourlyChime MakeChime(int every, bool strike = false, std::optional<QuietHours> quiet = {})
{
    HourlyChime chime;
    chime.Every = every;
    chime.Strike = strike;
    chime.Quiet = quiet;
    return chime;
}

} // namespace

// Each row has a single alarm and no timer or chime, so Next can come from that alarm alone. 18
// December 2026 is a Friday, which fixes the other days: the next workday is Monday the 21st, and
// the Saturday after Sunday the 20th is the 26th.
TEST(AlarmSchedule, EachRepeatWakesForItsNextOccurrence)
{
    struct Case {
        const char* name;
        Alarm alarm;
        UtcSeconds now;
        std::optional<LocalMinute> next;
    };
    const auto onDate = [](CivilDate date, std::optional<LocalMinute> done = {}) {
        Alarm alarm = MakeAlarm({7, 30}, 0, done);
        alarm.Date = date;
        return alarm;
    };
    Alarm off = MakeAlarm({7, 30}, EveryDay);
    off.Enabled = false;
    // Its days and time are valid, so the fault alone has to keep this alarm from being scheduled.
    Alarm cannotBeUsed = MakeAlarm({7, 30}, EveryDay);
    cannotBeUsed.Source.Fault.Code = SettingsFault::BadDone;
    const Case cases[] = {
        {"next time, later today", MakeAlarm({7, 30}), InTokyo(2026, 12, 18, 6, 0),
         Minute(2026, 12, 18, 7, 30)},
        {"next time, passed today", MakeAlarm({7, 30}), InTokyo(2026, 12, 18, 8, 0),
         Minute(2026, 12, 19, 7, 30)},
        {"next time after the one done", MakeAlarm({7, 30}, 0, Minute(2026, 12, 17, 7, 30)),
         InTokyo(2026, 12, 18, 6, 0), Minute(2026, 12, 18, 7, 30)},
        {"on a date", onDate({2026, 12, 24}), InTokyo(2026, 12, 18, 6, 0),
         Minute(2026, 12, 24, 7, 30)},
        {"on a date, done", onDate({2026, 12, 24}, Minute(2026, 12, 24, 7, 30)),
         InTokyo(2026, 12, 18, 6, 0), std::nullopt},
        {"every day, done today", MakeAlarm({7, 30}, EveryDay, Minute(2026, 12, 18, 7, 30)),
         InTokyo(2026, 12, 18, 8, 0), Minute(2026, 12, 19, 7, 30)},
        {"workdays, from Friday across the week end",
         MakeAlarm({7, 30}, Workdays, Minute(2026, 12, 18, 7, 30)), InTokyo(2026, 12, 18, 8, 0),
         Minute(2026, 12, 21, 7, 30)},
        {"Saturdays, from Sunday", MakeAlarm({7, 30}, DayBit(Weekday::Saturday)),
         InTokyo(2026, 12, 20, 10, 0), Minute(2026, 12, 26, 7, 30)},
        {"every day across the year end", MakeAlarm({7, 30}, EveryDay, Minute(2026, 12, 31, 7, 30)),
         InTokyo(2026, 12, 31, 8, 0), Minute(2027, 1, 1, 7, 30)},
        {"Fridays across the year end",
         MakeAlarm({7, 30}, DayBit(Weekday::Friday), Minute(2026, 12, 25, 7, 30)),
         InTokyo(2026, 12, 25, 8, 0), Minute(2027, 1, 1, 7, 30)},
        {"Tuesdays onto 29 February", MakeAlarm({7, 30}, DayBit(Weekday::Tuesday)),
         InTokyo(2028, 2, 28, 9, 0), Minute(2028, 2, 29, 7, 30)},
        {"on 29 February", onDate({2028, 2, 29}), InTokyo(2028, 2, 28, 9, 0),
         Minute(2028, 2, 29, 7, 30)},
        {"midnight", MakeAlarm({0, 0}, EveryDay), InTokyo(2026, 12, 31, 23, 59, 30),
         Minute(2027, 1, 1, 0, 0)},
        {"switched off", off, InTokyo(2026, 12, 18, 6, 0), std::nullopt},
        {"cannot be used", cannotBeUsed, InTokyo(2026, 12, 18, 6, 0), std::nullopt},
    };
    const ZoneRules zone(Tokyo);
    for (const Case& c : cases) {
        const AlarmWake wake = CheckAlarms(WithAlarms({c.alarm}), zone, c.now);
        EXPECT_TRUE(wake.Ring.empty() && wake.Missed.empty()) << c.name;
        // Both must be present or both absent. Ending the test here on a difference is what makes
        // the dereference of Next below valid.
        ASSERT_EQ(wake.Next.has_value(), c.next.has_value()) << c.name;
        if (c.next) {
            EXPECT_EQ(*wake.Next, zone.FirstMomentAt(WallSecondsOf(*c.next)).At) << c.name;
        }
    }
}

// An alarm rings while less than 60 seconds have passed since its moment: 7:31:59 still rings the
// 7:31 alarm, 7:32:00 does not.
TEST(AlarmSchedule, RingsInTheSecondItComesAndOnlyOnce)
{
    const ZoneRules zone(Tokyo);
    // Two in the same minute, one of them once; a third a minute later.
    AlarmSettings settings = WithAlarms(
        {MakeAlarm({7, 30}, EveryDay), MakeAlarm({7, 30}), MakeAlarm({7, 31}, EveryDay)});
    // Only the one-time alarm has Wake set, so NextResume follows it alone: 7:30 at first, then
    // empty once it is switched off, while Next goes on to 7:31.
    settings.Alarms[1].Wake = true;
    AlarmWake wake = CheckAlarms(settings, zone, InTokyo(2026, 12, 18, 7, 29, 59));
    EXPECT_TRUE(wake.Ring.empty());
    EXPECT_EQ(wake.Next, InTokyo(2026, 12, 18, 7, 30));
    EXPECT_EQ(wake.NextResume, InTokyo(2026, 12, 18, 7, 30));

    wake = CheckAlarms(settings, zone, InTokyo(2026, 12, 18, 7, 30));
    ASSERT_EQ(Indexes(wake.Ring), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(wake.Ring[0].Occurrence, Minute(2026, 12, 18, 7, 30));
    EXPECT_EQ(wake.Ring[0].Kind, DueKind::Alarm);
    EXPECT_EQ(wake.Next, InTokyo(2026, 12, 18, 7, 31));
    MarkHandled(settings, wake);
    EXPECT_EQ(settings.Alarms[0].Done, Minute(2026, 12, 18, 7, 30));
    EXPECT_TRUE(settings.Alarms[0].Enabled);
    EXPECT_FALSE(settings.Alarms[1].Enabled) << "a one-time alarm is switched off when done";
    EXPECT_EQ(settings.Alarms[1].Done, Minute(2026, 12, 18, 7, 30));
    ASSERT_EQ(settings.Alarms.size(), 3u) << "and kept";

    // Another wake in the same minute rings nothing again.
    wake = CheckAlarms(settings, zone, InTokyo(2026, 12, 18, 7, 30, 40));
    EXPECT_TRUE(wake.Ring.empty() && wake.Missed.empty());
    EXPECT_EQ(wake.Next, InTokyo(2026, 12, 18, 7, 31));
    EXPECT_EQ(wake.NextResume, std::nullopt);

    // A wake up to a minute late rings; later it is missed.
    wake = CheckAlarms(settings, zone, InTokyo(2026, 12, 18, 7, 31, 59));
    EXPECT_EQ(Indexes(wake.Ring), (std::vector<std::size_t>{2}));
    wake = CheckAlarms(settings, zone, InTokyo(2026, 12, 18, 7, 32));
    EXPECT_TRUE(wake.Ring.empty());
    EXPECT_TRUE(wake.Missed.empty()) << "nothing done yet: nothing before it counts";
    // A mark on the day before gives the alarm a starting point. The occurrence of the 18th lies
    // after it and is 60 seconds old, so now it counts as missed.
    settings.Alarms[2].Done = Minute(2026, 12, 17, 7, 31);
    wake = CheckAlarms(settings, zone, InTokyo(2026, 12, 18, 7, 32));
    EXPECT_EQ(Indexes(wake.Missed), (std::vector<std::size_t>{2}));
}

TEST(AlarmSchedule, ASleepShowsWhatWasMissedOnceAndPlaysNoChimeLate)
{
    const ZoneRules zone(Tokyo);
    // At 10:05 the first three have passed. The 11:00 alarm is still ahead, and the Monday one was
    // done on the 14th and is not due until the 21st, so both must stay out of the report.
    AlarmSettings settings = WithAlarms({
        MakeAlarm({7, 30}, EveryDay, Minute(2026, 12, 17, 7, 30)),
        MakeAlarm({8, 0}, 0, Minute(2026, 12, 17, 8, 0)), // the next 8:00
        MakeAlarm({9, 0}),                                // on its date below
        MakeAlarm({11, 0}, EveryDay, Minute(2026, 12, 17, 11, 0)),
        MakeAlarm({6, 0}, DayBit(Weekday::Monday), Minute(2026, 12, 14, 6, 0)),
    });
    settings.Alarms[2].Date = CivilDate{2026, 12, 18};
    AlarmTimer timer;
    timer.Due = InTokyo(2026, 12, 18, 8, 15, 30);
    settings.Timers = {timer, timer};
    settings.Timers[1].Due = InTokyo(2026, 12, 18, 10, 30);
    settings.Chime = MakeChime(15, true);

    // Asleep from 7:00 to 10:05.
    AlarmWake wake = CheckAlarms(settings, zone, InTokyo(2026, 12, 18, 10, 5));
    EXPECT_TRUE(wake.Ring.empty());
    ASSERT_EQ(wake.Missed.size(), 4u);
    // The order is by time: the alarms of 7:30 and 8:00, the timer of 8:15:30, the alarm of 9:00.
    // The third entry is index 0 of the timers, not of the alarms.
    EXPECT_EQ(Indexes(wake.Missed), (std::vector<std::size_t>{0, 1, 0, 2}));
    EXPECT_EQ(wake.Missed[2].Kind, DueKind::Timer);
    EXPECT_EQ(wake.Missed[2].Occurrence, Minute(2026, 12, 18, 8, 15));
    EXPECT_EQ(wake.Chime, std::nullopt);
    EXPECT_EQ(wake.Next, InTokyo(2026, 12, 18, 10, 15)) << "the next quarter";
    MarkHandled(settings, wake);
    // A timer once reported is erased, which moves the one of 10:30 to index 0. The indexes in a
    // wake may therefore no longer fit the lists after MarkHandled.
    EXPECT_EQ(settings.Timers.size(), 1u);
    EXPECT_EQ(settings.Timers[0].Due, InTokyo(2026, 12, 18, 10, 30));
    EXPECT_FALSE(settings.Alarms[1].Enabled);
    EXPECT_FALSE(settings.Alarms[2].Enabled);
    wake = CheckAlarms(settings, zone, InTokyo(2026, 12, 18, 10, 5, 1));
    EXPECT_TRUE(wake.Ring.empty() && wake.Missed.empty()) << "shown once";

    // A wake within a minute of a chime plays it; one within a minute of an alarm rings it.
    wake = CheckAlarms(settings, zone, InTokyo(2026, 12, 18, 11, 0, 50));
    ASSERT_TRUE(wake.Chime);
    EXPECT_EQ(wake.Chime->Strikes, 11);
    EXPECT_EQ(Indexes(wake.Ring), (std::vector<std::size_t>{3}));
    EXPECT_EQ(wake.Missed.size(), 1u) << "the timer of 10:30";

    // Asleep for days: each alarm shows its last occurrence of the last day once; a one-time
    // alarm, a snooze or a timer passed longer ago lapses without a word.
    settings =
        WithAlarms({MakeAlarm({7, 30}, EveryDay, Minute(2026, 12, 10, 7, 30)),
                    MakeAlarm({8, 0}, 0, Minute(2026, 12, 15, 8, 0)),
                    MakeAlarm({6, 0}, DayBit(Weekday::Thursday), Minute(2026, 12, 3, 6, 0))});
    // This snooze is over eight days old, and the one-time alarm and the timer, both due at 8:00
    // on the 16th, are 49 hours old, so these three lapse. The Thursday alarm last came 27 hours
    // ago: too old to show, but as it repeats it is not counted as lapsed.
    settings.Alarms[0].SnoozeDue = InTokyo(2026, 12, 10, 7, 35);
    timer.Due = InTokyo(2026, 12, 16, 8, 0);
    settings.Timers = {timer};
    wake = CheckAlarms(settings, zone, InTokyo(2026, 12, 18, 9, 0));
    ASSERT_EQ(wake.Missed.size(), 1u);
    EXPECT_EQ(wake.Missed[0].Occurrence, Minute(2026, 12, 18, 7, 30));
    EXPECT_EQ(wake.Lapsed.size(), 3u);
    MarkHandled(settings, wake);
    EXPECT_FALSE(settings.Alarms[1].Enabled);
    EXPECT_EQ(settings.Alarms[0].SnoozeDue, std::nullopt);
    EXPECT_TRUE(settings.Timers.empty());
    EXPECT_EQ(CheckAlarms(settings, zone, InTokyo(2026, 12, 18, 9, 0)).Next,
              InTokyo(2026, 12, 19, 7, 30));
    // Across a day of 23 hours, two occurrences lie within a day: the last one shows.
    const ZoneRules berlin(Berlin);
    settings = WithAlarms({MakeAlarm({7, 30}, EveryDay, Minute(2026, 3, 27, 7, 30))});
    // 7:30 on the 28th was 6:30 UTC in winter time, and 7:30 on the 29th is 5:30 UTC in summer
    // time. At 6:00 UTC they are 23.5 hours and half an hour old, both inside a day.
    wake = CheckAlarms(settings, berlin, Utc(2026, 3, 29, 6, 0));
    ASSERT_EQ(wake.Missed.size(), 1u);
    EXPECT_EQ(wake.Missed[0].Occurrence, Minute(2026, 3, 29, 7, 30));
}

// With the clock set back, the marks Done and Handled can lie in the future. What they mark must
// not come again, yet a mark far ahead must not silence everything before it.
TEST(AlarmSchedule, FollowsTheClockSetBackOrForwardWithoutRingingTwice)
{
    const ZoneRules zone(Tokyo);
    AlarmSettings rung = WithAlarms({MakeAlarm({7, 30}, EveryDay, Minute(2026, 12, 18, 7, 30))});
    rung.Chime = MakeChime(60);
    // Back at 7:10 or 7:50, the clock passes 8:00 a second time in silence and the next chime is
    // 9:00. A week back, this mark no longer holds anything up, and 13:00 is next.
    rung.Chime.Handled = InTokyo(2026, 12, 18, 8, 0);
    const struct {
        const char* name;
        UtcSeconds now;
        UtcSeconds next;
    } back[] = {
        {"half an hour back", InTokyo(2026, 12, 18, 7, 10), InTokyo(2026, 12, 18, 9, 0)},
        {"ten minutes back", InTokyo(2026, 12, 18, 7, 50), InTokyo(2026, 12, 18, 9, 0)},
        {"a week back", InTokyo(2026, 12, 11, 12, 10), InTokyo(2026, 12, 11, 13, 0)},
    };
    for (const auto& c : back) {
        const AlarmWake wake = CheckAlarms(rung, zone, c.now);
        EXPECT_TRUE(wake.Ring.empty() && wake.Missed.empty() && !wake.Chime) << c.name;
        EXPECT_EQ(wake.Next, c.next) << c.name;
    }
    // A clock corrected by days rings on those days again; the one done stays done.
    rung.Chime.Every = 0;
    EXPECT_EQ(CheckAlarms(rung, zone, InTokyo(2026, 12, 11, 12, 0)).Next,
              InTokyo(2026, 12, 12, 7, 30));
    // The next Friday from the 16th is the 18th, which is already done, so the answer is the 25th.
    // The 11th is a Friday too, but at noon its 7:30 has passed, which leads to the 25th again.
    rung.Alarms[0].Days = DayBit(Weekday::Friday);
    EXPECT_EQ(CheckAlarms(rung, zone, InTokyo(2026, 12, 16, 12, 0)).Next,
              InTokyo(2026, 12, 25, 7, 30));
    EXPECT_EQ(CheckAlarms(rung, zone, InTokyo(2026, 12, 11, 12, 0)).Next,
              InTokyo(2026, 12, 25, 7, 30));

    // Forward: into the alarm's minute it rings, past it the alarm is missed.
    AlarmSettings ahead = WithAlarms({MakeAlarm({7, 30}, EveryDay, Minute(2026, 12, 17, 7, 30))});
    EXPECT_EQ(CheckAlarms(ahead, zone, InTokyo(2026, 12, 18, 7, 30, 30)).Ring.size(), 1u);
    EXPECT_EQ(CheckAlarms(ahead, zone, InTokyo(2026, 12, 18, 9, 0)).Missed.size(), 1u);
}

// A time in the hour skipped in spring has no moment of its own, so the alarm rings at the first
// moment after the gap. A time in the repeated hour has two moments, and the first is taken.
TEST(AlarmSchedule, RingsInASkippedHourWhenItEndsAndInARepeatedHourOnce)
{
    struct Case {
        const char* name;
        ZoneYear zone;
        TimeOfDay time;
        CivilDate day;
        UtcSeconds moment;
    };
    // Each moment follows from the offset before the change. Berlin's first 2:30 on 25 October is
    // at UTC+2, so 0:30 UTC; New York's first 1:30 is at UTC-4, so 5:30 UTC. Sydney, at UTC+10,
    // reaches 2:00 on 4 October at 16:00 UTC on the 3rd and jumps to 3:00.
    const Case cases[] = {
        {"Berlin, spring: 2:30 at 3:00", Berlin, {2, 30}, {2026, 3, 29}, Utc(2026, 3, 29, 1, 0)},
        {"Berlin, autumn: 2:30 the first time",
         Berlin,
         {2, 30},
         {2026, 10, 25},
         Utc(2026, 10, 25, 0, 30)},
        {"New York, spring: 2:30 at 3:00", NewYork, {2, 30}, {2026, 3, 8}, Utc(2026, 3, 8, 7, 0)},
        {"New York, autumn: 1:30 the first time",
         NewYork,
         {1, 30},
         {2026, 11, 1},
         Utc(2026, 11, 1, 5, 30)},
        {"Sydney, spring in October: 2:30 at 3:00",
         Sydney,
         {2, 30},
         {2026, 10, 4},
         Utc(2026, 10, 3, 16, 0)},
        {"Sydney, autumn in April: 2:30 the first time",
         Sydney,
         {2, 30},
         {2026, 4, 5},
         Utc(2026, 4, 4, 15, 30)},
    };
    for (const Case& c : cases) {
        const ZoneRules zone(c.zone);
        const CivilDate before = AddDays(c.day, -1);
        AlarmSettings settings =
            WithAlarms({MakeAlarm(c.time, EveryDay, LocalMinute{before, c.time})});
        const UtcSeconds dayBefore = zone.FirstMomentAt(WallSecondsOf({before, {12, 0}})).At;
        EXPECT_EQ(CheckAlarms(settings, zone, dayBefore).Next, c.moment) << c.name;
        AlarmWake wake = CheckAlarms(settings, zone, c.moment);
        ASSERT_EQ(wake.Ring.size(), 1u) << c.name;
        // The occurrence keeps the time the alarm is set to, 2:30, even where it rings at 3:00.
        // Marked with that time, the day counts as done.
        EXPECT_EQ(wake.Ring[0].Occurrence, (LocalMinute{c.day, c.time})) << c.name;
        MarkHandled(settings, wake);
        // An hour on, the wall clock may show the time again: nothing rings, and next is the
        // next day's.
        wake = CheckAlarms(settings, zone, c.moment + SecondsPerHour);
        EXPECT_TRUE(wake.Ring.empty() && wake.Missed.empty()) << c.name;
        EXPECT_EQ(wake.Next, zone.FirstMomentAt(WallSecondsOf({AddDays(c.day, 1), c.time})).At)
            << c.name;
    }

    // The chime: the skipped hour has none, the repeated hour chimes once.
    AlarmSettings chime;
    chime.Chime = MakeChime(60, true);
    const auto strikes = [](const std::vector<ChimeStrike>& chimes) {
        std::vector<std::pair<UtcSeconds, int>> list;
        for (const ChimeStrike& c : chimes)
            list.emplace_back(c.Moment, c.Strikes);
        return list;
    };
    // The run starts at 0:30 in Berlin. 0:00 UTC is 1:00 there and 1:00 UTC is already 3:00, so
    // the strikes go 1, 3, 4 at moments an hour apart.
    EXPECT_EQ(strikes(ChimesBetween(chime, ZoneRules(Berlin), Utc(2026, 3, 28, 23, 30),
                                    Utc(2026, 3, 29, 2, 0))),
              (std::vector<std::pair<UtcSeconds, int>>{{Utc(2026, 3, 29, 0, 0), 1},
                                                       {Utc(2026, 3, 29, 1, 0), 3},
                                                       {Utc(2026, 3, 29, 2, 0), 4}}));
    // 0:00 UTC is 2:00 in summer time and 1:00 UTC is 2:00 again in winter time. The second is
    // silent, so two hours lie between the strikes of 2 and 3.
    EXPECT_EQ(strikes(ChimesBetween(chime, ZoneRules(Berlin), Utc(2026, 10, 24, 23, 30),
                                    Utc(2026, 10, 25, 2, 0))),
              (std::vector<std::pair<UtcSeconds, int>>{{Utc(2026, 10, 25, 0, 0), 2},
                                                       {Utc(2026, 10, 25, 2, 0), 3}}));
    EXPECT_EQ(strikes(ChimesBetween(chime, ZoneRules(Sydney), Utc(2026, 4, 4, 14, 30),
                                    Utc(2026, 4, 4, 17, 0))),
              (std::vector<std::pair<UtcSeconds, int>>{{Utc(2026, 4, 4, 15, 0), 2},
                                                       {Utc(2026, 4, 4, 17, 0), 3}}));
}

// The chime follows the wall clock, not the universal hour. At UTC+5:30 a full hour falls 1800
// seconds into the universal one; at UTC+5:45 noon is 6:15 UTC, 900 seconds in.
TEST(AlarmSchedule, TheChimeMarksTheFullHourOfTheClocksOwnZone)
{
    struct Case {
        const char* name;
        ZoneYear zone;
        int every;
        int count;                  // chimes in a day
        std::int64_t universalMark; // seconds past the universal hour of each
    };
    const Case cases[] = {
        {"UTC+5:30, every hour", Kolkata, 60, 24, 1800},
        {"UTC+5:45, every hour", Kathmandu, 60, 24, 900},
        {"UTC+5:30, every half hour", Kolkata, 30, 48, 0},
        {"UTC+5:45, every quarter", Kathmandu, 15, 96, 0},
    };
    for (const Case& c : cases) {
        AlarmSettings settings;
        settings.Chime = MakeChime(c.every, true);
        const ZoneRules zone(c.zone);
        // Starting at 0:01 leaves out the chime of 0:00 UTC, and the end at 0:00 the next day is
        // included, so the run holds exactly one day: 96 quarters from 0:15 to 24:00.
        const std::vector<ChimeStrike> chimes =
            ChimesBetween(settings, zone, Utc(2026, 6, 1, 0, 1), Utc(2026, 6, 2, 0, 0));
        ASSERT_EQ(static_cast<int>(chimes.size()), c.count) << c.name;
        for (const ChimeStrike& chime : chimes) {
            const LocalMinute wall = LocalMinuteOf(zone.ToWall(chime.Moment));
            EXPECT_EQ(wall.Time, chime.Time) << c.name;
            EXPECT_EQ(wall.Time.Minute % c.every, 0) << c.name;
            if (c.every == 60) {
                EXPECT_EQ(chime.Moment % SecondsPerHour, c.universalMark) << c.name;
            }
            // Midnight and noon leave a remainder of 0 and strike 12; 13:00 strikes 1.
            const int hour12 = wall.Time.Hour % 12 == 0 ? 12 : wall.Time.Hour % 12;
            EXPECT_EQ(chime.Strikes, wall.Time.Minute == 0 ? hour12 : 0) << c.name;
        }
    }
    // Without Strike, one chime each time.
    AlarmSettings plain;
    plain.Chime = MakeChime(60);
    for (const ChimeStrike& chime :
         ChimesBetween(plain, ZoneRules(Kolkata), Utc(2026, 6, 1, 0, 1), Utc(2026, 6, 1, 12, 0)))
        EXPECT_EQ(chime.Strikes, 0);
}

TEST(AlarmSchedule, QuietHoursHaveNoChimeAcrossMidnightToo)
{
    // The quiet span includes its start and excludes its end: from 22:00 to 7:00, the chime of
    // 22:00 is silent and that of 7:00 plays. A start later than the end runs the span through
    // midnight, and equal times make it empty, not a whole day.
    const struct {
        const char* name;
        QuietHours quiet;
        int every;
        UtcSeconds from, to;
        std::vector<TimeOfDay> chimes;
    } cases[] = {
        {"across midnight",
         {{22, 0}, {7, 0}},
         60,
         InTokyo(2026, 12, 18, 20, 30),
         InTokyo(2026, 12, 19, 9, 30),
         {{21, 0}, {7, 0}, {8, 0}, {9, 0}}},
        {"within a day",
         {{12, 0}, {13, 30}},
         30,
         InTokyo(2026, 12, 18, 10, 50),
         InTokyo(2026, 12, 18, 14, 10),
         {{11, 0}, {11, 30}, {13, 30}, {14, 0}}},
        {"from and to the same: none quiet",
         {{9, 0}, {9, 0}},
         60,
         InTokyo(2026, 12, 18, 7, 50),
         InTokyo(2026, 12, 18, 10, 10),
         {{8, 0}, {9, 0}, {10, 0}}},
    };
    for (const auto& c : cases) {
        AlarmSettings settings;
        settings.Chime = MakeChime(c.every, false, c.quiet);
        std::vector<TimeOfDay> times;
        for (const ChimeStrike& chime : ChimesBetween(settings, ZoneRules(Tokyo), c.from, c.to))
            times.push_back(chime.Time);
        EXPECT_EQ(times, c.chimes) << c.name;
    }
}

TEST(AlarmSchedule, OneWakeForTheEarliestOfAlarmsSnoozesTimersAndChimes)
{
    const ZoneRules zone(Tokyo);
    AlarmSettings settings = WithAlarms(
        {MakeAlarm({7, 30}, 0, Minute(2026, 12, 17, 7, 30)), MakeAlarm({9, 0}, EveryDay)});
    settings.Alarms[0].Snooze = 5;
    settings.Alarms[1].Wake = true;
    AlarmTimer timer;
    timer.Due = InTokyo(2026, 12, 18, 7, 31, 5);
    settings.Timers = {timer};
    settings.Chime = MakeChime(60);

    // 7:30 rings and is snoozed at 7:30:20; the timer, the snooze, the chime and the alarm
    // follow, each its own wake.
    AlarmWake wake = CheckAlarms(settings, zone, InTokyo(2026, 12, 18, 7, 30));
    ASSERT_EQ(wake.Ring.size(), 1u);
    MarkHandled(settings, wake);
    // MarkHandled has already switched the one-time alarm off, and the snooze must ring all the
    // same. It counts from the moment of snoozing, not from the alarm's minute: 7:30:20 plus 5
    // minutes is 7:35:20.
    SnoozeAlarm(settings.Alarms[0], InTokyo(2026, 12, 18, 7, 30, 20));
    EXPECT_FALSE(settings.Alarms[0].Enabled);
    const struct {
        UtcSeconds moment;
        DueKind kind;
    } due[] = {
        {InTokyo(2026, 12, 18, 7, 31, 5), DueKind::Timer},
        {InTokyo(2026, 12, 18, 7, 35, 20), DueKind::Snooze},
    };
    UtcSeconds now = InTokyo(2026, 12, 18, 7, 30, 20);
    for (const auto& d : due) {
        wake = CheckAlarms(settings, zone, now);
        ASSERT_EQ(wake.Next, d.moment);
        now = *wake.Next;
        wake = CheckAlarms(settings, zone, now);
        ASSERT_EQ(wake.Ring.size(), 1u);
        EXPECT_EQ(wake.Ring[0].Kind, d.kind);
        MarkHandled(settings, wake);
    }
    // The timer and the snooze are done, which leaves the chime and the 9:00 alarm. NextResume
    // passes over the chime, as only that alarm has Wake set.
    wake = CheckAlarms(settings, zone, now);
    EXPECT_EQ(wake.Next, InTokyo(2026, 12, 18, 8, 0)) << "the chime";
    EXPECT_EQ(wake.NextResume, InTokyo(2026, 12, 18, 9, 0)) << "the alarm that wakes";
    settings.Chime.Every = 0;
    EXPECT_EQ(CheckAlarms(settings, zone, now).Next, InTokyo(2026, 12, 18, 9, 0));
    settings.Alarms[1].Enabled = false;
    EXPECT_EQ(CheckAlarms(settings, zone, now).Next, std::nullopt);
}

TEST(AlarmSchedule, AnAlarmJustSetCountsNothingBeforeAsMissed)
{
    const ZoneRules zone(Tokyo);
    const UtcSeconds now = InTokyo(2026, 12, 18, 9, 0);
    // Switched on again after days off, and a "next time" one set after its time today.
    AlarmSettings settings = WithAlarms({MakeAlarm({7, 30}, EveryDay, Minute(2026, 12, 10, 7, 30)),
                                         MakeAlarm({7, 30}), MakeAlarm({9, 30})});
    for (Alarm& alarm : settings.Alarms)
        ArmAlarm(alarm, zone, now);
    // ArmAlarm moves Done to the latest occurrence already passed. At 9:00 that is today's for
    // 7:30, in place of the old mark of the 10th; for 9:30 it is yesterday's, so today's 9:30
    // still rings.
    EXPECT_EQ(settings.Alarms[0].Done, Minute(2026, 12, 18, 7, 30));
    EXPECT_EQ(settings.Alarms[2].Done, Minute(2026, 12, 17, 9, 30));
    AlarmWake wake = CheckAlarms(settings, zone, now);
    EXPECT_TRUE(wake.Missed.empty() && wake.Ring.empty());
    EXPECT_EQ(wake.Next, InTokyo(2026, 12, 18, 9, 30));

    // The "next time" alarm stays the next 7:30 through a sleep across it.
    wake = CheckAlarms(settings, zone, InTokyo(2026, 12, 19, 8, 0));
    // 9:30 on the 18th comes first, 22.5 hours old, then the two alarms of 7:30 on the 19th in the
    // order of their indexes.
    EXPECT_EQ(Indexes(wake.Missed), (std::vector<std::size_t>{2, 0, 1}));
}
