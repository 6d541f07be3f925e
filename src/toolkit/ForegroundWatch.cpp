#include "toolkit/ForegroundWatch.h"

#include "toolkit/Controls.h"
#include "toolkit/Forms.h"
#include "toolkit/OnDemand.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include <shellapi.h>

namespace {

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

bool HasClass(HWND Window, std::initializer_list<std::wstring_view> Names)
{
    wchar_t name[32] = {};
    GetClassNameW(Window, name, static_cast<int>(std::size(name)));
    return std::ranges::find(Names, std::wstring_view(name)) != Names.end();
}

// The desktop lies beneath every window: in the foreground it is drawn over nothing.
bool IsDesktop(HWND Window)
{
    return Window == GetDesktopWindow() || Window == GetShellWindow() ||
           HasClass(Window, {L"Progman", L"WorkerW"});
}

// The desktop and the shell's own windows fill the monitor without covering anything.
bool IsShellWindow(HWND Window)
{
    return IsDesktop(Window) || HasClass(Window, {L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd"});
}

UINT CheckMessage()
{
    static const UINT message = RegisterWindowMessageW(L"TForegroundWatch.Check");
    return message;
}

UINT AppBarMessage()
{
    static const UINT message = RegisterWindowMessageW(L"TForegroundWatch.AppBar");
    return message;
}

// Broadcast by a shell that starts, and by one that comes back after a crash.
UINT TaskbarCreatedMessage()
{
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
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
    foregroundHook_ =
        std::make_unique<TWinEventHook>(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, 0, 0,
                                        [this](DWORD, HWND, LONG) { Check(); });
    if (Application) {
        applicationHook_ =
            Application->HookMainWindow([this](UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT&) {
                if (Msg == CheckMessage() || Msg == WM_DISPLAYCHANGE) {
                    Check();
                } else if (Msg == AppBarMessage() && WParam == ABN_FULLSCREENAPP) {
                    // The notice names no window: it is taken for the foreground of the
                    // moment, not for whatever comes to the foreground while it stands.
                    shellFullScreen_ = LParam ? GetForegroundWindow() : nullptr;
                    Check();
                } else if (Msg == TaskbarCreatedMessage() && RegisterAppBar()) {
                    // A new shell knew neither the bar nor the old one's notice, and tells anew
                    // of a full-screen program that still runs. Any program may send the
                    // broadcast: a shell that knows the bar refuses it again, and its notice
                    // stands.
                    shellFullScreen_ = nullptr;
                    Check();
                }
                return false;
            });
        RegisterAppBar();
    }
    Check();
}

TForegroundWatch::~TForegroundWatch()
{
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

bool TForegroundWatch::RegisterAppBar()
{
    // An application bar that never asks for a place takes no room: it only hears the shell's
    // notices.
    APPBARDATA bar{};
    bar.cbSize = sizeof bar;
    bar.hWnd = Application->Handle();
    bar.uCallbackMessage = AppBarMessage();
    if (!bar.uCallbackMessage || !SHAppBarMessage(ABM_NEW, &bar))
        return false;
    appBar_ = true;
    return true;
}

void TForegroundWatch::CheckSoon()
{
    if (Application)
        PostMessageW(Application->Handle(), CheckMessage(), 0, 0);
}

void TForegroundWatch::Check()
{
    // Events come late: the windows of now decide, whatever the event said.
    const HWND foreground = GetForegroundWindow();
    HWND cover = FillsMonitor(foreground) ? foreground : nullptr;
    // A full-screen window keeps its monitor while the user works on another one, until a window
    // is brought forward over it.
    if (!cover && cover_ && FillsMonitor(cover_) && !OverCover(foreground))
        cover = cover_;
    FollowCover(cover);
    // Another full-screen window after the first is a change too: the clock goes behind it.
    const bool changed = cover != cover_;
    cover_ = cover;
    if (changed && OnChange) {
        const TNotifyEvent handler = OnChange;
        handler(this);
    }
}

void TForegroundWatch::FollowCover(HWND Cover)
{
    DWORD process = 0;
    const DWORD thread = Cover ? GetWindowThreadProcessId(Cover, &process) : 0;
    if (thread == followedThread_)
        return;
    coverShownHook_.reset();
    coverMovedHook_.reset();
    followedThread_ = thread;
    if (!thread)
        return;
    const auto coverEvent = [this](DWORD, HWND Window, LONG Object) {
        if (Object == OBJID_WINDOW && Window == cover_)
            Check();
    };
    // The events of one thread only, where the system lets a hook follow a thread of another
    // process (Wine does not): the caret of a program moves at each key typed into it.
    const auto follow = [&](DWORD Event, DWORD LastEvent) {
        auto hook = std::make_unique<TWinEventHook>(Event, LastEvent, process, thread, coverEvent);
        if (!hook->Installed())
            hook = std::make_unique<TWinEventHook>(Event, LastEvent, process, 0, coverEvent);
        return hook;
    };
    coverShownHook_ = follow(EVENT_OBJECT_DESTROY, EVENT_OBJECT_HIDE);
    coverMovedHook_ = follow(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE);
}

bool TForegroundWatch::OverCover(HWND Window) const
{
    // A window brought forward on the watched window's monitor is drawn over the full-screen one,
    // the watched window too; the desktop, beneath every window, is not.
    return Window && window_ && window_->HandleAllocated() && !IsDesktop(Window) &&
           MonitorFromWindow(Window, MONITOR_DEFAULTTONEAREST) ==
               MonitorFromWindow(window_->Handle(), MONITOR_DEFAULTTONEAREST);
}

bool TForegroundWatch::FillsMonitor(HWND Window) const
{
    if (!Window || !window_ || !window_->HandleAllocated() || !IsWindowVisible(Window) ||
        IsIconic(Window) || IsShellWindow(Window))
        return false;
    // The watched window and the windows that belong with it (its dialogs) cover nothing.
    const HWND watched = window_->Handle();
    if (GetAncestor(Window, GA_ROOTOWNER) == GetAncestor(watched, GA_ROOTOWNER))
        return false;
    const HMONITOR monitor = MonitorFromWindow(watched, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info))
        return false;
    const auto style = static_cast<DWORD>(GetWindowLongW(Window, GWL_STYLE));
    const bool caption = (style & WS_CAPTION) == WS_CAPTION;
    // The shell knows a full-screen program by its notice, and a game that set a display mode of
    // its own by its state, where the window's rectangle may not tell (Wine's shell gives
    // neither). They stand only for a window on the watched window's monitor that shows no
    // caption, as no full-screen program does.
    if ((Window == shellFullScreen_ || ExclusiveFullScreen()) && !caption &&
        MonitorFromWindow(Window, MONITOR_DEFAULTTONULL) == monitor)
        return true;
    // A maximised window with a caption is no full-screen window, even one that draws its caption
    // in its client area and so fills a monitor without a taskbar.
    if (caption && IsZoomed(Window))
        return false;
    RECT client{};
    GetClientRect(Window, &client);
    MapWindowPoints(Window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    if (Contains(client, info.rcMonitor))
        return true;
    // A full-screen window that keeps a thin border but no caption.
    RECT bounds{};
    GetWindowRect(Window, &bounds);
    return !caption && !(style & WS_MAXIMIZE) && Contains(bounds, info.rcMonitor);
}
