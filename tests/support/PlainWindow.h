#pragma once
// A bare top-level window of the test program, as another program's window is: not one of the
// application's forms and owned by nothing. It paints itself in one colour and counts the mouse
// presses and wheel turns that reach it. Plain Win32, used by the end-to-end tests too.

#include <windows.h>

class PlainWindow {
public:
    // Shown at once without being activated.
    explicit PlainWindow(const RECT& bounds, DWORD style = WS_POPUP,
                         COLORREF colour = RGB(0, 160, 0));
    ~PlainWindow();
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;

    HWND Handle() const { return window_; }
    int LeftPresses() const { return left_; }
    int RightPresses() const { return right_; }
    int WheelTurns() const { return wheel_; }
    // Destroys the window early, as a program closing it does.
    void Close();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    HBRUSH brush_ = nullptr;
    int left_ = 0;
    int right_ = 0;
    int wheel_ = 0;
};
