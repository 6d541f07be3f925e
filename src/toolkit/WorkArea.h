#pragma once
// Keeping windows on the screen: the work area of a window's monitor (the screen without the
// taskbar and docked bars).

#include <windows.h>

// The rectangle of a window's frame in screen pixels, moved onto the work area of the monitor it
// shows most on (the nearest if none), and shrunk to that area where it is larger.
RECT WithinWorkArea(const RECT& Bounds);
// Puts a dialog window wholly onto the work area of its monitor, shrinking it where it is larger.
void FitToWorkArea(HWND Window);
