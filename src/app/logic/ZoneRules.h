#pragma once
// A time zone as rules: its offsets from universal time and the dates on which daylight saving
// time begins and ends, year by year, in the form the system keeps them (TIME_ZONE_INFORMATION,
// as GetTimeZoneInformationForYear gives it for a year). From them, universal moments become
// wall-clock readings and back, with the skipped and the repeated hour of a switch.

#include "app/logic/CivilTime.h"

#include <array>
#include <functional>

// When the zone switches, as a SYSTEMTIME of TIME_ZONE_INFORMATION holds it.
struct ZoneTransition {
    int Year = 0;      // 0: every year, by Day and DayOfWeek; else that year alone, Day its date
    int Month = 0;     // 1..12; 0: the zone keeps standard time all year
    int DayOfWeek = 0; // 0 Sunday .. 6 Saturday, the system's count
    int Day = 1;       // the week of the month, 1..5 (5: the last)
    // On the wall clock that the switch ends: standard time for the start of daylight time,
    // daylight time for its end. Milliseconds round up to the next second (23:59:59.999, the
    // system's way of saying midnight).
    int Hour = 0, Minute = 0, Second = 0, Milliseconds = 0;
};

// One year's rules, as TIME_ZONE_INFORMATION: biases in minutes, universal time being the wall
// clock's reading plus Bias plus StandardBias (standard time) or DaylightBias (daylight time).
// UTC+5:30 has Bias -330; New York has Bias 300 and DaylightBias -60.
struct ZoneYear {
    int Bias = 0;
    int StandardBias = 0;
    int DaylightBias = 0;
    ZoneTransition StandardDate; // daylight time ends
    ZoneTransition DaylightDate; // daylight time begins
};

// The first moment at which a wall clock shows a reading.
struct WallMoment {
    UtcSeconds At = 0;
    // The reading falls in the hour that a switch to daylight time skips: At is the moment the
    // skip ends (2:30 of a skipped 2:00-3:00 is the moment the clock jumps to 3:00).
    bool Skipped = false;
};

class ZoneRules {
public:
    // The rules of a year, asked as needed: the program's zone asks the system
    // (GetTimeZoneInformationForYear), which also knows rules that changed from year to year.
    // The object keeps the last few years it asked for: keep one per zone, and make it anew
    // when the system tells of a change of its time or zone (WM_TIMECHANGE).
    using RulesOfYear = std::function<ZoneYear(int Year)>;

    // Universal time.
    ZoneRules();
    // The same rules every year.
    explicit ZoneRules(const ZoneYear& EveryYear);
    explicit ZoneRules(RulesOfYear Rules);

    // The wall clock's reading at a moment.
    WallSeconds ToWall(UtcSeconds Moment) const;
    // The first moment at which the wall clock reads Wall: in an hour that repeats, its first
    // pass; in an hour that is skipped, the moment the skip ends.
    WallMoment FirstMomentAt(WallSeconds Wall) const;

private:
    // A year's switches as universal moments; DaylightStart after DaylightEnd where daylight
    // time spans the new year (the southern hemisphere).
    struct Switches {
        int Year = 0;
        bool Daylight = false; // the year has daylight time
        UtcSeconds DaylightStart = 0;
        UtcSeconds DaylightEnd = 0;
        std::int64_t StandardOffset = 0; // seconds: universal = wall + offset
        std::int64_t DaylightOffset = 0;
    };
    const Switches& SwitchesOf(int Year) const;
    std::int64_t OffsetAt(UtcSeconds Moment) const;

    RulesOfYear rules_;
    // Asking the system for a year's rules reads the registry: the few years in use are kept.
    mutable std::array<Switches, 4> kept_{};
    mutable std::size_t keptCount_ = 0;
    mutable std::size_t nextKept_ = 0;
};
