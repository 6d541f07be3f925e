// The timer: fires on the GUI thread while enabled and assigned, never after it is gone.
#include "support/QimTest.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Forms.h"

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

TEST(Timer, FiresWhileEnabledAndStopsWhenDisabledOrDestroyed)
{
    EnsureApplication();
    int ticks = 0;
    auto timer = std::make_unique<TTimer>(nullptr);
    timer->SetInterval(20);
    timer->SetOnTimer([&](TObject* sender) {
        EXPECT_EQ(sender, timer.get());
        ++ticks;
    });
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }, 2s));

    timer->SetEnabled(false);
    const int stopped = ticks;
    PumpMessages(100ms);
    EXPECT_EQ(ticks, stopped);

    timer->SetEnabled(true);
    EXPECT_TRUE(PumpUntil([&] { return ticks > stopped; }, 2s));
    timer.reset();
    const int destroyed = ticks;
    PumpMessages(100ms);
    EXPECT_EQ(ticks, destroyed);
}

TEST(Timer, AnErrorInOnTimerGoesToTheApplicationAndTheTimerGoesOn)
{
    EnsureApplication();
    int errors = 0;
    Application->OnException = [&](TObject*, const std::string&) { ++errors; };
    int ticks = 0;
    TTimer timer(nullptr);
    timer.SetInterval(20);
    timer.SetOnTimer([&](TObject*) {
        ++ticks;
        throw Exception("tick failed");
    });
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 2; }, 2s));
    Application->OnException = nullptr;
    EXPECT_EQ(errors, ticks);
}

// Aligned from a reading 10 ms before a whole second, a timer of a one-second interval fires
// just after that second, once; the next comes a whole interval later unless aimed again.
TEST(Timer, AnAlignedTimerFiresOnceAtItsAimAndThenEveryInterval)
{
    EnsureApplication();
    int ticks = 0;
    TTimer timer(nullptr);
    timer.SetInterval(1000);
    timer.SetOnTimer([&](TObject*) { ++ticks; });
    constexpr ULONGLONG second = 10'000'000;
    const ULONGLONG reading = 13'000'000'000 * second - 10 * 10'000;
    timer.Align(FILETIME{static_cast<DWORD>(reading), static_cast<DWORD>(reading >> 32)});
    const auto aligned = std::chrono::steady_clock::now();
    EXPECT_TRUE(PumpUntil([&] { return ticks == 1; }, 900ms));
    EXPECT_LT(std::chrono::steady_clock::now() - aligned, 900ms);
    PumpMessages(300ms);
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(PumpUntil([&] { return ticks == 2; }, 3s));
}
