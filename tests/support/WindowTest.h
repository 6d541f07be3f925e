#pragma once
// Shared helpers of the tests that work with windows: finding a process's windows, waiting on a
// condition, input as the mouse and keyboard give it, and a bare form to put controls on. The
// form and the shell stand-in need the toolkit; the rest is plain Win32, used from outside the
// program too.

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TControl;
class TForm;

// ---- Windows

bool IsWindowShown(HWND window);
bool AnyWindow(HWND window);

// The first top-level window of the process with this class and title (nullptr: any) that
// `accept` takes (by default: a visible one); null if there is none.
HWND FindProcessWindow(DWORD process, const char* className, const char* title = nullptr,
                       const std::function<bool(HWND)>& accept = IsWindowShown);

// The window's bounds in screen coordinates.
RECT WindowRect(HWND window);
// The icon of a running program in Wine's own notification area, which shows each icon in a
// window of its own (in its desktop process); null if there is none. Icons that programs which
// ended left behind are cleared first.
HWND LiveTrayIcon();
// The middle of a control, in its parent's client coordinates.
POINT CentreOf(const TControl* control);

// ---- Waits on a condition

// Polls the condition every 20 ms, dispatching nothing, until it holds or the time is up; returns
// the condition. For other threads and other processes; on the GUI thread, PumpUntil waits with
// the messages dispatched.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
// Dispatches this thread's messages until the condition holds or the time is up; returns the
// condition.
bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
// Dispatches this thread's messages for the given time (at least one pass).
void PumpMessages(std::chrono::milliseconds duration);

// ---- Input

// A mouse message sent straight to the window at a client point.
void SendMouse(HWND window, UINT message, WPARAM keys, POINT at);
// The same with the real pointer put on that point first, for handlers that follow the pointer.
void SendMouseWithPointer(HWND window, UINT message, WPARAM keys, POINT at);
// The real pointer put on a screen point, then the mouse message sent at that point as the window
// sees it now.
void SendMouseAtScreen(HWND window, UINT message, WPARAM keys, POINT screen);
// The window was moved to a monitor of another DPI: WM_DPICHANGED sent with the rectangle Windows
// suggests, the window's pixel size scaled from one DPI to the other.
void SendDpiChanged(HWND window, int fromDpi, int toDpi);
// A click of the left button as the mouse gives it: move, press and release posted to the window
// at a client point.
void PostClick(HWND window, POINT at);
// The same click sent, so that it has been handled when this returns.
void SendClick(HWND window, POINT at);
// A key pressed and released, posted to the window.
void PostKey(HWND window, WORD key);
// A key pressed on the real keyboard: it goes to whichever window has the focus.
void PressKey(WORD key);
// Text typed on the real keyboard, one character after the other, into the focused window.
void TypeText(std::string_view utf8);
// The same with a modifier (VK_SHIFT, VK_CONTROL, VK_MENU) held down around it.
void PressChord(WORD modifier, WORD key);
// A button of the real mouse pressed or released (MOUSEEVENTF_ flags) where the pointer is.
void MouseButton(DWORD flags);
// The real pointer moved to a client point of the window, then a button of the real mouse pressed
// and released (MOUSEEVENTF_ flags) `times` times in a row: the system's own clicks and double
// clicks, through its input queue.
void RealClick(HWND window, POINT at, DWORD down, DWORD up, int times = 1);
// The real pointer moved to a client point of the window, then the real mouse's wheel turned by
// delta (WHEEL_DELTA is one notch away from the user).
void RealWheel(HWND window, POINT at, int delta);

// ---- A test form and a shell stand-in (toolkit)

// A borderless form of the application at these bounds, not shown yet; the caller deletes it.
TForm* NewTestForm(int left, int top, int width, int height);

// What a link was asked to open through ShellExecuteW, as UTF-8.
struct ShellCall {
    HWND window;
    std::string verb, file, parameters, directory;
    INT show;
};

// While it lives, links open nothing: their shell calls are recorded and answer `result` (32 or
// less: a failure, with ERROR_NO_ASSOCIATION as the last error).
class ShellRecorder {
public:
    ShellRecorder();
    ~ShellRecorder();
    ShellRecorder(const ShellRecorder&) = delete;
    ShellRecorder& operator=(const ShellRecorder&) = delete;

    std::vector<ShellCall> calls;
    INT_PTR result = 42;

private:
    static HINSTANCE WINAPI Execute(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                    LPCWSTR directory, INT show);
    static ShellRecorder* current_;
};
