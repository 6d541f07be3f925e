#include "app/logic/ZoneRules.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

int YearOf(std::int64_t Seconds)
{
    return DateOfDay(FloorDiv(Seconds, SecondsPerDay)).Year;
}

// The wall-clock reading at which a switch happens in a year; none when it does not happen
// that year.
std::optional<WallSeconds> SwitchReading(const ZoneTransition& t, int Year)
{
    if (t.Month < 1 || t.Month > 12 || (t.Year != 0 && t.Year != Year))
        return std::nullopt;
    int day = t.Day;
    if (t.Year == 0) {
        // The system counts weekdays from Sunday.
        const int firstWeekday = (static_cast<int>(WeekdayOf({Year, t.Month, 1})) + 1) % 7;
        const int firstMatch = 1 + ((t.DayOfWeek % 7) - firstWeekday + 7) % 7;
        day = firstMatch + 7 * (std::clamp(t.Day, 1, 5) - 1);
        while (day > DaysInMonth(Year, t.Month))
            day -= 7;
    }
    day = std::clamp(day, 1, DaysInMonth(Year, t.Month));
    return DayNumber({Year, t.Month, day}) * SecondsPerDay + t.Hour * SecondsPerHour +
           t.Minute * SecondsPerMinute + t.Second + (t.Milliseconds > 0 ? 1 : 0);
}

} // namespace

ZoneRules::ZoneRules() : ZoneRules(ZoneYear{}) {}

ZoneRules::ZoneRules(const ZoneYear& EveryYear) : rules_([EveryYear](int) { return EveryYear; }) {}

ZoneRules::ZoneRules(RulesOfYear Rules) : rules_(std::move(Rules)) {}

const ZoneRules::Switches& ZoneRules::SwitchesOf(int Year) const
{
    for (std::size_t i = 0; i < keptCount_; ++i)
        if (kept_[i].Year == Year)
            return kept_[i];
    const ZoneYear rules = rules_(Year);
    Switches s;
    s.Year = Year;
    s.StandardOffset = (std::int64_t{rules.Bias} + rules.StandardBias) * SecondsPerMinute;
    s.DaylightOffset = (std::int64_t{rules.Bias} + rules.DaylightBias) * SecondsPerMinute;
    const auto start = SwitchReading(rules.DaylightDate, Year);
    const auto end = SwitchReading(rules.StandardDate, Year);
    if (start && end && *start != *end) {
        s.Daylight = true;
        s.DaylightStart = *start + s.StandardOffset;
        s.DaylightEnd = *end + s.DaylightOffset;
    }
    Switches& slot = kept_[nextKept_];
    slot = s;
    nextKept_ = (nextKept_ + 1) % kept_.size();
    keptCount_ = std::min(keptCount_ + 1, kept_.size());
    return slot;
}

std::int64_t ZoneRules::OffsetAt(UtcSeconds Moment) const
{
    // The rules of the year that the zone's standard time is in: around the new year the
    // universal year may be another.
    const Switches* s = &SwitchesOf(YearOf(Moment));
    const int year = YearOf(Moment - s->StandardOffset);
    if (year != s->Year)
        s = &SwitchesOf(year);
    if (!s->Daylight)
        return s->StandardOffset;
    const bool daylight = s->DaylightStart < s->DaylightEnd
                              ? Moment >= s->DaylightStart && Moment < s->DaylightEnd
                              : Moment >= s->DaylightStart || Moment < s->DaylightEnd;
    return daylight ? s->DaylightOffset : s->StandardOffset;
}

WallSeconds ZoneRules::ToWall(UtcSeconds Moment) const
{
    return Moment - OffsetAt(Moment);
}

WallMoment ZoneRules::FirstMomentAt(WallSeconds Wall) const
{
    // Each offset that the zone has around that reading gives a moment; those at which the
    // clock does read it are its passes.
    std::array<std::int64_t, 6> offsets{};
    std::size_t count = 0;
    const int year = YearOf(Wall);
    for (int y = year - 1; y <= year + 1; ++y) {
        const Switches& s = SwitchesOf(y);
        offsets[count++] = s.StandardOffset;
        offsets[count++] = s.DaylightOffset;
    }
    const auto [low, high] = std::minmax_element(offsets.begin(), offsets.end());
    std::optional<UtcSeconds> first;
    for (const std::int64_t offset : offsets) {
        const UtcSeconds moment = Wall + offset;
        if (ToWall(moment) == Wall && (!first || moment < *first))
            first = moment;
    }
    if (first)
        return {*first, false};
    // Skipped: the clock reads less before the skip and more after it, so the first moment that
    // reads later lies between the moments of the two offsets.
    UtcSeconds before = Wall + *low;
    UtcSeconds after = Wall + *high;
    while (after - before > 1) {
        const UtcSeconds middle = before + (after - before) / 2;
        (ToWall(middle) < Wall ? before : after) = middle;
    }
    return {after, true};
}
