/*
 * Works out from the records, the zone and one moment what rings, what was missed and when to look
 * again, and then notes the outcome in the records. CheckAlarms only reads: it feeds snoozes,
 * alarms, timers and the chime through one WakeBuilder, which sorts past moments by age and keeps
 * the earliest later one. MarkHandled writes the result back, and the next check builds on that.
 * Items name their records by position, so no record may be added, removed or moved between the
 * two calls.
 */
#include "app/logic/AlarmSchedule.h"

#include <algorithm>

namespace {

// A repeating alarm's next occurrence is at most a week ahead, or two when the one a week
// ahead is the one done (a clock set back); a day more covers a switch of the zone.
constexpr int TwoWeeksAhead = 15;
// The chime's next moment is at most a day ahead of quiet hours; two days cover any switch.
constexpr std::int64_t ChimeSearchSeconds = 2 * SecondsPerDay;

// An alarm's time on one day, as a name and as a moment. In a skipped hour the two part: Minute
// stays 2:30 while Moment is when the clock jumps to 3:00. Done is compared with Minute, so it
// must not be worked out from Moment.
struct Occurrence {
    LocalMinute Minute;
    UtcSeconds Moment = 0;
};

Occurrence OccurrenceOn(const Alarm& alarm, const CivilDate& date, const ZoneRules& zone)
{
    const LocalMinute minute{date, alarm.Time};
    return {minute, zone.FirstMomentAt(WallSecondsOf(minute)).At};
}

LocalMinute MinuteAt(UtcSeconds moment, const ZoneRules& zone)
{
    return LocalMinuteOf(zone.ToWall(moment));
}

// LocalMinute compares by date and then by time, so one Done covers the earlier occurrences as
// well as its own.
bool NotDone(const Alarm& alarm, const LocalMinute& minute)
{
    return !alarm.Done || minute > *alarm.Done;
}

void KeepEarliest(std::optional<UtcSeconds>& earliest, UtcSeconds moment)
{
    if (!earliest || moment < *earliest)
        earliest = moment;
}

// Gathers one AlarmWake for a fixed zone and moment. The zone is held by reference and must
// outlive the builder; Finish moves the result out, so it is called last and once.
class WakeBuilder {
public:
    WakeBuilder(const ZoneRules& zone, UtcSeconds now) : zone_(zone), now_(now) {}

    // A moment that came: rung, shown missed or lapsed by its age. A repeating alarm's old
    // occurrence is simply over.
    void Came(DueKind kind, std::size_t index, UtcSeconds moment, const LocalMinute& minute,
              bool oneTime)
    {
        const DueItem item{kind, index, moment, minute};
        // Expects a moment not after now_, as a negative age would ring. An age of 59 seconds
        // rings, 60 is missed, and 86400 lapses if the item is one-time.
        const std::int64_t age = now_ - moment;
        if (age < RingWithinSeconds)
            wake_.Ring.push_back(item);
        else if (age < MissedWithinSeconds)
            wake_.Missed.push_back(item);
        else if (oneTime)
            wake_.Lapsed.push_back(item);
    }

    void Lapsed(DueKind kind, std::size_t index, UtcSeconds moment, const LocalMinute& minute)
    {
        wake_.Lapsed.push_back({kind, index, moment, minute});
    }

    // A moment at or before now comes; a later one is ahead.
    void At(DueKind kind, std::size_t index, UtcSeconds moment, const LocalMinute& minute,
            bool oneTime, bool resume)
    {
        if (moment <= now_) {
            Came(kind, index, moment, minute, oneTime);
            return;
        }
        KeepEarliest(wake_.Next, moment);
        if (resume)
            KeepEarliest(wake_.NextResume, moment);
    }

    void AddAlarm(const Alarm& alarm, std::size_t index);
    void AddChime(const HourlyChime& chime);

    AlarmWake Finish()
    {
        std::sort(wake_.Ring.begin(), wake_.Ring.end(), ByMoment);
        std::sort(wake_.Missed.begin(), wake_.Missed.end(), ByMoment);
        return std::move(wake_);
    }

private:
    static bool ByMoment(const DueItem& a, const DueItem& b)
    {
        return a.Moment != b.Moment ? a.Moment < b.Moment : a < b;
    }

    void RepeatingAlarm(const Alarm& alarm, std::size_t index, const CivilDate& today);

    const ZoneRules& zone_;
    UtcSeconds now_;
    AlarmWake wake_;
};

void WakeBuilder::AddAlarm(const Alarm& alarm, std::size_t index)
{
    const CivilDate today = MinuteAt(now_, zone_).Date;
    switch (alarm.Repeat()) {
    case AlarmRepeat::OnDate: {
        const Occurrence o = OccurrenceOn(alarm, *alarm.Date, zone_);
        // An occurrence at or before Done lapses whatever its moment, so that MarkHandled switches
        // the alarm off instead of leaving it on with nothing to ring.
        if (NotDone(alarm, o.Minute))
            At(DueKind::Alarm, index, o.Moment, o.Minute, true, alarm.Wake);
        else
            Lapsed(DueKind::Alarm, index, o.Moment, o.Minute);
        return;
    }
    case AlarmRepeat::NextTime: {
        if (alarm.Done) {
            // The first time that comes after the one handled.
            const CivilDate day =
                alarm.Time > alarm.Done->Time ? alarm.Done->Date : AddDays(alarm.Done->Date, 1);
            // With Done on 1 May at 7:00, an alarm set to 8:00 comes on 1 May, and one set to 7:00
            // or earlier on 2 May.
            const Occurrence o = OccurrenceOn(alarm, day, zone_);
            At(DueKind::Alarm, index, o.Moment, o.Minute, true, alarm.Wake);
            return;
        }
        // Takes the first occurrence that is ahead or less than 60 seconds old. Yesterday counts
        // because a skip that reaches midnight moves its late times onto the new day. The strict
        // comparison matches Came's, so an occurrence accepted here is never shown as missed.
        for (int day = -1; day <= 1; ++day) {
            const Occurrence o = OccurrenceOn(alarm, AddDays(today, day), zone_);
            if (o.Moment > now_ - RingWithinSeconds) {
                At(DueKind::Alarm, index, o.Moment, o.Minute, true, alarm.Wake);
                return;
            }
        }
        return;
    }
    case AlarmRepeat::Weekdays:
    case AlarmRepeat::EveryDay:
        RepeatingAlarm(alarm, index, today);
        return;
    }
}

void WakeBuilder::RepeatingAlarm(const Alarm& alarm, std::size_t index, const CivilDate& today)
{
    const auto applies = [&](const CivilDate& date) {
        return (alarm.Days & DayBit(WeekdayOf(date))) != 0;
    };
    // The last occurrence that came and is not done; with nothing done yet, only one that may
    // still ring.
    const UtcSeconds oldest = alarm.Done ? now_ - MissedWithinSeconds : now_ - RingWithinSeconds;
    // Newest first, so a long sleep reports one occurrence. For a daily 7:00 alarm last done on
    // Monday, Thursday at 9:00 finds Thursday's, two hours old, and stops; Thursday at 6:00 finds
    // Wednesday's, 23 hours old.
    for (int day = 0; day >= -2; --day) {
        const CivilDate date = AddDays(today, day);
        if (!applies(date))
            continue;
        const Occurrence o = OccurrenceOn(alarm, date, zone_);
        if (o.Moment <= now_ && o.Moment > oldest && NotDone(alarm, o.Minute)) {
            Came(DueKind::Alarm, index, o.Moment, o.Minute, false);
            break;
        }
    }
    // The next one ahead. A clock set back (a Done later than now) rings the occurrences it
    // comes to again, all but the one last handled.
    const bool setBack = alarm.Done && *alarm.Done > MinuteAt(now_, zone_);
    for (int day = -1; day <= TwoWeeksAhead; ++day) {
        const CivilDate date = AddDays(today, day);
        if (!applies(date))
            continue;
        const Occurrence o = OccurrenceOn(alarm, date, zone_);
        if (o.Moment > now_ && (NotDone(alarm, o.Minute) || (setBack && o.Minute != *alarm.Done))) {
            At(DueKind::Alarm, index, o.Moment, o.Minute, false, alarm.Wake);
            return;
        }
    }
}

void WakeBuilder::AddChime(const HourlyChime& chime)
{
    const std::int64_t step = chime.Every * SecondsPerMinute;
    // Turns a point of the wall clock's grid into a strike, or none where it must stay silent.
    // Points in a skipped hour would all fall on the moment the skip ends, 2:15, 2:30 and 2:45
    // together at 3:00, so they are passed over and 3:00 chimes for itself.
    const auto strike = [&](WallSeconds wall) -> std::optional<ChimeStrike> {
        const WallMoment moment = zone_.FirstMomentAt(wall);
        const TimeOfDay time = LocalMinuteOf(wall).Time;
        if (moment.Skipped || moment.At == chime.Handled ||
            (chime.Quiet && chime.Quiet->Contains(time)))
            return std::nullopt;
        int strikes = 0;
        if (chime.Strike && time.Minute == 0)
            strikes = time.Hour % 12 == 0 ? 12 : time.Hour % 12;
        return ChimeStrike{moment.At, time, strikes};
    };
    const auto gridAt = [&](UtcSeconds moment) {
        const WallSeconds wall = zone_.ToWall(moment);
        // Brings the remainder into 0 to step - 1 first, so that a negative reading is rounded
        // down too. With Every 15, 14:37:20 gives 14:30:00.
        return wall - ((wall % step) + step) % step;
    };

    // The one that came last, if it came just now; a repeated hour's second pass is not it.
    if (const auto last = strike(gridAt(now_));
        last && last->Moment <= now_ && now_ - last->Moment < RingWithinSeconds)
        wake_.Chime = last;

    const WallSeconds first = gridAt(now_);
    // Silent points, and those of a repeated hour's second pass, whose first moment is already
    // past, do not end the search.
    for (WallSeconds wall = first + step; wall <= first + ChimeSearchSeconds; wall += step) {
        const auto next = strike(wall);
        if (next && next->Moment > now_) {
            KeepEarliest(wake_.Next, next->Moment);
            return;
        }
    }
}

} // namespace

AlarmWake CheckAlarms(const AlarmSettings& Settings, const ZoneRules& Zone, UtcSeconds Now)
{
    WakeBuilder builder(Zone, Now);
    for (std::size_t i = 0; i < Settings.Alarms.size(); ++i) {
        const Alarm& alarm = Settings.Alarms[i];
        // A record passed over still keeps its position, since i is the index MarkHandled uses.
        if (alarm.Source.Fault)
            continue;
        if (alarm.SnoozeDue)
            builder.At(DueKind::Snooze, i, *alarm.SnoozeDue, MinuteAt(*alarm.SnoozeDue, Zone), true,
                       alarm.Wake);
        if (alarm.Enabled)
            builder.AddAlarm(alarm, i);
    }
    for (std::size_t i = 0; i < Settings.Timers.size(); ++i) {
        const AlarmTimer& timer = Settings.Timers[i];
        if (!timer.Source.Fault)
            builder.At(DueKind::Timer, i, timer.Due, MinuteAt(timer.Due, Zone), true, false);
    }
    if (Settings.Chime.On())
        builder.AddChime(Settings.Chime);
    return builder.Finish();
}

// Timers are only noted in the loop, because removing one there would shift the indexes that later
// items carry.
void MarkHandled(AlarmSettings& Settings, const AlarmWake& Wake)
{
    std::vector<std::size_t> timersGone;
    for (const auto* items : {&Wake.Ring, &Wake.Missed, &Wake.Lapsed}) {
        for (const DueItem& item : *items) {
            switch (item.Kind) {
            case DueKind::Alarm: {
                Alarm& alarm = Settings.Alarms.at(item.Index);
                alarm.Done = item.Occurrence;
                if (alarm.OneTime())
                    alarm.Enabled = false;
                break;
            }
            case DueKind::Snooze:
                Settings.Alarms.at(item.Index).SnoozeDue.reset();
                break;
            case DueKind::Timer:
                timersGone.push_back(item.Index);
                break;
            }
        }
    }
    // Highest index first: with timers 1 and 3 gone, removing 1 first would make 3 into 2. Sorting
    // also brings equal indexes together, as unique needs.
    std::sort(timersGone.rbegin(), timersGone.rend());
    timersGone.erase(std::unique(timersGone.begin(), timersGone.end()), timersGone.end());
    for (const std::size_t index : timersGone)
        if (index < Settings.Timers.size())
            Settings.Timers.erase(Settings.Timers.begin() + static_cast<std::ptrdiff_t>(index));
    if (Wake.Chime)
        Settings.Chime.Handled = Wake.Chime->Moment;
}

void SnoozeAlarm(Alarm& Alarm, UtcSeconds Now)
{
    if (Alarm.Snooze > 0)
        Alarm.SnoozeDue = Now + Alarm.Snooze * SecondsPerMinute;
}

// At 7:00:40 an alarm for 7:00 gets today's 7:00 as Done, while one for 8:00 gets yesterday's and
// can still come today. The day need not be one the alarm applies to, because NotDone only asks
// which minute is later.
void ArmAlarm(Alarm& Alarm, const ZoneRules& Zone, UtcSeconds Now)
{
    const LocalMinute now = MinuteAt(Now, Zone);
    Alarm.Done = LocalMinute{Alarm.Time <= now.Time ? now.Date : AddDays(now.Date, -1), Alarm.Time};
    Alarm.SnoozeDue.reset();
}
