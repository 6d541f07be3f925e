#include "app/logic/WindowPlace.h"

#include "toolkit/logic/DpiScale.h"

#include <algorithm>
#include <climits>

namespace {

long long Overlap(int Left, int Top, int Right, int Bottom, const MonitorArea& Monitor)
{
    const long long width = static_cast<long long>(std::min(Right, Monitor.Right)) -
                            std::max(Left, Monitor.Left);
    const long long height = static_cast<long long>(std::min(Bottom, Monitor.Bottom)) -
                             std::max(Top, Monitor.Top);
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
    return static_cast<int>(
        std::clamp(static_cast<long long>(A) + B, static_cast<long long>(INT_MIN),
                   static_cast<long long>(INT_MAX)));
}

} // namespace

WindowBounds WithinLimits(const WindowBounds& Bounds)
{
    return {std::clamp(Bounds.Left, -WindowPlaceLimit, WindowPlaceLimit),
            std::clamp(Bounds.Top, -WindowPlaceLimit, WindowPlaceLimit),
            std::clamp(Bounds.Width, 0, WindowSizeLimit),
            std::clamp(Bounds.Height, 0, WindowSizeLimit)};
}

const MonitorArea* MonitorOfWindow(int Left, int Top, int Right, int Bottom,
                                   std::span<const MonitorArea> Monitors)
{
    const MonitorArea* most = nullptr;
    long long mostArea = 0;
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
    const auto at = [&](int Dpi) {
        const int x = ScaleToDpi(Left, Dpi);
        const int y = ScaleToDpi(Top, Dpi);
        const MonitorArea* monitor =
            MonitorOfWindow(x, y, SumWithin(x, ScaleToDpi(Width, Dpi)),
                            SumWithin(y, ScaleToDpi(Height, Dpi)), Monitors);
        return ScreenPlace{x, y, monitor ? monitor->Dpi : SystemDpi};
    };
    if (SavedDpi > 0)
        if (const ScreenPlace place = at(SavedDpi); place.Dpi == SavedDpi)
            return place;
    return at(SystemDpi);
}

std::string DpiPlace(int Left, int Top)
{
    return std::to_string(Left) + "," + std::to_string(Top);
}

int KeptDpi(int SavedDpi, std::string_view Place, int Left, int Top)
{
    return Place.empty() || Place == DpiPlace(Left, Top) ? SavedDpi : 0;
}
