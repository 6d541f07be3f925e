// A clock on top steps behind a window that fills its monitor in the foreground, as a full-screen
// video, game or slide show does, and takes no tick while covered; it comes back on top with the
// time of that moment. "常に手前に表示(&S)" and its mark stay as the user set them.
#include "ClockFixture.h"
#include "support/ImportHook.h"
#include "support/PlainWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <shellapi.h>

using namespace std::chrono_literals;

namespace {

bool Topmost(HWND window)
{
    return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// In the platform's z-order (X's stacking does not follow it without a window manager).
bool Above(HWND upper, HWND lower)
{
    for (HWND next = GetWindow(upper, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT))
        if (next == lower)
            return true;
    return false;
}

RECT Screen()
{
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

RECT Beyond(RECT area, int margin)
{
    InflateRect(&area, margin, margin);
    return area;
}

class FullScreenTest : public ClockFixture {
protected:
    bool Covered() { return !Topmost(form->Handle()); }
    // Brings the window to the foreground and lets the clock hear of it.
    void ToForeground(HWND window)
    {
        SetForegroundWindow(window);
        PumpUntil([&] { return GetForegroundWindow() == window; }, 2s);
        PumpMessages(200ms);
    }
    // The time line as of now: one of the two seconds around the call.
    std::string TimeLineNow(const std::function<void()>& show)
    {
        SYSTEMTIME before{}, after{};
        GetLocalTime(&before);
        show();
        GetLocalTime(&after);
        const std::string shown = form->shlTime->Caption();
        const auto text = [](const SYSTEMTIME& t) {
            return FormatLongTime(UserTimeFormat(), t.wHour, t.wMinute, t.wSecond);
        };
        return shown == text(before) || shown == text(after) ? "now" : shown;
    }
    // While covered, no tick: a caption put on the line stays there.
    void ExpectNoTick()
    {
        form->shlTime->SetCaption("covered");
        PumpMessages(1200ms);
        EXPECT_EQ(form->shlTime->Caption(), "covered");
        EXPECT_FALSE(form->Timer1->Enabled());
    }
    void ExpectOnTopAndTicking(const char* why)
    {
        SCOPED_TRACE(why);
        EXPECT_TRUE(Topmost(form->Handle()));
        EXPECT_TRUE(form->Timer1->Enabled());
        EXPECT_TRUE(form->pomStayOn->Checked());
    }
};

WNDPROC originalPlainProcedure = nullptr;

// A window whose client area takes its frame and caption in, as one that draws its own does.
LRESULT CALLBACK NoFrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCALCSIZE && wParam)
        return 0;
    return CallWindowProcW(originalPlainProcedure, window, message, wParam, lParam);
}

RECT ClientScreenRect(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

} // namespace

TEST_F(FullScreenTest, AWindowFillingTheMonitorCoversTheClockUntilItEnds)
{
    const struct {
        const char* name;
        DWORD style;
        RECT bounds;
    } fillers[] = {
        {"a popup", WS_POPUP, Screen()},
        {"a popup with a thin border", WS_POPUP | WS_BORDER, Screen()},
        {"a popup larger than the monitor", WS_POPUP, Beyond(Screen(), 8)},
    };
    const struct {
        const char* name;
        std::function<void(PlainWindow&)> end;
    } endings[] = {
        {"closed", [](PlainWindow& window) { window.Close(); }},
        {"made smaller",
         [](PlainWindow& window) {
             SetWindowPos(window.Handle(), nullptr, 100, 100, 400, 300,
                          SWP_NOZORDER | SWP_NOACTIVATE);
             // What Windows tells of every move and resize (Wine 8 tells nothing).
             NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, window.Handle(), OBJID_WINDOW,
                            CHILDID_SELF);
         }},
        {"left for another window", [this](PlainWindow&) { SetForegroundWindow(form->Handle()); }},
    };
    for (const auto& filler : fillers) {
        for (const auto& ending : endings) {
            SCOPED_TRACE(std::string(filler.name) + ", " + ending.name);
            // Wine 8 tells of no new foreground after the last one closed: the clock has it first.
            ToForeground(form->Handle());
            PlainWindow cover(filler.bounds, filler.style);
            ToForeground(cover.Handle());
            EXPECT_TRUE(Covered());
            EXPECT_TRUE(Above(cover.Handle(), form->Handle()));
            EXPECT_TRUE(form->pomStayOn->Checked()) << "the mark does not change";
            EXPECT_EQ(form->FormStyle(), fsStayOnTop);
            ExpectNoTick();

            EXPECT_EQ(TimeLineNow([&] {
                          ending.end(cover);
                          PumpUntil([&] { return !Covered(); }, 2s);
                      }),
                      "now")
                << "the line shows the time of the moment the clock comes back";
            ExpectOnTopAndTicking(ending.name);
        }
    }
}

TEST_F(FullScreenTest, AMaximisedWindowAndTheClocksOwnWindowsLeaveItOnTop)
{
    PlainWindow maximised(Screen(), WS_OVERLAPPEDWINDOW | WS_MAXIMIZE);
    ToForeground(maximised.Handle());
    ASSERT_TRUE(IsZoomed(maximised.Handle()));
    ExpectOnTopAndTicking("maximised");

    // One that draws its own caption: its client area is the whole window, which fills a monitor
    // without a taskbar.
    originalPlainProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        maximised.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NoFrameProcedure)));
    SetWindowPos(maximised.Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ToForeground(form->Handle());
    ToForeground(maximised.Handle());
    const RECT bounds = WindowRect(maximised.Handle());
    const RECT client = ClientScreenRect(maximised.Handle());
    ASSERT_TRUE(EqualRect(&bounds, &client));
    ASSERT_TRUE(IsZoomed(maximised.Handle()));
    ExpectOnTopAndTicking("maximised, its caption drawn in its client area");
    maximised.Close();

    // The clock made as large as the monitor, in the foreground itself.
    const RECT screen = Screen();
    SetWindowPos(form->Handle(), nullptr, 0, 0, screen.right, screen.bottom,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ToForeground(form->Handle());
    ExpectOnTopAndTicking("the clock itself");
}

namespace {
// Two monitors side by side, each half of the screen.
const HMONITOR leftMonitor = reinterpret_cast<HMONITOR>(0x7101);
const HMONITOR rightMonitor = reinterpret_cast<HMONITOR>(0x7102);
decltype(&GetMonitorInfoW) realGetMonitorInfo = nullptr;

HMONITOR WINAPI HalfMonitorFromWindow(HWND window, DWORD)
{
    RECT bounds{};
    GetWindowRect(window, &bounds);
    return (bounds.left + bounds.right) / 2 < GetSystemMetrics(SM_CXSCREEN) / 2 ? leftMonitor
                                                                                : rightMonitor;
}

BOOL WINAPI HalfMonitorInfo(HMONITOR monitor, LPMONITORINFO info)
{
    if (monitor != leftMonitor && monitor != rightMonitor)
        return realGetMonitorInfo(monitor, info);
    const int half = GetSystemMetrics(SM_CXSCREEN) / 2;
    const int height = GetSystemMetrics(SM_CYSCREEN);
    info->rcMonitor =
        monitor == leftMonitor ? RECT{0, 0, half, height} : RECT{half, 0, 2 * half, height};
    info->rcWork = info->rcMonitor;
    info->dwFlags = monitor == leftMonitor ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}
} // namespace

TEST_F(FullScreenTest, AFullScreenWindowOnAnotherMonitorLeavesItOnTop)
{
    const ImportHook<decltype(&MonitorFromWindow)> fromWindow("user32.dll", "MonitorFromWindow",
                                                              &HalfMonitorFromWindow);
    const ImportHook<decltype(&GetMonitorInfoW)> info("user32.dll", "GetMonitorInfoW",
                                                      &HalfMonitorInfo);
    realGetMonitorInfo = info.Original();
    ASSERT_TRUE(fromWindow.Original() && info.Original());
    ASSERT_LT(WindowRect(form->Handle()).right, GetSystemMetrics(SM_CXSCREEN) / 2);
    const int half = GetSystemMetrics(SM_CXSCREEN) / 2;
    const int height = GetSystemMetrics(SM_CYSCREEN);

    PlainWindow other(RECT{half, 0, 2 * half, height});
    ToForeground(other.Handle());
    ExpectOnTopAndTicking("full screen on the other monitor");
    other.Close();

    ToForeground(form->Handle());
    PlainWindow same(RECT{0, 0, half, height});
    ToForeground(same.Handle());
    EXPECT_TRUE(Covered()) << "full screen on the clock's monitor";
    same.Close();
    PumpUntil([&] { return !Covered(); }, 2s);
}

// A clock that is not on top is covered all the same: it stops ticking, and stays off the top.
TEST_F(FullScreenTest, AClockNotOnTopStopsTickingWhileCoveredAndKeepsItsSetting)
{
    form->pomStayOn->Click();
    ASSERT_FALSE(Topmost(form->Handle()));
    {
        PlainWindow cover(Screen());
        ToForeground(cover.Handle());
        ExpectNoTick();
        EXPECT_FALSE(form->pomStayOn->Checked());
    }
    PumpUntil([&] { return form->Timer1->Enabled(); }, 2s);
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_FALSE(Topmost(form->Handle()));
    EXPECT_FALSE(form->pomStayOn->Checked());
}

// A full-screen window that stays on top covers the clock, which stays in the topmost band just
// below it; the next full-screen window, not on top, covers it in turn.
TEST_F(FullScreenTest, EachFullScreenWindowInTurnCoversTheClock)
{
    ToForeground(form->Handle());
    PlainWindow first(Screen());
    SetWindowPos(first.Handle(), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ToForeground(first.Handle());
    EXPECT_TRUE(Above(first.Handle(), form->Handle()));
    EXPECT_FALSE(form->Timer1->Enabled());

    PlainWindow second(Screen(), WS_POPUP, RGB(0, 0, 160));
    ShowWindow(first.Handle(), SW_MINIMIZE);
    ToForeground(second.Handle());
    // What Windows tells of every new foreground (Wine 8 tells of the focus only, and at times
    // before the foreground has changed).
    NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, second.Handle(), OBJID_WINDOW, CHILDID_SELF);
    PumpMessages(200ms);
    EXPECT_TRUE(Covered()) << "still on top, above the second full-screen window";
    EXPECT_TRUE(Above(second.Handle(), form->Handle()));
    ExpectNoTick();

    second.Close();
    first.Close();
    ToForeground(form->Handle());
    PumpUntil([&] { return !Covered(); }, 2s);
    ExpectOnTopAndTicking("both closed");
}

// The shell's notice of a full-screen program (a game that changed the display mode, whose window
// need not fill the monitor) stands for the window in the foreground when it came, not for every
// window brought forward while it stands.
TEST_F(FullScreenTest, TheShellsFullScreenNoticeCoversWithTheWindowItCameFor)
{
    const UINT notice = RegisterWindowMessageW(L"TForegroundWatch.AppBar");
    ASSERT_NE(notice, 0u);
    ToForeground(form->Handle());
    PlainWindow game(RECT{0, 0, 640, 480}, WS_POPUP, RGB(160, 0, 0));
    ToForeground(game.Handle());
    ExpectOnTopAndTicking("before the notice");
    SendMessageW(Application->Handle(), notice, ABN_FULLSCREENAPP, TRUE);
    EXPECT_TRUE(Covered()) << "the game, by the shell's notice";
    EXPECT_FALSE(form->Timer1->Enabled());

    PlainWindow other(RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW);
    ToForeground(other.Handle());
    ExpectOnTopAndTicking("another window while the notice stands");
    ToForeground(game.Handle());
    EXPECT_TRUE(Covered()) << "the game again";

    SendMessageW(Application->Handle(), notice, ABN_FULLSCREENAPP, FALSE);
    ExpectOnTopAndTicking("the notice withdrawn");
}
