// "クリックを透過(&C)" in the real QIM.EXE: real clicks at the clock's place reach a window beneath
// it, across a restart, until the tray icon's menu turns it off; a clock whose tray icon the shell
// refuses takes its clicks.
#include "ClockProcess.h"
#include "support/PlainWindow.h"
#include "support/WindowTest.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Mouse input falls through to windows of other processes only when a window is layered and
// transparent at once.
constexpr LONG PassingClicks = WS_EX_LAYERED | WS_EX_TRANSPARENT;

bool PassesClicks(HWND window)
{
    // Comparing with the whole mask demands both bits; a plain non-zero test would accept a window
    // that is merely layered.
    return (GetWindowLongW(window, GWL_EXSTYLE) & PassingClicks) == PassingClicks;
}

HWND ClockMenu(const ClockProcess& clock)
{
    // "#32768" is the system's window class for popup menus; the result is null while the clock
    // has none open.
    return FindProcessWindow(clock.Id(), "#32768");
}

// Types into the clock's open menu, then waits for it to close.
void TypeInMenu(const ClockProcess& clock, const char* letters)
{
    HWND menu = nullptr;
    // A failed ASSERT leaves only this helper, and the calling test goes on, so callers check the
    // outcome of the menu choice themselves.
    ASSERT_TRUE(WaitUntil([&] { return (menu = ClockMenu(clock)) != nullptr; }, 5s));
    for (const char* letter = letters; *letter; ++letter) {
        // A menu takes WM_CHAR as the underlined letter of an item: with "wc", w opens a submenu
        // and c picks an item in it. Both letters go to the window found first, and the pause lets
        // the menu act on one before the next arrives.
        PostMessageW(menu, WM_CHAR, static_cast<WPARAM>(*letter), 1);
        Sleep(100);
    }
    EXPECT_TRUE(WaitUntil([&] { return !ClockMenu(clock); }, 5s)) << "the menu closed";
}

void CloseMenu(const ClockProcess& clock)
{
    // One Escape closes one menu level, so this expects a menu with no submenu open.
    PostMessageW(ClockMenu(clock), WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_TRUE(WaitUntil([&] { return !ClockMenu(clock); }, 5s)) << "the menu closed";
}

// Away from the corner where Wine puts its own notification area.
constexpr int ClockPlace = 300;

RECT Beneath()
{
    // Spans (280, 280) to (700, 600), starting 20 pixels outside the clock's corner at (300, 300),
    // so that a click the clock lets through lands in it.
    return {ClockPlace - 20, ClockPlace - 20, ClockPlace + 400, ClockPlace + 300};
}

class ClickThrough : public testing::Test {
protected:
    void SetUp() override
    {
        // Global atoms can outlive the process that added them, so one left by an earlier run is
        // cleared before a clock starts.
        ClearAtom("QIM.EXE");
        const std::string place = std::to_string(ClockPlace);
        WritePrivateProfileStringA("Window", "Left", place.c_str(), ini.c_str());
        WritePrivateProfileStringA("Window", "Top", place.c_str(), ini.c_str());
    }
    void TearDown() override { ClearAtom("QIM.EXE"); }
    std::string Get(const char* key)
    {
        char value[64] = {};
        // The default text tells a key that is absent from one that is present but empty.
        GetPrivateProfileStringA("Window", key, "<missing>", value, sizeof value, ini.c_str());
        return value;
    }
    // A real click of the mouse on the clock's picture, below its lines.
    void ClickAt(HWND clock, DWORD down, DWORD up)
    {
        // The window handle only supplies the place, read afresh for each click. The system
        // decides which window at that point receives the input, and that is what the tests
        // observe.
        const RECT bounds = WindowRect(clock);
        SetCursorPos((bounds.left + bounds.right) / 2, bounds.bottom - 12);
        MouseButton(down);
        MouseButton(up);
    }
    // Whether the window beneath has taken so many presses of each button, dispatching its
    // messages meanwhile.
    bool BeneathTook(const PlainWindow& beneath, int left, int right)
    {
        // The window beneath belongs to the test's own thread, so its presses are counted only
        // while this thread dispatches messages. The numbers are totals since that window was
        // made, not per click, and one press too many fails the comparison as well.
        return PumpUntil(
            [&] { return beneath.LeftPresses() == left && beneath.RightPresses() == right; }, 3s);
    }

    // Declaration order matters: exe and ini are initialised from folder, so it must come before
    // them.
    TempFolder folder;
    const std::string exe = CopyClock(folder);
    const std::string ini = folder.File("QIM.INI");
};

// The shell's notification area, as a shell that refuses every icon: found before Wine's own.
class RefusingTray {
public:
    // The window gets a thread of its own because messages are handled by the thread that created
    // the window, and the test thread is busy waiting while the clock asks for its icon.
    RefusingTray()
    {
        thread_ = std::thread([this] {
            WNDCLASSW description{};
            description.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam) -> LRESULT {
                // Shell_NotifyIcon passes its request to the tray window as WM_COPYDATA; the
                // answer FALSE makes adding the icon fail.
                return message == WM_COPYDATA ? FALSE
                                              : DefWindowProcW(window, message, wParam, lParam);
            };
            description.hInstance = GetModuleHandleW(nullptr);
            description.lpszClassName = L"Shell_TrayWnd";
            RegisterClassW(&description);
            window_ = CreateWindowExW(0, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
            // Set after the creation was tried, since a non-zero id is what the constructor waits
            // for.
            threadId_ = GetCurrentThreadId();
            MSG message;
            // WM_QUIT gives 0 and an error gives -1; both end the loop. The window is then
            // destroyed on this same thread, as DestroyWindow requires, and before its class is
            // unregistered.
            while (GetMessageW(&message, nullptr, 0, 0) > 0)
                DispatchMessageW(&message);
            DestroyWindow(window_);
            UnregisterClassW(L"Shell_TrayWnd", GetModuleHandleW(nullptr));
        });
        WaitUntil([this] { return threadId_ != 0; }, 5s);
    }
    ~RefusingTray()
    {
        // The quit message must come before the join, or the join would wait for a loop that never
        // ends.
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
    bool Ready() const { return window_ != nullptr; }

private:
    std::thread thread_;
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
};

} // namespace

TEST_F(ClickThrough, ChosenInTheMenuClicksReachTheWindowBeneathAcrossARestartUntilTheTrayMenu)
{
    // Made before the clock, which then stands above it on the screen as in the z-order.
    const PlainWindow beneath(Beneath());
    {
        ClockProcess clock(exe);
        HWND window = clock.WaitForClockWindow(20s);
        ASSERT_NE(window, nullptr);
        // A window can exist before the screen shows it, and a click sent too early would land
        // elsewhere.
        ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }, 10s));
        EXPECT_FALSE(PassesClicks(window));
        ClickAt(window, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
        TypeInMenu(clock, "wc");
        ASSERT_TRUE(WaitUntil([&] { return PassesClicks(window); }, 5s));
        EXPECT_EQ(beneath.RightPresses(), 0) << "the clock took the click that opened its menu";

        ClickAt(window, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
        // From here on the counts add up over both runs of the clock: 1 left, then 1 right, then a
        // second left after the restart.
        EXPECT_TRUE(BeneathTook(beneath, 1, 0));
        ClickAt(window, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
        EXPECT_TRUE(BeneathTook(beneath, 1, 1));
        EXPECT_EQ(ClockMenu(clock), nullptr);
        EXPECT_EQ(WindowRect(window).left, ClockPlace) << "no drag";
        clock.Close();
        ASSERT_TRUE(clock.WaitForExit(10s));
    }
    // Read only after the process has ended, because closing is what writes the settings.
    EXPECT_EQ(Get("ClickThrough"), "1");

    ClockProcess clock(exe);
    HWND window = clock.WaitForClockWindow(20s);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(PassesClicks(window));
    ClickAt(window, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(BeneathTook(beneath, 2, 1));

    HWND icon = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (icon = LiveTrayIcon()) != nullptr; }, 5s));
    const RECT iconBounds = WindowRect(icon);
    // The point is relative to the icon, hence half its width and height rather than a screen
    // position.
    RealClick(icon,
              {(iconBounds.right - iconBounds.left) / 2, (iconBounds.bottom - iconBounds.top) / 2},
              MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    // The same letters switch the setting off again, this time from the menu the tray icon opened.
    TypeInMenu(clock, "wc");
    EXPECT_TRUE(WaitUntil([&] { return !PassesClicks(window); }, 5s));
    ClickAt(window, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    EXPECT_TRUE(WaitUntil([&] { return ClockMenu(clock) != nullptr; }, 5s))
        << "the clock takes its clicks again";
    CloseMenu(clock);
    // Unchanged totals show that the right click that opened the menu stayed with the clock.
    EXPECT_TRUE(BeneathTook(beneath, 2, 1));
    clock.Close();
    ASSERT_TRUE(clock.WaitForExit(10s));
    EXPECT_EQ(Get("ClickThrough"), "0");
}

TEST_F(ClickThrough, AClockSetToLetClicksThroughStartedWithNoTrayIconTakesClicks)
{
    WritePrivateProfileStringA("Window", "ClickThrough", "1", ini.c_str());
    const PlainWindow beneath(Beneath());
    // Must stand before the clock starts, as the icon is requested during start up. Being declared
    // earlier, it also outlives the clock.
    const RefusingTray tray;
    ASSERT_TRUE(tray.Ready());
    ClockProcess clock(exe);
    // The refused icon is told once, in a message box that holds the start up.
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = FindProcessWindow(clock.Id(), "#32770")); }, 20s));
    // Posted as if OK had been pressed; "#32770" above is the system's dialog class, which message
    // boxes use too.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    HWND window = clock.WaitForClockWindow(20s);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(PassesClicks(window));
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }, 10s));
    ClickAt(window, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    EXPECT_TRUE(WaitUntil([&] { return ClockMenu(clock) != nullptr; }, 5s))
        << "the clock takes its clicks";
    CloseMenu(clock);
    EXPECT_TRUE(BeneathTook(beneath, 0, 0));
    clock.Close();
    ASSERT_TRUE(clock.WaitForExit(10s));
    EXPECT_EQ(Get("ClickThrough"), "1") << "kept for a run with a tray icon";
}
