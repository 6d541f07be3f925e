#pragma once
// Where the clock reopens. Its place is kept in layout values, 96-dpi pixels at the DPI of the
// monitor it stood on; with monitors of different DPIs that DPI must be known to find the same
// physical place again, so it is kept beside the place.

#include <span>

// A monitor's area in pixels of the virtual screen, and its DPI.
struct MonitorArea {
    int Left, Top, Right, Bottom;
    int Dpi;
};

// A window's top left in pixels of the virtual screen, and the DPI its layout is shown at.
struct ScreenPlace {
    int Left, Top;
    int Dpi;
};

// The place of a window whose top left was kept as Left and Top at SavedDpi (0: not kept, a file
// of an older version), read while the system DPI is SystemDpi. Taken at SavedDpi where a monitor
// of that DPI still holds it; otherwise (an older file, or a monitor whose scale has changed) read
// at the system DPI as before. The DPI is then that of the monitor holding the top left.
ScreenPlace PlaceOnScreen(int Left, int Top, int SavedDpi, int SystemDpi,
                          std::span<const MonitorArea> Monitors);
