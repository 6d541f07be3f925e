#include "app/logic/NextTick.h"

#include "toolkit/logic/AlignedDelay.h"

#include <algorithm>

namespace {

constexpr std::uint64_t UnitsPerMs = 10'000;
constexpr std::uint64_t UnitsPerSecond = 1000 * UnitsPerMs;
constexpr std::uint64_t UnitsPerDay = 86'400 * UnitsPerSecond;
// Internet Time's day begins at midnight of UTC+1.
constexpr std::uint64_t ShiftUnits = 3600 * UnitsPerSecond;
constexpr std::uint64_t UnitsPerCentibeat = 864 * UnitsPerMs;

// Units from Reading to the next change of the Internet Time line.
std::uint64_t UnitsToNextBeatChange(std::uint64_t Reading, int Decimals)
{
    const std::uint64_t shifted = (Reading % UnitsPerDay + ShiftUnits) % UnitsPerDay;
    if (Decimals == 2)
        return UnitsPerCentibeat - shifted % UnitsPerCentibeat;
    // Whole beats come from whole seconds: beat k begins at the first whole second not before
    // 86.4 k seconds, and the last beat ends with the day.
    const std::uint64_t second = shifted / UnitsPerSecond;
    const std::uint64_t beat = second * 1000 / 86'400;
    const std::uint64_t next = beat == 999 ? 86'400 : (864 * (beat + 1) + 9) / 10;
    return next * UnitsPerSecond - shifted;
}

} // namespace

unsigned DelayToNextChange(std::uint64_t Reading, const ShownLines& Lines)
{
    unsigned delay = DelayAfterNextBoundary(Reading, Lines.Seconds ? 1000 : 60'000);
    if (Lines.InternetTime) {
        const std::uint64_t units = UnitsToNextBeatChange(Reading, Lines.BeatDecimals);
        // Rounded up, as the time line's aim is: a tick a fraction early would read the old value.
        const auto beat =
            static_cast<unsigned>((units + UnitsPerMs - 1) / UnitsPerMs) + AimAfterBoundaryMs;
        delay = std::min(delay, beat);
    }
    return delay;
}
