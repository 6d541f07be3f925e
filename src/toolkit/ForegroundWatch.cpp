#include "toolkit/ForegroundWatch.h"

#include "toolkit/Controls.h"
#include "toolkit/Forms.h"
#include "toolkit/OnDemand.h"
#include "toolkit/SysUtils.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include <shellapi.h>

namespace {

// Window events carry no context: each goes to every live watch, which knows its own hooks.
std::vector<TForegroundWatch*>& Watches()
{
    static std::vector<TForegroundWatch*> watches;
    return watches;
}

TOnDemandLibrary& ShellLibrary()
{
    static TOnDemandLibrary library("shell32.dll");
    return library;
}

using QueryNotificationStateFunction = HRESULT(WINAPI*)(QUERY_USER_NOTIFICATION_STATE*);

// A game in exclusive full-screen mode, which the shell knows of even where its window's
// rectangle does not tell (Windows Vista and later).
bool ExclusiveFullScreen()
{
    const auto query = ShellLibrary().FunctionIfPresent<QueryNotificationStateFunction>(
        "SHQueryUserNotificationState");
    QUERY_USER_NOTIFICATION_STATE state{};
    return query && SUCCEEDED(query(&state)) && state == QUNS_RUNNING_D3D_FULL_SCREEN;
}

// The desktop and the shell's own windows fill the monitor without covering anything.
bool IsShellWindow(HWND Window)
{
    if (Window == GetDesktopWindow() || Window == GetShellWindow())
        return true;
    wchar_t name[32] = {};
    GetClassNameW(Window, name, static_cast<int>(std::size(name)));
    for (std::wstring_view shell :
         {L"Progman", L"WorkerW", L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd"})
        if (shell == name)
            return true;
    return false;
}

UINT CheckMessage()
{
    static const UINT message = RegisterWindowMessageW(L"TForegroundWatch.Check");
    return message;
}

bool Contains(const RECT& Outer, const RECT& Inner)
{
    return Outer.left <= Inner.left && Outer.top <= Inner.top && Outer.right >= Inner.right &&
           Outer.bottom >= Inner.bottom;
}

} // namespace

TForegroundWatch::TForegroundWatch(TComponent* AOwner, TWinControl* Window)
    : TComponent(AOwner), window_(Window)
{
    Watches().push_back(this);
    foregroundHook_ = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                      &TForegroundWatch::EventProc, 0, 0, WINEVENT_OUTOFCONTEXT);
    // A new foreground takes the focus too; Wine tells of nothing else.
    focusHook_ = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr,
                                 &TForegroundWatch::EventProc, 0, 0, WINEVENT_OUTOFCONTEXT);
    if (Application) {
        static const UINT appBarMessage = RegisterWindowMessageW(L"TForegroundWatch.AppBar");
        applicationHook_ =
            Application->HookMainWindow([this](UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT&) {
                if (Msg == CheckMessage()) {
                    Check();
                } else if (Msg == appBarMessage && WParam == ABN_FULLSCREENAPP) {
                    // The notice names no window: it is taken for the foreground of the
                    // moment, not for whatever comes to the foreground while it stands.
                    shellFullScreen_ = LParam ? GetForegroundWindow() : nullptr;
                    Check();
                } else if (Msg == WM_DISPLAYCHANGE) {
                    Check();
                } else if (Msg == WM_ACTIVATEAPP) {
                    // The program gave the foreground up or took it: Wine tells of no window
                    // event of another program. Looked at once the change is done.
                    PostMessageW(Application->Handle(), CheckMessage(), 0, 0);
                }
                return false;
            });
        // An application bar that never asks for a place takes no room: it only hears the
        // shell's notices.
        APPBARDATA bar{};
        bar.cbSize = sizeof bar;
        bar.hWnd = Application->Handle();
        bar.uCallbackMessage = appBarMessage;
        appBar_ = appBarMessage && SHAppBarMessage(ABM_NEW, &bar);
    }
    Check();
}

TForegroundWatch::~TForegroundWatch()
{
    std::erase(Watches(), this);
    UnhookProcess();
    for (HWINEVENTHOOK hook : {foregroundHook_, focusHook_})
        if (hook)
            UnhookWinEvent(hook);
    if (Application) {
        if (appBar_) {
            APPBARDATA bar{};
            bar.cbSize = sizeof bar;
            bar.hWnd = Application->Handle();
            SHAppBarMessage(ABM_REMOVE, &bar);
        }
        if (applicationHook_)
            Application->UnhookMainWindow(applicationHook_);
    }
}

void CALLBACK TForegroundWatch::EventProc(HWINEVENTHOOK Hook, DWORD, HWND Window, LONG Object, LONG,
                                          DWORD, DWORD)
{
    Guarded(0, [&] {
        // A handler may free a watch: each is looked up again before it is told.
        const std::vector<TForegroundWatch*> watches = Watches();
        for (TForegroundWatch* watch : watches)
            if (std::ranges::find(Watches(), watch) != Watches().end())
                watch->Event(Hook, Window, Object);
        return 0;
    });
}

void TForegroundWatch::Event(HWINEVENTHOOK Hook, HWND Window, LONG Object)
{
    // Wine tells of the new focus before the foreground has changed: looked at a message later.
    if (Hook == focusHook_ && Application) {
        PostMessageW(Application->Handle(), CheckMessage(), 0, 0);
        return;
    }
    if (Hook == foregroundHook_ || Hook == focusHook_ ||
        ((Hook == shownHook_ || Hook == movedHook_) && Object == OBJID_WINDOW &&
         Window == foreground_))
        Check();
}

void TForegroundWatch::Check()
{
    // Events come late: the foreground of now decides, whatever the event said.
    foreground_ = GetForegroundWindow();
    DWORD process = 0;
    if (foreground_)
        GetWindowThreadProcessId(foreground_, &process);
    FollowProcess(process);
    const HWND cover = FillsMonitor(foreground_) ? foreground_ : nullptr;
    // Another full-screen window after the first is a change too: the clock goes behind it.
    const bool changed = cover != cover_;
    cover_ = cover;
    if (changed && OnChange) {
        const TNotifyEvent handler = OnChange;
        handler(this);
    }
}

void TForegroundWatch::FollowProcess(DWORD Process)
{
    if (Process == followedProcess_)
        return;
    UnhookProcess();
    followedProcess_ = Process;
    if (!Process)
        return;
    shownHook_ = SetWinEventHook(EVENT_OBJECT_DESTROY, EVENT_OBJECT_HIDE, nullptr,
                                 &TForegroundWatch::EventProc, Process, 0, WINEVENT_OUTOFCONTEXT);
    movedHook_ = SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE, nullptr,
                                 &TForegroundWatch::EventProc, Process, 0, WINEVENT_OUTOFCONTEXT);
}

void TForegroundWatch::UnhookProcess()
{
    for (HWINEVENTHOOK* hook : {&shownHook_, &movedHook_}) {
        if (*hook)
            UnhookWinEvent(*hook);
        *hook = nullptr;
    }
    followedProcess_ = 0;
}

bool TForegroundWatch::FillsMonitor(HWND Foreground) const
{
    if (!Foreground || !window_ || !window_->HandleAllocated() || !IsWindowVisible(Foreground) ||
        IsIconic(Foreground) || IsShellWindow(Foreground))
        return false;
    // The watched window and the windows that belong with it (its dialogs) cover nothing.
    const HWND watched = window_->Handle();
    if (GetAncestor(Foreground, GA_ROOTOWNER) == GetAncestor(watched, GA_ROOTOWNER))
        return false;
    const HMONITOR monitor = MonitorFromWindow(watched, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info))
        return false;
    // The shell knows a full-screen program by its notice; where it gives none (Wine's shell),
    // the window's own rectangle tells, on the clock's monitor only.
    if ((Foreground == shellFullScreen_ || ExclusiveFullScreen()) &&
        MonitorFromWindow(Foreground, MONITOR_DEFAULTTONEAREST) == monitor)
        return true;
    // A maximised window with a caption is no full-screen window, even one that draws its caption
    // in its client area and so fills a monitor without a taskbar.
    const auto style = static_cast<DWORD>(GetWindowLongW(Foreground, GWL_STYLE));
    if ((style & WS_CAPTION) == WS_CAPTION && IsZoomed(Foreground))
        return false;
    RECT client{};
    GetClientRect(Foreground, &client);
    MapWindowPoints(Foreground, nullptr, reinterpret_cast<POINT*>(&client), 2);
    if (Contains(client, info.rcMonitor))
        return true;
    // A full-screen window that keeps a thin border but no caption.
    RECT bounds{};
    GetWindowRect(Foreground, &bounds);
    return (style & WS_CAPTION) != WS_CAPTION && !(style & WS_MAXIMIZE) &&
           Contains(bounds, info.rcMonitor);
}
