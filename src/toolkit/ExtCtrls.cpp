#include "toolkit/ExtCtrls.h"

#include "toolkit/Bitmap.h"
#include "toolkit/SysUtils.h"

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
    const RECT client = ClientRect();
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

void TTimer::UpdateTimer()
{
    if (id_ != 0) {
        KillTimer(nullptr, id_);
        Timers().erase(id_);
        id_ = 0;
    }
    if (enabled_ && interval_ != 0 && onTimer_) {
        id_ = SetTimer(nullptr, 0, interval_, &TTimer::TimerProc);
        if (id_ == 0)
            RaiseLastOSError("SetTimer");
        Timers()[id_] = this;
    }
}

void CALLBACK TTimer::TimerProc(HWND, UINT, UINT_PTR Id, DWORD)
{
    Guarded(0, [Id] {
        auto found = Timers().find(Id);
        if (found != Timers().end())
            found->second->Timer();
        return 0;
    });
}

void TTimer::Timer()
{
    if (onTimer_)
        onTimer_(this);
}
