// Only one copy of the clock runs: the marker atom named after the program's file name.
#include "ClockProcess.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Runs real copies of the clock and watches the marker atom, the process exit and the clock window
// to see which copies may run side by side. Atoms outlive the process that made them, so both
// names are cleared before and after each test; otherwise one test's marker could end the next
// test's clock at startup.
class SingleInstance : public testing::Test {
protected:
    void SetUp() override
    {
        ClearAtom("QIM.EXE");
        ClearAtom("QIM2.EXE");
    }
    void TearDown() override
    {
        ClearAtom("QIM.EXE");
        ClearAtom("QIM2.EXE");
    }
    TempFolder folder;
};

} // namespace

TEST_F(SingleInstance, FirstStartHoldsTheMarkerUntilTheClockCloses)
{
    ClockProcess clock(CopyClock(folder));
    ASSERT_NE(clock.WaitForClockWindow(20s), nullptr);
    EXPECT_TRUE(AtomExists("QIM.EXE"));
    EXPECT_TRUE(AtomExists("qim.exe")) << "atom names ignore letter case";
    clock.Close();
    // Starts at 1 so that the 0 expected below can only come from the process.
    DWORD exitCode = 1;
    ASSERT_TRUE(clock.WaitForExit(10s, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(AtomExists("QIM.EXE"));
}

TEST_F(SingleInstance, SecondStartEndsAtOnceWithoutAWindow)
{
    ClockProcess first(CopyClock(folder));
    HWND window = first.WaitForClockWindow(20s);
    ASSERT_NE(window, nullptr);

    // The same file name in another folder counts as the same program.
    TempFolder other;
    ClockProcess second(CopyClock(other));
    DWORD exitCode = 1;
    ASSERT_TRUE(second.WaitForExit(10s, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(second.ClockWindow(), nullptr);
    EXPECT_TRUE(first.Running());
    // The same handle shows that the first clock kept its window rather than making a new one.
    EXPECT_EQ(first.ClockWindow(), window);
    EXPECT_TRUE(AtomExists("QIM.EXE")) << "the first copy's marker is untouched";
}

TEST_F(SingleInstance, StartAfterAKilledCopyRunsAndRemovesTheLeftoverMarker)
{
    {
        ClockProcess killed(CopyClock(folder));
        ASSERT_NE(killed.WaitForClockWindow(20s), nullptr);
        killed.Kill();
    }
    // Without a leftover here, the next start would be an ordinary first start and prove nothing.
    ASSERT_TRUE(AtomExists("QIM.EXE"));

    ClockProcess next(folder.File("QIM.EXE"));
    ASSERT_NE(next.WaitForClockWindow(20s), nullptr);
    next.Close();
    ASSERT_TRUE(next.WaitForExit(10s));
    // Global atoms are reference counted: had this run added one reference to the leftover and
    // dropped only one, the name would still exist.
    EXPECT_FALSE(AtomExists("QIM.EXE"));

    // A third start finds no marker and runs as a first start.
    ClockProcess third(folder.File("QIM.EXE"));
    EXPECT_NE(third.WaitForClockWindow(20s), nullptr);
}

TEST_F(SingleInstance, TheProgramUnderAnotherFileNameRunsBesideTheFirst)
{
    ClockProcess first(CopyClock(folder));
    ASSERT_NE(first.WaitForClockWindow(20s), nullptr);
    ClockProcess renamed(CopyClock(folder, "QIM2.EXE"));
    EXPECT_NE(renamed.WaitForClockWindow(20s), nullptr);
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(AtomExists("QIM2.EXE"));
}
