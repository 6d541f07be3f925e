#include "toolkit/logic/AlignedDelay.h"

unsigned DelayAfterNextBoundary(std::uint64_t Reading, unsigned PeriodMs)
{
    if (PeriodMs == 0)
        return 0;
    constexpr std::uint64_t unitsPerMs = 10'000;
    const std::uint64_t period = PeriodMs * unitsPerMs;
    const std::uint64_t left = period - Reading % period;
    // Rounded up: a timer aimed a fraction of a millisecond early would read the old value.
    return static_cast<unsigned>((left + unitsPerMs - 1) / unitsPerMs) + AimAfterBoundaryMs;
}
