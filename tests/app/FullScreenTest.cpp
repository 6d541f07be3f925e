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
#include <string_view>
#include <vector>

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
        EXPECT_FALSE(form->Ticking()->Ticks());
    }
    // The clock, then the window, in the foreground: the window comes forward anew.
    void ToForegroundAgain(HWND window)
    {
        ToForeground(form->Handle());
        ToForeground(window);
    }
    // The shell's notice to the clock's application bar that a full-screen program opened, or
    // that it closed.
    static void ShellNotice(bool opened)
    {
        static const UINT notice = RegisterWindowMessageW(L"TForegroundWatch.AppBar");
        SendMessageW(Application->Handle(), notice, ABN_FULLSCREENAPP, opened ? TRUE : FALSE);
    }
    // A game's window, which need not fill the monitor, brought to the foreground after the
    // clock.
    std::unique_ptr<PlainWindow> GameInTheForeground()
    {
        ToForeground(form->Handle());
        auto game = std::make_unique<PlainWindow>(RECT{0, 0, 640, 480}, WS_POPUP, RGB(160, 0, 0));
        ToForeground(game->Handle());
        return game;
    }
    void ExpectOnTopAndTicking(const char* why)
    {
        SCOPED_TRACE(why);
        EXPECT_TRUE(Topmost(form->Handle()));
        EXPECT_TRUE(form->Ticking()->Ticks());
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

// The two monitors, as the program sees them for the life of the object.
class TwoMonitors {
public:
    TwoMonitors()
        : fromWindow_("user32.dll", "MonitorFromWindow", &HalfMonitorFromWindow),
          info_("user32.dll", "GetMonitorInfoW", &HalfMonitorInfo)
    {
        realGetMonitorInfo = info_.Original();
    }
    bool Hooked() const { return fromWindow_.Original() && info_.Original(); }

private:
    const ImportHook<decltype(&MonitorFromWindow)> fromWindow_;
    const ImportHook<decltype(&GetMonitorInfoW)> info_;
};
} // namespace

TEST_F(FullScreenTest, AFullScreenWindowOnAnotherMonitorLeavesItOnTop)
{
    const TwoMonitors monitors;
    ASSERT_TRUE(monitors.Hooked());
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

// Full-screen on the clock's monitor, work on the other one: the full-screen window keeps the
// clock behind it whichever window has the focus, until it ends.
TEST_F(FullScreenTest, AFullScreenWindowKeepsItBehindWhileTheUserWorksOnTheOtherMonitor)
{
    const TwoMonitors monitors;
    ASSERT_TRUE(monitors.Hooked());
    const int half = GetSystemMetrics(SM_CXSCREEN) / 2;
    const int height = GetSystemMetrics(SM_CYSCREEN);
    const struct {
        const char* name;
        std::function<void(PlainWindow&)> end;
    } endings[] = {
        {"closed",
         [](PlainWindow& video) {
             const HWND closed = video.Handle();
             video.Close();
             // What Windows tells of a window that closes (Wine 8 tells nothing).
             NotifyWinEvent(EVENT_OBJECT_DESTROY, closed, OBJID_WINDOW, CHILDID_SELF);
         }},
        {"made smaller",
         [](PlainWindow& video) {
             SetWindowPos(video.Handle(), nullptr, 100, 100, 300, 200,
                          SWP_NOZORDER | SWP_NOACTIVATE);
             NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, video.Handle(), OBJID_WINDOW,
                            CHILDID_SELF);
         }},
        {"a window brought forward over it",
         [this](PlainWindow&) { SetForegroundWindow(form->Handle()); }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        ToForeground(form->Handle());
        PlainWindow video(RECT{0, 0, half, height});
        ToForeground(video.Handle());
        ASSERT_TRUE(Covered());
        PlainWindow work(RECT{half + 100, 100, half + 500, 400}, WS_OVERLAPPEDWINDOW,
                         RGB(0, 0, 160));
        ToForeground(work.Handle());
        EXPECT_TRUE(Covered()) << "the video still fills the clock's monitor";
        EXPECT_TRUE(Above(video.Handle(), form->Handle()));
        ExpectNoTick();

        ending.end(video);
        PumpUntil([&] { return !Covered(); }, 2s);
        ExpectOnTopAndTicking(ending.name);
    }
}

// The clock that moves itself (its monitor went away) looks at once whether a full-screen window
// covers the monitor it is on now.
TEST_F(FullScreenTest, AClockThatMovesItselfToAnotherMonitorIsCoveredThereOrNotAtOnce)
{
    const TwoMonitors monitors;
    ASSERT_TRUE(monitors.Hooked());
    const int half = GetSystemMetrics(SM_CXSCREEN) / 2;
    const int height = GetSystemMetrics(SM_CYSCREEN);
    const struct {
        const char* name;
        RECT video;
        bool coveredAfter;
    } moves[] = {
        {"from under a full-screen window to a monitor with none", {0, 0, half, height}, false},
        {"onto the monitor of a full-screen window", {half, 0, 2 * half, height}, true},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.name);
        form->Placement()->SetMonitorSource(nullptr);
        form->SetBounds(0, 0, 162, 122);
        ToForeground(form->Handle());
        PlainWindow video(move.video);
        ToForeground(video.Handle());
        ASSERT_EQ(Covered(), !move.coveredAfter);

        // Only the right monitor is left: once the displays settle, the clock moves itself there.
        form->Placement()->SetMonitorSource([&] {
            return std::vector<MonitorArea>{{half, 0, 2 * half, height, 96}};
        });
        SendMessageW(form->Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(half, height));
        ASSERT_TRUE(PumpUntil([&] { return WindowRect(form->Handle()).left >= half; }, 3s));
        if (move.coveredAfter) {
            EXPECT_TRUE(Covered());
            EXPECT_TRUE(Above(video.Handle(), form->Handle()));
            EXPECT_FALSE(form->Ticking()->Ticks());
        } else {
            ExpectOnTopAndTicking(move.name);
        }
    }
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
    PumpUntil([&] { return form->Ticking()->Ticks(); }, 2s);
    EXPECT_TRUE(form->Ticking()->Ticks());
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
    EXPECT_FALSE(form->Ticking()->Ticks());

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
    EXPECT_FALSE(form->Ticking()->Ticks());

    PlainWindow other(RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW);
    ToForeground(other.Handle());
    ExpectOnTopAndTicking("another window while the notice stands");
    ToForeground(game.Handle());
    EXPECT_TRUE(Covered()) << "the game again";

    SendMessageW(Application->Handle(), notice, ABN_FULLSCREENAPP, FALSE);
    ExpectOnTopAndTicking("the notice withdrawn");
}

namespace {
bool d3dFullScreen = false;
decltype(&GetProcAddress) realGetProcAddress = nullptr;

HRESULT WINAPI FakeNotificationState(QUERY_USER_NOTIFICATION_STATE* state)
{
    *state = d3dFullScreen ? QUNS_RUNNING_D3D_FULL_SCREEN : QUNS_ACCEPTS_NOTIFICATIONS;
    return S_OK;
}

FARPROC WINAPI FindingFakeNotificationState(HMODULE module, LPCSTR name)
{
    if (HIWORD(reinterpret_cast<ULONG_PTR>(name)) &&
        std::string_view(name) == "SHQueryUserNotificationState")
        return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FakeNotificationState));
    return realGetProcAddress(module, name);
}
} // namespace

// The shell's signs of a full-screen program, its notice and the state of a game in exclusive
// mode, stand for a window on the clock's monitor without a caption: a maximised window with one
// is a window, whatever the shell took it for.
TEST_F(FullScreenTest, TheShellsSignsStandForNoMaximisedWindowWithACaption)
{
    const ImportHook<decltype(&GetProcAddress)> find("kernel32.dll", "GetProcAddress",
                                                     &FindingFakeNotificationState);
    realGetProcAddress = find.Original();
    ASSERT_TRUE(find.Original());
    const struct {
        const char* name;
        std::function<void(bool)> sign;
    } signs[] = {
        {"the shell's notice", &ShellNotice},
        {"a game in exclusive mode", [](bool on) { d3dFullScreen = on; }},
    };
    for (const auto& sign : signs) {
        SCOPED_TRACE(sign.name);
        ToForeground(form->Handle());
        {
            PlainWindow maximised(Screen(), WS_OVERLAPPEDWINDOW | WS_MAXIMIZE);
            ToForeground(maximised.Handle());
            ASSERT_TRUE(IsZoomed(maximised.Handle()));
            sign.sign(true);
            ToForegroundAgain(maximised.Handle());
            ExpectOnTopAndTicking("a maximised window with a caption");
            sign.sign(false);
        }
        // The same sign stands for a game's window.
        const auto game = GameInTheForeground();
        sign.sign(true);
        ToForegroundAgain(game->Handle());
        EXPECT_TRUE(Covered()) << "the game";
        sign.sign(false);
        ToForeground(form->Handle());
        PumpUntil([&] { return !Covered(); }, 2s);
    }
}

namespace {
decltype(&SHAppBarMessage) realAppBarMessage = nullptr;
int barsRegistered = 0;
// Whether the shell takes the bar as a new one: false where it knows it already.
BOOL shellTakesTheBar = FALSE;

UINT_PTR WINAPI CountingAppBarMessage(DWORD message, PAPPBARDATA data)
{
    if (message != ABM_NEW)
        return realAppBarMessage(message, data);
    if (data->hWnd == Application->Handle() &&
        data->uCallbackMessage == RegisterWindowMessageW(L"TForegroundWatch.AppBar"))
        ++barsRegistered;
    return shellTakesTheBar;
}
} // namespace

// A shell that starts again knows nothing of the clock's bar, nor of the notices the old one
// gave: the bar is registered again, and the old notice covers no more.
TEST_F(FullScreenTest, AfterTheShellRestartsItsNoticeIsAskedForAgainAndTheOldOneIsVoid)
{
    const ImportHook<decltype(&SHAppBarMessage)> appBar("shell32.dll", "SHAppBarMessage",
                                                        &CountingAppBarMessage);
    realAppBarMessage = appBar.Original();
    ASSERT_TRUE(appBar.Original());
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    const auto game = GameInTheForeground();
    ShellNotice(true);
    ASSERT_TRUE(Covered());

    // Any program may send the broadcast: a shell that knows the bar already keeps its notice.
    barsRegistered = 0;
    shellTakesTheBar = FALSE;
    SendMessageW(Application->Handle(), taskbarCreated, 0, 0);
    EXPECT_EQ(barsRegistered, 1);
    EXPECT_TRUE(Covered()) << "the notice of the shell that still runs";

    shellTakesTheBar = TRUE;
    SendMessageW(Application->Handle(), taskbarCreated, 0, 0);
    EXPECT_EQ(barsRegistered, 2);
    ExpectOnTopAndTicking("a new shell");
    ToForegroundAgain(game->Handle());
    ExpectOnTopAndTicking("the window of the old notice in the foreground again");

    ShellNotice(true);
    EXPECT_TRUE(Covered()) << "the new shell's notice";
    ShellNotice(false);
}

namespace {
decltype(&SetWinEventHook) realSetWinEventHook = nullptr;
decltype(&GetForegroundWindow) realGetForegroundWindow = nullptr;
WINEVENTPROC clockEventProc = nullptr;
int eventsHeard = 0;
int foregroundLooks = 0;

void CALLBACK CountingEventProc(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object,
                                LONG child, DWORD thread, DWORD time)
{
    ++eventsHeard;
    clockEventProc(hook, event, window, object, child, thread, time);
}

HWINEVENTHOOK WINAPI CountingSetWinEventHook(DWORD first, DWORD last, HMODULE module,
                                             WINEVENTPROC proc, DWORD process, DWORD thread,
                                             DWORD flags)
{
    clockEventProc = proc;
    return realSetWinEventHook(first, last, module, &CountingEventProc, process, thread, flags);
}

HWND WINAPI CountingGetForegroundWindow()
{
    ++foregroundLooks;
    return realGetForegroundWindow();
}
} // namespace

// On Windows keys typed into another program wake the clock for nothing: no event of that
// program's caret or focus reaches it, and its ticks do not look at the foreground. Those aids
// are Wine's, which tells of no new foreground of another program.
TEST_F(FullScreenTest, OnWindowsTypingInAnotherProgramWakesNothing)
{
    const ImportHook<decltype(&SetWinEventHook)> hooks("user32.dll", "SetWinEventHook",
                                                       &CountingSetWinEventHook);
    const ImportHook<decltype(&GetForegroundWindow)> looks("user32.dll", "GetForegroundWindow",
                                                           &CountingGetForegroundWindow);
    realSetWinEventHook = hooks.Original();
    realGetForegroundWindow = looks.Original();
    ASSERT_TRUE(hooks.Original() && looks.Original());
    // A clock whose every hook is counted, on the path of Windows.
    delete form;
    form = new TfrmMain(Application);
    form->Show();
    form->Ticking()->SetWineAids(false);

    PlainWindow editor(RECT{300, 200, 700, 500}, WS_OVERLAPPEDWINDOW, RGB(255, 255, 255));
    HWND fields[2]{};
    for (int i = 0; i < 2; ++i)
        fields[i] =
            CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 10, 10 + 40 * i, 300, 30,
                            editor.Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(fields[0] && fields[1]);
    ToForeground(editor.Handle());
    // Keys typed into the two fields in turn, for longer than two ticks.
    const auto type = [&] {
        PumpMessages(200ms);
        eventsHeard = 0;
        foregroundLooks = 0;
        for (int key = 0; key < 12; ++key) {
            const HWND field = fields[key % 2];
            SetFocus(field);
            SendMessageW(field, WM_KEYDOWN, 'A', 1);
            SendMessageW(field, WM_CHAR, L'a', 1);
            SendMessageW(field, WM_KEYUP, 'A', 0xC0000001);
            // What Windows tells of the caret's move at each key.
            NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, field, OBJID_CARET, CHILDID_SELF);
            PumpMessages(100ms);
        }
    };
    type();
    EXPECT_EQ(eventsHeard, 0);
    EXPECT_EQ(foregroundLooks, 0) << "a tick looked at the foreground";
    EXPECT_TRUE(form->Ticking()->Ticks());
    EXPECT_EQ(GetWindowTextLengthW(fields[0]) + GetWindowTextLengthW(fields[1]), 12);

    // Under Wine the clock hears the focus move, and each tick looks.
    form->Ticking()->SetWineAids(true);
    type();
    EXPECT_GT(eventsHeard, 0);
    EXPECT_GT(foregroundLooks, 0);
}
