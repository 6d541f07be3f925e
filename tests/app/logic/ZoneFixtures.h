#pragma once
// Zones as the system describes them, for the tests of the zone's rules and of the schedule.

#include "app/logic/ZoneRules.h"

namespace zones {

// Daylight time from the second Sunday of March at 2:00 to the first Sunday of November at
// 2:00 (2026: 8 March 7:00 UTC, 1 November 6:00 UTC).
inline const ZoneYear NewYork{300, 0, -60, {0, 11, 0, 1, 2, 0, 0, 0}, {0, 3, 0, 2, 2, 0, 0, 0}};
// From the last Sunday of March at 2:00 to the last Sunday of October at 3:00 (2026: 29 March
// and 25 October, 1:00 UTC both).
inline const ZoneYear Berlin{-60, 0, -60, {0, 10, 0, 5, 3, 0, 0, 0}, {0, 3, 0, 5, 2, 0, 0, 0}};
// The southern hemisphere: daylight time from the first Sunday of October at 2:00 across the
// new year to the first Sunday of April at 3:00 (2026: 4 April 16:00 UTC, 3 October 16:00 UTC).
inline const ZoneYear Sydney{-600, 0, -60, {0, 4, 0, 1, 3, 0, 0, 0}, {0, 10, 0, 1, 2, 0, 0, 0}};
inline const ZoneYear Kolkata{-330, 0, 0, {}, {}};   // UTC+5:30
inline const ZoneYear Kathmandu{-345, 0, 0, {}, {}}; // UTC+5:45

inline UtcSeconds Utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return WallSecondsOf({{year, month, day}, {hour, minute}}) + second;
}

inline WallSeconds Wall(int year, int month, int day, int hour, int minute, int second = 0)
{
    return WallSecondsOf({{year, month, day}, {hour, minute}}) + second;
}

} // namespace zones
