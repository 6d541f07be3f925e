/*
 * Decides where a window stands when monitors come, go or change their DPI. FindKept scales kept
 * layout values to pixels, and MonitorOfWindow picks the monitor for them by overlap, then by
 * distance. WindowPlaces stores the chosen place as a pixel top left, a layout size and a DPI,
 * with the area that was visible then. Shown compares the present monitors with that area and
 * moves the window only in its answer, so the chosen place lasts until it is chosen anew or
 * resized.
 */
#include "app/logic/WindowPlace.h"

#include "toolkit/logic/DpiScale.h"

#include <algorithm>
#include <climits>

namespace {

// The edges are widened before they are subtracted, so values far apart do not overflow. Both
// sides must be positive: two negative ones would multiply to a false area.
long long Overlap(int Left, int Top, int Right, int Bottom, const MonitorArea& Monitor)
{
    const long long width =
        static_cast<long long>(std::min(Right, Monitor.Right)) - std::max(Left, Monitor.Left);
    const long long height =
        static_cast<long long>(std::min(Bottom, Monitor.Bottom)) - std::max(Top, Monitor.Top);
    return width > 0 && height > 0 ? width * height : 0;
}

// How far apart the two rectangles are: the larger of the horizontal and vertical gaps.
long long Distance(int Left, int Top, int Right, int Bottom, const MonitorArea& Monitor)
{
    const long long dx = std::max({0LL, static_cast<long long>(Monitor.Left) - Right,
                                   static_cast<long long>(Left) - Monitor.Right});
    const long long dy = std::max({0LL, static_cast<long long>(Monitor.Top) - Bottom,
                                   static_cast<long long>(Top) - Monitor.Bottom});
    return std::max(dx, dy);
}

// A sum taken in a wider type, held to the range of an int.
int SumWithin(int A, int B)
{
    return static_cast<int>(std::clamp(static_cast<long long>(A) + B,
                                       static_cast<long long>(INT_MIN),
                                       static_cast<long long>(INT_MAX)));
}

long long Overlap(const PixelRect& Rect, const MonitorArea& Monitor)
{
    return Overlap(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, Monitor);
}

long long Area(const PixelRect& Rect)
{
    return (static_cast<long long>(Rect.Right) - Rect.Left) *
           (static_cast<long long>(Rect.Bottom) - Rect.Top);
}

// How much of the rectangle lies on the monitors together.
long long OnMonitors(const PixelRect& Rect, std::span<const MonitorArea> Monitors)
{
    long long area = 0;
    for (const MonitorArea& monitor : Monitors)
        area += Overlap(Rect, monitor);
    // Mirrored monitors overlap each other.
    return std::min(area, Area(Rect));
}

// A kept place found again on the monitors, and the DPI it is chosen at: the monitor's where one
// holds it, else the DPI its pixels were read at.
struct FoundPlace {
    ScreenPlace place;
    int chosenDpi;
};

// Tries the kept values at SavedDpi first, then at SystemDpi. The first try stands when the
// monitor holding it has that very DPI or when none holds it, because the lambda then returns the
// DPI it was given.
FoundPlace FindKept(int Left, int Top, int Width, int Height, int SavedDpi, int SystemDpi,
                    std::span<const MonitorArea> Monitors)
{
    const auto at = [&](int Dpi) {
        const int x = ScaleToDpi(Left, Dpi);
        const int y = ScaleToDpi(Top, Dpi);
        const PixelRect rect{x, y, SumWithin(x, ScaleToDpi(Width, Dpi)),
                             SumWithin(y, ScaleToDpi(Height, Dpi))};
        const MonitorArea* monitor =
            MonitorOfWindow(rect.Left, rect.Top, rect.Right, rect.Bottom, Monitors);
        // MonitorOfWindow also gives the nearest monitor for a window that lies on none, so the
        // overlap is tested apart.
        const bool held = monitor && Overlap(rect, *monitor) > 0;
        return FoundPlace{{x, y, monitor ? monitor->Dpi : SystemDpi}, held ? monitor->Dpi : Dpi};
    };
    if (SavedDpi > 0)
        if (const FoundPlace found = at(SavedDpi); found.chosenDpi == SavedDpi)
            return found;
    return at(SystemDpi);
}

// Where a window of Width x Height pixels goes on a work area: as near to Left, Top as it wholly
// fits, or with its top left at the area's where it is larger.
PixelRect IntoWorkArea(int Left, int Top, int Width, int Height, const MonitorArea& Monitor)
{
    PixelRect work = Monitor.Work;
    if (work.Right <= work.Left || work.Bottom <= work.Top)
        work = {Monitor.Left, Monitor.Top, Monitor.Right, Monitor.Bottom};
    // The right limit is applied first and the left one last, so the left edge wins when both
    // cannot hold. On a work area from 0 to 1920, a width of 800 moves Left 1500 to 1120; a width
    // of 2500 gives -580 and then 0.
    const int left = std::max(work.Left, std::min(Left, SumWithin(work.Right, -Width)));
    const int top = std::max(work.Top, std::min(Top, SumWithin(work.Bottom, -Height)));
    return {left, top, SumWithin(left, Width), SumWithin(top, Height)};
}

} // namespace

WindowBounds WithinLimits(const WindowBounds& Bounds)
{
    return {std::clamp(Bounds.Left, -WindowPlaceLimit, WindowPlaceLimit),
            std::clamp(Bounds.Top, -WindowPlaceLimit, WindowPlaceLimit),
            std::clamp(Bounds.Width, WindowSizeMinimum, WindowSizeLimit),
            std::clamp(Bounds.Height, WindowSizeMinimum, WindowSizeLimit)};
}

const MonitorArea* MonitorOfWindow(int Left, int Top, int Right, int Bottom,
                                   std::span<const MonitorArea> Monitors)
{
    const MonitorArea* most = nullptr;
    long long mostArea = 0;
    // The comparison is strict, so of monitors with equal shares the first in the list wins, and
    // one with no overlap is not taken.
    for (const MonitorArea& monitor : Monitors)
        if (const long long area = Overlap(Left, Top, Right, Bottom, monitor); area > mostArea) {
            most = &monitor;
            mostArea = area;
        }
    if (most)
        return most;
    const MonitorArea* nearest = nullptr;
    long long nearestDistance = 0;
    for (const MonitorArea& monitor : Monitors)
        if (const long long distance = Distance(Left, Top, Right, Bottom, monitor);
            !nearest || distance < nearestDistance) {
            nearest = &monitor;
            nearestDistance = distance;
        }
    return nearest;
}

ScreenPlace PlaceOnScreen(int Left, int Top, int Width, int Height, int SavedDpi, int SystemDpi,
                          std::span<const MonitorArea> Monitors)
{
    return FindKept(Left, Top, Width, Height, SavedDpi, SystemDpi, Monitors).place;
}

std::string DpiPlace(int Left, int Top)
{
    return std::to_string(Left) + "," + std::to_string(Top);
}

int KeptDpi(int SavedDpi, std::string_view Place, int Left, int Top)
{
    // An empty Place counts as a match, since there is nothing to compare; a different place makes
    // the DPI 0, which FindKept does not try.
    return Place.empty() || Place == DpiPlace(Left, Top) ? SavedDpi : 0;
}

void WindowPlaces::Choose(int Left, int Top, int Width, int Height, int Dpi,
                          std::span<const MonitorArea> Monitors)
{
    left_ = Left;
    top_ = Top;
    width_ = Width;
    height_ = Height;
    dpi_ = Dpi > 0 ? Dpi : DefaultPixelsPerInch;
    // Rect reads the fields set above, so they must be stored first.
    const long long visible = OnMonitors(Rect(), Monitors);
    visible_ = visible > 0 ? visible : Area(Rect());
}

ScreenPlace WindowPlaces::ChooseKept(const WindowBounds& Kept, int SavedDpi, int SystemDpi,
                                     std::span<const MonitorArea> Monitors)
{
    const FoundPlace found =
        FindKept(Kept.Left, Kept.Top, Kept.Width, Kept.Height, SavedDpi, SystemDpi, Monitors);
    Choose(found.place.Left, found.place.Top, Kept.Width, Kept.Height, found.chosenDpi, Monitors);
    return found.place;
}

void WindowPlaces::Resize(int Width, int Height, int Dpi, std::span<const MonitorArea> Monitors)
{
    // Shown still uses the old size here, so this asks whether the window stood at its chosen
    // place before the resize.
    if (const ScreenPlace shown = Shown(Monitors); ChosenAt(shown.Left, shown.Top)) {
        Choose(left_, top_, Width, Height, Dpi, Monitors);
        return;
    }
    // Pushed: the monitors it was chosen on are away, and the share of it they showed is kept.
    const long long before = Area(Rect());
    // With 300000 of 400000 square pixels visible the share is 0.75, and a new area of 800000
    // gives 600000. dpi_ stays, so the Dpi passed in is not used on this path.
    const double share =
        before > 0 ? static_cast<double>(visible_) / static_cast<double>(before) : 1.0;
    width_ = Width;
    height_ = Height;
    visible_ = static_cast<long long>(share * static_cast<double>(Area(Rect())));
}

WindowBounds WindowPlaces::Chosen() const
{
    return {ScaleFromDpi(left_, dpi_), ScaleFromDpi(top_, dpi_), width_, height_};
}

WindowBounds WindowPlaces::Kept(std::span<const MonitorArea> Monitors, int& Dpi) const
{
    const PixelRect chosen = Rect();
    const MonitorArea* monitor =
        MonitorOfWindow(chosen.Left, chosen.Top, chosen.Right, chosen.Bottom, Monitors);
    // The pixels stay and the layout values change with the DPI: 300 pixels are 200 at 144 and 300
    // at 96.
    Dpi = monitor && Overlap(chosen, *monitor) > 0 ? monitor->Dpi : dpi_;
    return {ScaleFromDpi(left_, Dpi), ScaleFromDpi(top_, Dpi), width_, height_};
}

PixelRect WindowPlaces::Rect() const
{
    return {left_, top_, SumWithin(left_, ScaleToDpi(width_, dpi_)),
            SumWithin(top_, ScaleToDpi(height_, dpi_))};
}

ScreenPlace WindowPlaces::Shown(std::span<const MonitorArea> Monitors) const
{
    const PixelRect chosen = Rect();
    const MonitorArea* monitor =
        MonitorOfWindow(chosen.Left, chosen.Top, chosen.Right, chosen.Bottom, Monitors);
    if (!monitor)
        return {left_, top_, dpi_};
    const long long visible = OnMonitors(chosen, Monitors);
    const bool mostlyOnItsMonitor = 2 * Overlap(chosen, *monitor) > Area(chosen);
    // A window chosen with a quarter of it on the screens stays while that much still shows. The
    // test for visible > 0 is needed because visible_ is 0 until a place is chosen, and a window
    // on no monitor would then pass.
    if (mostlyOnItsMonitor || (visible > 0 && visible >= visible_))
        return {left_, top_, monitor->Dpi};
    // The size is scaled at this monitor's DPI, not dpi_, because the window is laid out at that
    // DPI there.
    const PixelRect pushed = IntoWorkArea(left_, top_, ScaleToDpi(width_, monitor->Dpi),
                                          ScaleToDpi(height_, monitor->Dpi), *monitor);
    return {pushed.Left, pushed.Top, monitor->Dpi};
}
