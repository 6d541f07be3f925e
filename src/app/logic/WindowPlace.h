#pragma once
// Where the clock reopens. Its place is kept in layout values, 96-dpi pixels at the DPI of the
// monitor it stood on; with monitors of different DPIs that DPI must be known to find the same
// physical place again, so it is kept beside the place.

#include <span>
#include <string>
#include <string_view>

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

// A window's bounds in layout values, as the settings file keeps them.
struct WindowBounds {
    int Left, Top, Width, Height;
};

// The largest size a window is given (the largest an X window or a 16-bit coordinate takes), and
// the farthest place from the origin. Within them every edge, and every value scaled to a DPI,
// fits an int.
constexpr int WindowSizeLimit = 32767;
constexpr int WindowPlaceLimit = 1 << 24;

// Bounds read from a file that may have been edited by hand, brought within the limits above.
WindowBounds WithinLimits(const WindowBounds& Bounds);

// The monitor whose DPI a window with these bounds (pixels) takes, as the platform decides it:
// the one that holds most of it, else the nearest. Null only when there is no monitor.
const MonitorArea* MonitorOfWindow(int Left, int Top, int Right, int Bottom,
                                   std::span<const MonitorArea> Monitors);

// The place of a window whose bounds were kept as Left, Top, Width and Height at SavedDpi (0: not
// kept, a file of an older version), read while the system DPI is SystemDpi. Taken at SavedDpi
// where the monitor that the window would stand on at that DPI has that DPI; otherwise (an older
// file, or a monitor whose scale has changed) read at the system DPI as before. The DPI is then
// that of the monitor the window stands on.
ScreenPlace PlaceOnScreen(int Left, int Top, int Width, int Height, int SavedDpi, int SystemDpi,
                          std::span<const MonitorArea> Monitors);

// What is kept beside the DPI: the place it was taken with, "Left,Top" in layout values. An older
// version rewrites the place but knows nothing of the DPI, which then no longer belongs to it.
std::string DpiPlace(int Left, int Top);
// The kept DPI while it belongs to the place read (Place is what was kept beside it, empty in a
// file written before that was kept); else 0, as in a file without a DPI.
int KeptDpi(int SavedDpi, std::string_view Place, int Left, int Top);

