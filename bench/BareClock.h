#pragma once
// The least a clock must do, the baseline of every clock figure: one popup window, a 500 ms timer,
// and the time of day drawn with DrawTextA in Verdana when the second changes. bare_clock.exe runs
// it as a program; paint_bench drives the same window procedure for the tick figure.
#include <windows.h>

#include <cstdio>

namespace bareclock {

constexpr const char* ClassName = "BareClock";
constexpr UINT_PTR TimerId = 1;

struct State {
    HFONT font = nullptr;
    WORD second = 0xFFFF;
    char text[16] = "";
};

inline State state;

// Formats the time; true when the second changed since the last call.
inline bool SetTime(const SYSTEMTIME& now)
{
    if (now.wSecond == state.second)
        return false;
    state.second = now.wSecond;
    std::snprintf(state.text, sizeof state.text, "%u:%02u:%02u", now.wHour, now.wMinute,
                  now.wSecond);
    return true;
}

inline LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER: {
        SYSTEMTIME now;
        GetLocalTime(&now);
        if (SetTime(now))
            InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        HGDIOBJ old = SelectObject(dc, state.font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(192, 192, 192));
        RECT rect{16, 10, 160, 40};
        DrawTextA(dc, state.text, -1, &rect, DT_NOPREFIX);
        SelectObject(dc, old);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Registers the class, makes the font and shows the window with its timer running.
inline HWND Create(HINSTANCE instance, int show)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = ClassName;
    if (!RegisterClassA(&windowClass))
        return nullptr;
    state.font = CreateFontA(-19, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH, "Verdana");
    SYSTEMTIME now;
    GetLocalTime(&now);
    SetTime(now);
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, ClassName, "Bare clock",
                                  WS_POPUP | WS_THICKFRAME, 0, 0, 162, 122, nullptr, nullptr,
                                  instance, nullptr);
    if (!window)
        return nullptr;
    SetTimer(window, TimerId, 500, nullptr);
    ShowWindow(window, show);
    return window;
}

} // namespace bareclock
