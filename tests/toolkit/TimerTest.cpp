// The timer: fires on the GUI thread while enabled and assigned, never after it is gone.
#include "support/ImportHook.h"
#include "support/QimTest.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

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

// Aligned from a reading 10 ms before a whole second, a timer fires just after that second, once;
// the next comes a whole interval later unless aimed again.
TEST(Timer, AnAlignedTimerFiresOnceAtItsAimAndThenEveryInterval)
{
    EnsureApplication();
    int ticks = 0;
    TTimer timer(nullptr);
    timer.SetInterval(1000);
    timer.SetOnTimer([&](TObject*) { ++ticks; });
    constexpr ULONGLONG second = 10'000'000;
    const ULONGLONG reading = 13'000'000'000 * second - 10 * 10'000;
    timer.Align(FILETIME{static_cast<DWORD>(reading), static_cast<DWORD>(reading >> 32)}, 500);
    const auto aligned = std::chrono::steady_clock::now();
    EXPECT_TRUE(PumpUntil([&] { return ticks == 1; }, 900ms));
    EXPECT_LT(std::chrono::steady_clock::now() - aligned, 900ms);
    PumpMessages(300ms);
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(PumpUntil([&] { return ticks == 2; }, 3s));
}

namespace {
using SetTimerFunction = decltype(&SetTimer);
using GetProcAddressFunction = decltype(&GetProcAddress);
GetProcAddressFunction getProcAddress = nullptr;

UINT_PTR WINAPI RefuseTimer(HWND, UINT_PTR, UINT, TIMERPROC)
{
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return 0;
}
UINT_PTR WINAPI RefuseCoalescableTimer(HWND, UINT_PTR, UINT, TIMERPROC, ULONG)
{
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return 0;
}
// The timer looks SetCoalescableTimer up at run time: it gets the refusing one.
FARPROC WINAPI LookUp(HMODULE Module, LPCSTR Name)
{
    if (!IS_INTRESOURCE(Name) && std::string_view(Name) == "SetCoalescableTimer")
        return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&RefuseCoalescableTimer));
    return getProcAddress(Module, Name);
}
} // namespace

// A tick whose handler aims the next one, as a clock's does, while the system refuses every new
// timer: the running one goes on, and no error comes.
TEST(Timer, ARefusedAimKeepsTheRunningTimer)
{
    EnsureApplication();
    int errors = 0;
    Application->OnException = [&](TObject*, const std::string&) { ++errors; };
    int ticks = 0;
    TTimer timer(nullptr);
    timer.SetInterval(30);
    timer.SetOnTimer([&](TObject* sender) {
        ++ticks;
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        static_cast<TTimer*>(sender)->Align(now, 1000);
    });
    {
        const ImportHook<SetTimerFunction> refuse("user32.dll", "SetTimer", &RefuseTimer);
        const ImportHook<GetProcAddressFunction> lookUp("kernel32.dll", "GetProcAddress", &LookUp);
        getProcAddress = lookUp.Original();
        ASSERT_TRUE(refuse.Original() && getProcAddress);
        EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }, 2s));
    }
    Application->OnException = nullptr;
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(timer.Enabled());
}
