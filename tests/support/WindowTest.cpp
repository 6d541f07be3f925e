/*
 * Finds windows, waits for conditions and produces input for window tests. Input comes in three
 * strengths: sent messages are handled before the call returns, posted ones wait in the window's
 * queue, and SendInput goes through the system's own input, so the focus or the pointer's position
 * decides who gets it. After posted or real input, a test therefore has to wait for the effect
 * with WaitUntil or PumpUntil.
 */
#include "support/WindowTest.h"

bool IsWindowShown(HWND window)
{
    return IsWindowVisible(window) != FALSE;
}

bool AnyWindow(HWND)
{
    return true;
}

HWND FindProcessWindow(DWORD process, const char* className, const char* title,
                       const std::function<bool(HWND)>& accept)
{
    HWND window = nullptr;
    // Each search goes on behind the window found last; the initial null starts it at the first
    // top-level window.
    while ((window = FindWindowExA(nullptr, window, className, title))) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == process && accept(window))
            return window;
    }
    return nullptr;
}

RECT WindowRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

namespace {

std::vector<HWND> TrayIcons()
{
    std::vector<HWND> icons;
    EnumWindows(
        [](HWND window, LPARAM param) {
            // Icons are looked for as direct children of each top-level window, and a window may
            // hold several.
            for (HWND icon = FindWindowExA(window, nullptr, "__winex11_tray_icon", nullptr); icon;
                 icon = FindWindowExA(window, icon, "__winex11_tray_icon", nullptr))
                reinterpret_cast<std::vector<HWND>*>(param)->push_back(icon);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&icons));
    return icons;
}

} // namespace

HWND LiveTrayIcon()
{
    // An icon whose program ended without removing it stays until the pointer passes over it:
    // Wine then finds its owner gone and removes it. Pass over each first.
    std::vector<HWND> icons = TrayIcons();
    if (icons.size() > 1) {
        for (HWND icon : icons)
            PostMessageW(icon, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
        // The messages were only posted, so their receiver gets time to act; the list is then
        // built afresh because some handles may be gone.
        Sleep(300);
        icons = TrayIcons();
    }
    return icons.empty() ? nullptr : icons.front();
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    // The steady clock keeps the timeout right even if the system time is changed. The condition
    // is tested before the time, so a zero timeout still tests it once.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        Sleep(20);
    }
    return true;
}

bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        MSG message;
        // Empties the queue before the condition is tested, so the test sees the effect of all
        // messages that were waiting.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        // Returns when input or a message arrives, or after 10 ms, so a condition that changes
        // without any message is still noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void PumpMessages(std::chrono::milliseconds duration)
{
    // The condition never holds, so this runs for the full duration.
    PumpUntil([] { return false; }, duration);
}

void SendMouse(HWND window, UINT message, WPARAM keys, POINT at)
{
    SendMessageA(window, message, keys, MAKELPARAM(at.x, at.y));
}

void SendMouseWithPointer(HWND window, UINT message, WPARAM keys, POINT at)
{
    POINT screen = at;
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    SendMouse(window, message, keys, at);
}

void SendMouseAtScreen(HWND window, UINT message, WPARAM keys, POINT screen)
{
    SetCursorPos(screen.x, screen.y);
    POINT at = screen;
    ScreenToClient(window, &at);
    SendMouse(window, message, keys, at);
}

void SendDpiChanged(HWND window, int fromDpi, int toDpi)
{
    // As Windows suggests it: the same top left, the window's pixel size scaled by the ratio.
    const RECT now = WindowRect(window);
    // Only the size is scaled: 800 pixels wide going from 96 to 144 DPI becomes 1200, with the
    // left edge kept.
    const RECT suggested{now.left, now.top, now.left + MulDiv(now.right - now.left, toDpi, fromDpi),
                         now.top + MulDiv(now.bottom - now.top, toDpi, fromDpi)};
    // Sent rather than posted, since the message carries a pointer to a local rectangle. The DPI
    // goes into both words, for x and y.
    SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(toDpi, toDpi),
                 reinterpret_cast<LPARAM>(&suggested));
}

void PostClick(HWND window, POINT at)
{
    PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

void SendClick(HWND window, POINT at)
{
    SendMouse(window, WM_MOUSEMOVE, 0, at);
    SendMouse(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMouse(window, WM_LBUTTONUP, 0, at);
}

void PostKey(HWND window, WORD key)
{
    PostMessageA(window, WM_KEYDOWN, key, 1);
    // The top two bits mark a key that was down and is now being released; the low 1 is the repeat
    // count.
    PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

void PressKey(WORD key)
{
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

void TypeText(std::string_view utf8)
{
    // UTF-8 never takes fewer bytes than UTF-16 takes units, so the byte count is room enough; the
    // result is then cut to the units written. "é" has two bytes and becomes one unit.
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                                                        static_cast<int>(utf8.size()), wide.data(),
                                                        static_cast<int>(wide.size()))));
    // A character outside the basic plane is typed as its two surrogates, one after the other.
    for (const wchar_t c : wide) {
        INPUT input[2]{};
        input[0].type = input[1].type = INPUT_KEYBOARD;
        input[0].ki.wScan = input[1].ki.wScan = c;
        input[0].ki.dwFlags = KEYEVENTF_UNICODE;
        input[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        SendInput(2, input, sizeof(INPUT));
    }
}

void PressChord(WORD modifier, WORD key)
{
    INPUT input[4]{};
    // The modifier goes down first and up last; the entries from index 2 on are the releases.
    const WORD keys[4] = {modifier, key, key, modifier};
    for (int i = 0; i < 4; ++i) {
        input[i].type = INPUT_KEYBOARD;
        input[i].ki.wVk = keys[i];
        if (i >= 2)
            input[i].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    // One call for all four events keeps other input from getting in between them.
    SendInput(4, input, sizeof(INPUT));
}

void MouseButton(DWORD flags)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

void RealClick(HWND window, POINT at, DWORD down, DWORD up, int times)
{
    ClientToScreen(window, &at);
    SetCursorPos(at.x, at.y);
    // No pause between the rounds, so two of them fall within the system's double-click time.
    for (int i = 0; i < times; ++i) {
        MouseButton(down);
        MouseButton(up);
    }
}

void RealWheel(HWND window, POINT at, int delta)
{
    ClientToScreen(window, &at);
    SetCursorPos(at.x, at.y);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    // The field is unsigned, so a turn towards the user wraps: -120 is passed as 4294967176 and
    // read back as signed.
    input.mi.mouseData = static_cast<DWORD>(delta);
    SendInput(1, &input, sizeof input);
}
