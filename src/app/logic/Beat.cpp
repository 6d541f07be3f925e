#include "app/logic/Beat.h"

#include <cstdio>

namespace {

constexpr int SecondsPerDay = 24 * 60 * 60;
// Internet Time's day begins at midnight of UTC+1.
constexpr int ShiftSeconds = 60 * 60;
constexpr int MillisecondsPerDay = SecondsPerDay * 1000;
constexpr int MillisecondsPerCentibeat = 864;

int WithinDay(int millisecond)
{
    return (millisecond % MillisecondsPerDay + MillisecondsPerDay) % MillisecondsPerDay;
}

} // namespace

int BeatOfUniversalTime(int hour, int minute, int second)
{
    // Normalised into one day so that an out-of-range field can never leave 0..999.
    const int universal =
        ((hour * 3600 + minute * 60 + second) % SecondsPerDay + SecondsPerDay) % SecondsPerDay;
    const int shifted = (universal + ShiftSeconds) % SecondsPerDay;
    // At most 86399 * 1000, well inside 32 bits.
    return shifted * 1000 / SecondsPerDay;
}

std::string BeatText(int beat)
{
    // Held to 0..999 so the text always has exactly three digits.
    const int shown = beat < 0 ? 0 : beat > 999 ? 999 : beat;
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "@%03d", shown);
    return buffer;
}

int CentibeatOfUniversalTime(int millisecond)
{
    return (WithinDay(millisecond) + ShiftSeconds * 1000) % MillisecondsPerDay /
           MillisecondsPerCentibeat;
}

std::string InternetTimeText(int universalMillisecond, int decimals)
{
    const int millisecond = WithinDay(universalMillisecond);
    if (decimals != 2) {
        const int second = millisecond / 1000;
        return BeatText(BeatOfUniversalTime(second / 3600, second / 60 % 60, second % 60));
    }
    const int centibeat = CentibeatOfUniversalTime(millisecond);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "@%03d.%02d", centibeat / 100, centibeat % 100);
    return buffer;
}
