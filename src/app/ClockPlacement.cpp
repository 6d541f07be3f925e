#include "app/ClockPlacement.h"

#include "app/Main.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Graphics.h"
#include "toolkit/OnDemand.h"

namespace {

// How long the displays must stay as they are before the clock is placed for them: a dock or a
// remote session brings its monitors in several steps, a few hundred milliseconds apart.
constexpr UINT PlaceSettleDelay = 600;

// Marks the clock as moving itself while it lives.
class Placing {
public:
    explicit Placing(bool& Flag) : flag_(Flag) { flag_ = true; }
    ~Placing() { flag_ = false; }
    Placing(const Placing&) = delete;
    Placing& operator=(const Placing&) = delete;

private:
    bool& flag_;
};

} // namespace

std::vector<MonitorArea> SystemMonitors()
{
    std::vector<MonitorArea> monitors;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR Monitor, HDC, LPRECT Area, LPARAM Data) -> BOOL {
            const int dpi = static_cast<int>(OnDemand::GetDpiForMonitor(Monitor));
            MONITORINFO info{};
            info.cbSize = sizeof info;
            if (!GetMonitorInfoW(Monitor, &info))
                info.rcWork = *Area;
            const RECT& work = info.rcWork;
            MonitorArea area{Area->left, Area->top, Area->right, Area->bottom,
                             dpi ? dpi : ScreenPixelsPerInch()};
            area.Work = {work.left, work.top, work.right, work.bottom};
            try {
                reinterpret_cast<std::vector<MonitorArea>*>(Data)->push_back(area);
            } catch (...) {
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

TClockPlacement::TClockPlacement(TfrmMain* Form) : TComponent(Form), form_(Form)
{
    SetName("Placement");
    settleTimer_ = new TTimer(this);
    settleTimer_->SetName("PlaceTimer");
    settleTimer_->SetEnabled(false);
    settleTimer_->SetInterval(PlaceSettleDelay);
    settleTimer_->SetOnTimer([this](TObject*) {
        settleTimer_->SetEnabled(false);
        // A drag in progress places the clock itself.
        if (form_->Visible() && !form_->Dragging && ShowAtChosenPlace())
            Placed();
    });
}

std::vector<MonitorArea> TClockPlacement::Monitors() const
{
    return monitors_ ? monitors_() : SystemMonitors();
}

void TClockPlacement::PlaceAtStart(const WindowBounds& Kept, int SavedDpi)
{
    const std::vector<MonitorArea> monitors = Monitors();
    const ScreenPlace place = places_.ChooseKept(Kept, SavedDpi, form_->CurrentPPI(), monitors);
    {
        const Placing placing(placing_);
        form_->SetCurrentPPI(place.Dpi);
        form_->SetBounds(form_->UnscaleValue(place.Left), form_->UnscaleValue(place.Top),
                         Kept.Width, Kept.Height);
    }
    ShowAtChosenPlace();
}

WindowBounds TClockPlacement::Kept(int& Dpi) const
{
    return places_.Kept(Monitors(), Dpi);
}

bool TClockPlacement::ShownNormally() const
{
    return form_->HandleAllocated() && !IsIconic(form_->Handle());
}

RECT TClockPlacement::PixelBounds() const
{
    // A shown window's own pixels are exact; a minimised one's bounds are those it is restored
    // to.
    RECT bounds = form_->ScaledBoundsRect();
    if (ShownNormally())
        GetWindowRect(form_->Handle(), &bounds);
    return bounds;
}

void TClockPlacement::Choose()
{
    const RECT bounds = PixelBounds();
    places_.Choose(bounds.left, bounds.top, form_->Width(), form_->Height(), form_->CurrentPPI(),
                   Monitors());
}

void TClockPlacement::BoundsSet(const RECT& Before)
{
    const RECT after = form_->BoundsRect();
    if (placing_ || EqualRect(&Before, &after))
        return;
    if (Before.left == after.left && Before.top == after.top)
        places_.Resize(form_->Width(), form_->Height(), form_->CurrentPPI(), Monitors());
    else
        Choose();
}

void TClockPlacement::KeyMoved()
{
    Choose();
    // Moved wholly off the screens, it comes back onto the work area and is chosen there.
    const bool broughtBack = ShowAtChosenPlace();
    Choose();
    if (broughtBack)
        Placed();
}

void TClockPlacement::MoveOntoWorkArea(int Left, int Top)
{
    const RECT bounds = PixelBounds();
    const bool atChosenPlace = places_.ChosenAt(bounds.left, bounds.top);
    SetWindowPos(form_->Handle(), nullptr, Left, Top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (atChosenPlace)
        Choose();
}

std::optional<ScreenPlace> TClockPlacement::PlaceToShow() const
{
    const ScreenPlace place = places_.Shown(Monitors());
    const RECT now = PixelBounds();
    // Where it is already, its DPI is the system's to tell (WM_DPICHANGED).
    if (place.Left == now.left && place.Top == now.top)
        return std::nullopt;
    return place;
}

void TClockPlacement::DisplaysChanged()
{
    // A hidden clock is placed when it is shown. Each change starts the wait again, so the clock
    // moves once, to where the last of a burst leaves it, and not at all where the last leaves it
    // where it is.
    settleTimer_->SetEnabled(false);
    if (form_->Visible() && PlaceToShow())
        settleTimer_->SetEnabled(true);
}

void TClockPlacement::DpiChanged()
{
    if (!placing_)
        DisplaysChanged();
}

bool TClockPlacement::ShowAtChosenPlace()
{
    settleTimer_->SetEnabled(false);
    const std::optional<ScreenPlace> shown = PlaceToShow();
    if (!shown)
        return false;
    const ScreenPlace& place = *shown;
    const WindowBounds chosen = places_.Chosen();
    const Placing placing(placing_);
    form_->SetCurrentPPI(place.Dpi);
    if (ShownNormally())
        SetWindowPos(form_->Handle(), nullptr, place.Left, place.Top,
                     form_->ScaleValue(chosen.Width), form_->ScaleValue(chosen.Height),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    else
        form_->SetBounds(form_->UnscaleValue(place.Left), form_->UnscaleValue(place.Top),
                         chosen.Width, chosen.Height);
    return true;
}

void TClockPlacement::ShowAgain()
{
    // Kept while hidden: a minimised window's bounds are those it is restored to. The displays
    // may have changed meanwhile.
    ShowAtChosenPlace();
    const RECT bounds = form_->ScaledBoundsRect();
    form_->SetVisible(true);
    OpenIcon(form_->Handle());
    // A window manager places a window that is mapped again as it likes (icewm puts it at the top
    // left, or centres it over its owner): put it back where it was.
    SetWindowPos(form_->Handle(), nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                 bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
    Placed();
}

void TClockPlacement::Placed()
{
    if (OnPlaced)
        OnPlaced(this);
}
