#include "app/logic/WindowPlace.h"

#include "toolkit/logic/DpiScale.h"

namespace {

const MonitorArea* MonitorAt(int X, int Y, std::span<const MonitorArea> Monitors)
{
    for (const MonitorArea& monitor : Monitors)
        if (X >= monitor.Left && X < monitor.Right && Y >= monitor.Top && Y < monitor.Bottom)
            return &monitor;
    return nullptr;
}

} // namespace

ScreenPlace PlaceOnScreen(int Left, int Top, int SavedDpi, int SystemDpi,
                          std::span<const MonitorArea> Monitors)
{
    if (SavedDpi > 0) {
        const int x = ScaleToDpi(Left, SavedDpi);
        const int y = ScaleToDpi(Top, SavedDpi);
        if (const MonitorArea* monitor = MonitorAt(x, y, Monitors);
            monitor && monitor->Dpi == SavedDpi)
            return {x, y, SavedDpi};
    }
    const int x = ScaleToDpi(Left, SystemDpi);
    const int y = ScaleToDpi(Top, SystemDpi);
    const MonitorArea* monitor = MonitorAt(x, y, Monitors);
    return {x, y, monitor ? monitor->Dpi : SystemDpi};
}
