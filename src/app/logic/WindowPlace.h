#pragma once
// Where the clock reopens. Its place is kept in layout values, 96-dpi pixels at the DPI of the
// monitor it stood on; with monitors of different DPIs that DPI must be known to find the same
// physical place again, so it is kept beside the place.

#include <span>
#include <string>
#include <string_view>

// A rectangle in pixels of the virtual screen.
struct PixelRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A monitor's area in pixels of the virtual screen, and its DPI; its work area (the monitor
// without the taskbar and docked bars), where none is given the whole monitor.
struct MonitorArea {
    int Left, Top, Right, Bottom;
    int Dpi;
    PixelRect Work{};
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

// The smallest size a window is given (the smallest the user can size the clock to), the largest
// (the largest an X window or a 16-bit coordinate takes), and the farthest place from the origin.
// Within them every edge, and every value scaled to a DPI, fits an int.
constexpr int WindowSizeMinimum = 32;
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
// where the monitor that holds the window at that DPI has that DPI, and where no monitor holds it
// (its monitor is away: the pixels are kept for its return); read at the system DPI only where a
// monitor holds it at another DPI (its scale has changed), or in an older file. The DPI is then
// that of the monitor the window stands on, or is nearest to.
ScreenPlace PlaceOnScreen(int Left, int Top, int Width, int Height, int SavedDpi, int SystemDpi,
                          std::span<const MonitorArea> Monitors);

// What is kept beside the DPI: the place it was taken with, "Left,Top" in layout values. An older
// version rewrites the place but knows nothing of the DPI, which then no longer belongs to it.
std::string DpiPlace(int Left, int Top);
// The kept DPI while it belongs to the place read (Place is what was kept beside it, empty in a
// file written before that was kept); else 0, as in a file without a DPI.
int KeptDpi(int SavedDpi, std::string_view Place, int Left, int Top);

// The clock's two places. The chosen one is where the user put the window: the settings file's
// place at start, then each drag, key move or sizing. The shown one is where the monitors of the
// moment let it be: the chosen place while most of it lies on a monitor, or as much of it as when
// it was chosen (partly off the screens by choice); else the nearest work area. A change of the
// monitors moves only the shown place, so the clock goes back when its monitor does.
class WindowPlaces {
public:
    // The user put the window with its top left at Left, Top (pixels), Width x Height in layout
    // values shown at Dpi, while the monitors were these.
    // A place on no monitor (its monitor away) counts as wholly shown when it was chosen: only a
    // fit takes it again, not a sliver.
    void Choose(int Left, int Top, int Width, int Height, int Dpi,
                std::span<const MonitorArea> Monitors);
    // Chooses the place that the settings file keeps (layout values at SavedDpi, 0 where the file
    // keeps none) as PlaceOnScreen finds it on these monitors; one on no monitor keeps the DPI its
    // pixels were read at. Returns where the window is laid out: its top left, its monitor's DPI.
    ScreenPlace ChooseKept(const WindowBounds& Kept, int SavedDpi, int SystemDpi,
                           std::span<const MonitorArea> Monitors);
    // The chosen place takes a new size in layout values; its top left stays. Dpi is the window's:
    // it is the chosen place's where the monitors show the clock there, not where it is pushed.
    void Resize(int Width, int Height, int Dpi, std::span<const MonitorArea> Monitors);
    // Whether a window with its top left at Left, Top (pixels) stands at the chosen place.
    bool ChosenAt(int Left, int Top) const { return Left == left_ && Top == top_; }

    // The chosen place in layout values at its DPI.
    WindowBounds Chosen() const;
    int ChosenDpi() const { return dpi_; }
    // The chosen place as the settings file keeps it: at the DPI of the monitor that holds most of
    // it on these monitors, so that the next start finds the same pixels after that monitor's
    // scale changed; at its own DPI where no monitor holds any of it (its monitor is gone).
    WindowBounds Kept(std::span<const MonitorArea> Monitors, int& Dpi) const;

    // Where the window is shown on these monitors: its top left in pixels and the DPI it is laid
    // out at, which is its monitor's. The chosen place where no monitor is known.
    ScreenPlace Shown(std::span<const MonitorArea> Monitors) const;

private:
    // The chosen rectangle in pixels.
    PixelRect Rect() const;

    int left_ = 0, top_ = 0;
    int width_ = 0, height_ = 0;
    int dpi_ = 96;
    // How much of the chosen rectangle lay on the monitors when it was chosen, in square pixels.
    long long visible_ = 0;
};
