#include "app/logic/NextTick.h"

#include "toolkit/logic/AlignedDelay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

constexpr std::uint64_t Ms = 10'000;
constexpr std::uint64_t Second = 1000 * Ms;
// A universal midnight, some years after the file-time epoch.
constexpr std::uint64_t Midnight = 150'000ULL * 86'400 * Second;
// Internet Time's midnight: 23:00 UTC.
constexpr std::uint64_t BeatMidnight = Midnight + 23 * 3600 * Second;

constexpr unsigned After = AimAfterBoundaryMs;

} // namespace

TEST(NextTick, WakesAtTheNextChangeOfAShownLine)
{
    struct Case {
        const char* name;
        std::uint64_t reading;
        ShownLines lines;
        unsigned delay;
    };
    const ShownLines seconds{true, true, 0};
    const ShownLines minutes{false, false, 0};
    const ShownLines minutesAndBeats{false, true, 0};
    const ShownLines centibeats{false, true, 2};
    const Case cases[] = {
        {"seconds", Midnight + 400 * Ms, seconds, 600 + After},
        {"seconds at a boundary", Midnight + 5 * Second, seconds, 1000 + After},
        {"a fraction of a millisecond", Midnight + 400 * Ms + 1, seconds, 600 + After},
        {"minutes", Midnight + 61 * Second + 500 * Ms, minutes, 58'500 + After},
        {"minutes at a boundary", Midnight + 60 * Second, minutes, 60'000 + After},
        // Beat 0 lasts to 86 s, beat 1 begins at the whole second 87.
        {"beat before a minute", BeatMidnight + 50 * Second, minutesAndBeats, 10'000 + After},
        {"beat 1 at 87 s", BeatMidnight + 80 * Second, minutesAndBeats, 7'000 + After},
        {"beat 1 at 87 s, not 86.4 s", BeatMidnight + 86'500 * Ms, minutesAndBeats, 500 + After},
        // The last beat ends with the Internet Time day, which is also a minute.
        {"last beat", BeatMidnight - 10 * Second, minutesAndBeats, 10'000 + After},
        {"centibeats", BeatMidnight + 100 * Ms, centibeats, 764 + After},
        {"centibeat at a boundary", BeatMidnight + 864 * Ms, centibeats, 864 + After},
        {"centibeat across the day", BeatMidnight - 1 * Ms, centibeats, 1 + After},
        {"centibeat rounded up", BeatMidnight + 1, centibeats, 864 + After},
        // Seconds come before beats.
        {"seconds and centibeats", BeatMidnight + 900 * Ms, {true, true, 2}, 100 + After},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DelayToNextChange(c.reading, c.lines), c.delay) << c.name;
}

TEST(NextTick, EachCentibeatAndEachBeatIsWokenFor)
{
    // Walking from wake-up to wake-up over an Internet Time day wakes once per centibeat and
    // once per minute of the time line; every ninth minute (9 * 60000 ms = 625 centibeats) is
    // both.
    std::uint64_t now = BeatMidnight;
    int wakeUps = 0;
    while (now < BeatMidnight + 86'400 * Second) {
        now += DelayToNextChange(now, {false, true, 2}) * Ms;
        ++wakeUps;
    }
    EXPECT_EQ(wakeUps, 100'000 + 1440 - 160);

    // Without seconds on the time line it wakes at every minute and at every beat's first
    // whole second, once where the two fall together.
    std::set<std::uint64_t> changes;
    for (std::uint64_t minute = 1; minute <= 1440; ++minute)
        changes.insert(minute * 60);
    for (std::uint64_t beat = 1; beat < 1000; ++beat)
        changes.insert((864 * beat + 9) / 10);
    std::set<std::uint64_t> woken;
    now = BeatMidnight;
    while (now < BeatMidnight + 86'400 * Second) {
        now += DelayToNextChange(now, {false, true, 0}) * Ms;
        EXPECT_EQ((now - BeatMidnight) % Second, After * Ms);
        woken.insert((now - BeatMidnight) / Second);
    }
    EXPECT_EQ(woken, changes);
}
