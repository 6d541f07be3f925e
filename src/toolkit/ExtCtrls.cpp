#include "toolkit/ExtCtrls.h"

#include "toolkit/Bitmap.h"
#include "toolkit/OnDemand.h"
#include "toolkit/SysUtils.h"
#include "toolkit/logic/AlignedDelay.h"

#include <cstdint>
#include <map>

// ---- TImage

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(0, 0, 105, 105);
    picture_.OnChange = [this](TObject*) {
        shrunk_.reset();
        Invalidate();
    };
}

TImage::~TImage() = default;

void TImage::SetStretch(bool Value)
{
    if (Value == stretch_)
        return;
    stretch_ = Value;
    Invalidate();
}

void TImage::Paint()
{
    TGraphic* graphic = picture_.Graphic();
    if (!graphic || graphic->Empty())
        return;
    if (!stretch_) {
        Canvas()->Draw(0, 0, graphic);
        return;
    }
    const RECT client = ScaledClientRect();
    if (client.right <= 0 || client.bottom <= 0)
        return;
    // Shrinking makes the platform go over the picture's pixels behind every painted pixel, even
    // when only a few are painted, as on every clock tick. So a shrunk picture is drawn from a
    // copy at the shown size, which holds fewer pixels than the picture itself.
    const long long shown = static_cast<long long>(client.right) * client.bottom;
    if (shown >= static_cast<long long>(graphic->Width()) * graphic->Height()) {
        shrunk_.reset();
        Canvas()->StretchDraw(client, graphic);
        return;
    }
    if (!shrunk_ || shrunk_->Width() != client.right || shrunk_->Height() != client.bottom) {
        auto shrunk = std::make_unique<TBitmap>(client.right, client.bottom, pfDevice);
        shrunk->Canvas()->StretchDraw(client, graphic);
        shrunk_ = std::move(shrunk);
    }
    HDC dc = Canvas()->Handle();
    RECT part{};
    GetClipBox(dc, &part);
    if (!IntersectRect(&part, &part, &client))
        return;
    BitBlt(dc, part.left, part.top, part.right - part.left, part.bottom - part.top,
           shrunk_->Canvas()->Handle(), part.left, part.top, SRCCOPY);
}

// ---- Bevels

namespace {

// A line of a colour through the DC's own brush.
void Line(HDC dc, int x, int y, int width, int height, TColor color)
{
    SetDCBrushColor(dc, ColorToRGB(color));
    PatBlt(dc, x, y, width, height, PATCOPY);
}

// The edge of a rectangle, `t` pixels thick (one at 96 dpi): top and left in one colour, bottom
// and right in the other.
void BevelRect(HDC dc, const RECT& r, TColor topLeft, TColor bottomRight, int t)
{
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return;
    Line(dc, r.left, r.top, width, t, topLeft);
    Line(dc, r.left, r.top, t, height, topLeft);
    Line(dc, r.left, r.bottom - t, width, t, bottomRight);
    Line(dc, r.right - t, r.top, t, height, bottomRight);
}

} // namespace

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape Value)
{
    if (Value == shape_)
        return;
    shape_ = Value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value)
{
    if (Value == style_)
        return;
    style_ = Value;
    Invalidate();
}

void TBevel::Paint()
{
    HDC dc = Canvas()->Handle();
    SavedDC state(dc);
    SelectObject(dc, GetStockObject(DC_BRUSH));
    // A lowered bevel is dark where the light comes from (top left); a raised one the reverse.
    const TColor dark = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    const TColor light = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    const RECT client = ScaledClientRect();
    const int w = client.right, h = client.bottom, t = ScaleValue(1);
    switch (shape_) {
    case bsBox:
        BevelRect(dc, RECT{0, 0, w, h}, dark, light, t);
        break;
    case bsFrame:
        // Two offset rectangles: an etched groove (lowered) or ridge (raised).
        BevelRect(dc, RECT{t, t, w, h}, light, light, t);
        BevelRect(dc, RECT{0, 0, w - t, h - t}, dark, dark, t);
        break;
    case bsTopLine:
        Line(dc, 0, 0, w, t, dark);
        Line(dc, 0, t, w, t, light);
        break;
    case bsBottomLine:
        Line(dc, 0, h - 2 * t, w, t, dark);
        Line(dc, 0, h - t, w, t, light);
        break;
    case bsLeftLine:
        Line(dc, 0, 0, t, h, dark);
        Line(dc, t, 0, t, h, light);
        break;
    case bsRightLine:
        Line(dc, w - 2 * t, 0, t, h, dark);
        Line(dc, w - t, 0, t, h, light);
        break;
    case bsSpacer:
        break;
    }
}

// ---- TPanel

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelOuter(TPanelBevel Value)
{
    if (Value == bevelOuter_)
        return;
    bevelOuter_ = Value;
    Invalidate();
}

void TPanel::PaintWindow(HDC DC, const RECT& Update)
{
    TWinControl::PaintWindow(DC, Update);
    if (bevelOuter_ == bvNone)
        return;
    // Drawn over the children, so that a child larger than the panel ends inside the bevel.
    SavedDC state(DC);
    SelectObject(DC, GetStockObject(DC_BRUSH));
    const bool lowered = bevelOuter_ == bvLowered;
    BevelRect(DC, ScaledClientRect(), lowered ? clBtnShadow : clBtnHighlight,
              lowered ? clBtnHighlight : clBtnShadow, ScaleValue(1));
}

// ---- TTimer

namespace {
// Thread timers have ids chosen by the system; the callback finds its component here.
std::map<UINT_PTR, TTimer*>& Timers()
{
    static std::map<UINT_PTR, TTimer*> timers;
    return timers;
}
} // namespace

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer()
{
    enabled_ = false;
    UpdateTimer();
}

void TTimer::SetInterval(UINT Value)
{
    if (Value == interval_)
        return;
    interval_ = Value;
    UpdateTimer();
}

void TTimer::SetEnabled(bool Value)
{
    if (Value == enabled_)
        return;
    enabled_ = Value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value)
{
    onTimer_ = std::move(Value);
    UpdateTimer();
}

void TTimer::Align(const FILETIME& Reading, UINT Period)
{
    const std::uint64_t reading =
        (static_cast<std::uint64_t>(Reading.dwHighDateTime) << 32) | Reading.dwLowDateTime;
    Aim(DelayAfterNextBoundary(reading, Period));
}

void TTimer::Aim(UINT Delay)
{
    if (!Running())
        return;
    aligned_ = true;
    ++aims_;
    // A tick that came on time finds the timer already set to fire again at its aim: the
    // platform's timer runs on from the moment it fired, which this reading is.
    if (ticking_ && Delay == armed_)
        return;
    Arm(Delay);
}

void TTimer::UpdateTimer()
{
    Disarm();
    if (Running())
        Arm(interval_);
}

void TTimer::Disarm()
{
    if (id_ == 0)
        return;
    KillTimer(nullptr, id_);
    Timers().erase(id_);
    id_ = 0;
    armed_ = 0;
}

void TTimer::Arm(UINT Delay)
{
    using SetCoalescableTimerFunction = UINT_PTR(WINAPI*)(HWND, UINT_PTR, UINT, TIMERPROC, ULONG);
    // Windows 8 and later may move a timer by tens of milliseconds to share a wake-up with
    // others: a timer aimed at a moment asks them not to. Older versions do not coalesce.
    const auto setCoalescableTimer =
        aligned_
            ? UserLibrary().FunctionIfPresent<SetCoalescableTimerFunction>("SetCoalescableTimer")
            : nullptr;
    // Given the id of a running thread timer, the system sets that timer anew: one call, where
    // re-aiming at every tick would otherwise take two.
    const UINT_PTR id =
        setCoalescableTimer
            ? setCoalescableTimer(nullptr, id_, Delay, &TTimer::TimerProc, TIMERV_NO_COALESCING)
            : SetTimer(nullptr, id_, Delay, &TTimer::TimerProc);
    // A refused new aim must not stop a running timer: it keeps firing at its old delay, and the
    // next tick aims again.
    if (id == 0 && id_ != 0)
        return;
    if (id == 0)
        RaiseLastOSError("SetTimer");
    if (id != id_)
        Disarm();
    id_ = id;
    Timers()[id_] = this;
    armed_ = Delay;
}

void CALLBACK TTimer::TimerProc(HWND, UINT, UINT_PTR Id, DWORD)
{
    Guarded(0, [Id] {
        auto found = Timers().find(Id);
        if (found == Timers().end())
            return 0;
        TTimer* timer = found->second;
        const unsigned aims = timer->aims_;
        timer->ticking_ = true;
        // An aimed delay holds once: unless OnTimer aimed anew (or failed, or freed the timer),
        // the timer goes back to its interval.
        const auto settle = [Id, timer, aims] {
            const auto still = Timers().find(Id);
            if (still == Timers().end() || still->second != timer)
                return;
            timer->ticking_ = false;
            if (timer->aims_ == aims && timer->armed_ != timer->interval_)
                timer->Arm(timer->interval_);
        };
        try {
            timer->Timer();
        } catch (...) {
            settle();
            throw;
        }
        settle();
        return 0;
    });
}

void TTimer::Timer()
{
    if (onTimer_)
        onTimer_(this);
}
