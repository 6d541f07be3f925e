#pragma once
// Where the clock window stands: the place the user chose and the one shown where the monitors of
// the moment let it be (WindowPlaces), the wait for a burst of display changes to settle, and the
// monitors those places are worked out on.

#include "app/logic/WindowPlace.h"
#include "toolkit/Classes.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <vector>

class TfrmMain;
class TTimer;

// The monitors as the system has them now: their areas, work areas and DPIs.
std::vector<MonitorArea> SystemMonitors();

class TClockPlacement final : public TComponent {
public:
    using TMonitorSource = std::function<std::vector<MonitorArea>()>;

    // Places Form, which owns it.
    explicit TClockPlacement(TfrmMain* Form);

    // Raised after the clock has moved itself: once the displays settled, back onto the screens
    // after a key move, shown again.
    TNotifyEvent OnPlaced;

    // The monitors as they are now: the source's, the system's where none is set (tests give
    // layouts of their own).
    std::vector<MonitorArea> Monitors() const;
    void SetMonitorSource(TMonitorSource Source) { monitors_ = std::move(Source); }

    // At start: the place the settings file keeps (layout values at SavedDpi, 0 where the file
    // keeps none) is found again on the monitors and chosen, and the clock shown there or where
    // the monitors let it be.
    void PlaceAtStart(const WindowBounds& Kept, int SavedDpi);
    // What closing writes: the chosen place in layout values at Dpi (WindowPlaces::Kept).
    WindowBounds Kept(int& Dpi) const;

    // The user put the window where it is now (a drag, a key move, sizing by the frame): that
    // place and size are chosen.
    void Choose();
    // The window's layout bounds were set by the program, from Before: a new place is the user's
    // choice; a new size alone keeps the chosen top left, also while the clock is pushed.
    void BoundsSet(const RECT& Before);
    // The user moved the window by a key: chosen where it is, or where it comes back onto the
    // work area when it went wholly off the screens.
    void KeyMoved();
    // The program moves the window onto the work area after a size change: chosen where it stood
    // at its chosen place; a pushed clock keeps its choice for its monitor's return.
    void MoveOntoWorkArea(int Left, int Top);

    // The displays changed: the clock is placed once the burst of changes is over.
    void DisplaysChanged();
    // The window's DPI changed: a display change unless the clock placed itself.
    void DpiChanged();
    // The hidden clock shows again where the displays of the moment let its chosen place be.
    void ShowAgain();

private:
    // Shown, not minimised: the window's own rectangle is where it is.
    bool ShownNormally() const;
    // The window's bounds on the screen in pixels, also while it is minimised.
    RECT PixelBounds() const;
    // Where the monitors of the moment let the chosen place be, when that is not where the clock
    // is.
    std::optional<ScreenPlace> PlaceToShow() const;
    // Shows the clock at the chosen place where the monitors let it be, else on the nearest work
    // area (see WindowPlaces). True when it moved.
    bool ShowAtChosenPlace();
    void Placed();

    TfrmMain* form_;
    // Runs once after the last of a burst of display changes.
    TTimer* settleTimer_;
    TMonitorSource monitors_;
    WindowPlaces places_;
    // True while the clock moves itself: the move is no choice of the user, and a DPI change it
    // brings is no display change.
    bool placing_ = false;
};
