#pragma once
// Aiming a timer at the moments a shown time changes: just after the next multiple of a period
// (such as a whole second) of the system clock. The delay is worked out afresh from each reading,
// so neither the moment the program started nor a timer's jitter carries over to later ticks.

#include <cstdint>

// How long after the boundary a timer is aimed: enough that a timer firing on time reads the new
// value even when the clock it reads trails the timer's own by a fraction of a millisecond.
inline constexpr unsigned AimAfterBoundaryMs = 2;

// Milliseconds from `Reading` (the system clock in 100-nanosecond units counted from a whole
// second, as a Windows file time is) until AimAfterBoundaryMs after the first multiple of
// `PeriodMs` that lies strictly after the reading. A reading just before a boundary (a timer that
// came early) is aimed at that boundary, not at the one after it. A period of 0 gives 0.
unsigned DelayAfterNextBoundary(std::uint64_t Reading, unsigned PeriodMs);
