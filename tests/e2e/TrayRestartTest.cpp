// The clock's tray icon when "TaskbarCreated" is broadcast while the shell still shows it: any
// program may send it.
#include "ClockProcess.h"
#include "support/WindowTest.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::chrono_literals;

namespace {

struct Search {
    const char* className;
    DWORD process; // 0: any
    int count = 0;
};

BOOL CALLBACK CountIn(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if ((search->process == 0 || owner == search->process) &&
        std::string(className) == search->className)
        ++search->count;
    return TRUE;
}

// Windows of a class, top-level or not, of one process or of all.
int WindowsOfClass(const char* className, DWORD process = 0)
{
    Search search{className, process};
    EnumWindows(
        [](HWND window, LPARAM param) {
            CountIn(window, param);
            EnumChildWindows(window, CountIn, param);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.count;
}

// Wine's notification area (in its desktop process) shows each icon in a window of its own.
int TrayIcons()
{
    return WindowsOfClass("__winex11_tray_icon");
}

bool WaitForTrayIcons(int count)
{
    return WaitUntil([count] { return TrayIcons() == count; }, std::chrono::seconds(5));
}

} // namespace

TEST(TrayRestart, ABroadcastWhileTheIconIsShownLeavesOneIconAndNoMessage)
{
    ClearAtom("QIM.EXE");
    const int before = TrayIcons();
    TempFolder folder;
    ClockProcess clock(CopyClock(folder));
    ASSERT_NE(clock.WaitForClockWindow(20s), nullptr);
    ASSERT_TRUE(WaitForTrayIcons(before + 1));

    // Returns once every window has handled it, or has stayed busy for the timeout (a message
    // box shown while handling it).
    DWORD_PTR result = 0;
    SendMessageTimeoutA(HWND_BROADCAST, RegisterWindowMessageA("TaskbarCreated"), 0, 0,
                        SMTO_ABORTIFHUNG, 5000, &result);
    EXPECT_EQ(WindowsOfClass("#32770", clock.Id()), 0) << "no message box";
    EXPECT_EQ(TrayIcons(), before + 1);

    clock.Close();
    DWORD exitCode = 1;
    EXPECT_TRUE(clock.WaitForExit(10s, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(WaitForTrayIcons(before)) << "the icon went with the clock";
    ClearAtom("QIM.EXE");
}
