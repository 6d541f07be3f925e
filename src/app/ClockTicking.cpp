#include "app/ClockTicking.h"

#include "toolkit/ExtCtrls.h"
#include "toolkit/ForegroundWatch.h"
#include "toolkit/Forms.h"
#include "toolkit/ScreenWatch.h"

namespace {

// Wine's own library exports its version; Windows' does not.
bool RunningUnderWine()
{
    static const bool wine = [] {
        const HMODULE system = GetModuleHandleW(L"ntdll.dll");
        return system && GetProcAddress(system, "wine_get_version");
    }();
    return wine;
}

} // namespace

TClockTicking::TClockTicking(TComponent* AOwner, TForm* Clock, TTimer* Timer)
    : TComponent(AOwner), clock_(Clock), timer_(Timer)
{
    screen_ = new TScreenWatch(this);
    screen_->OnChange = [this](TObject*) { Update(clock_->Visible()); };
    screen_->OnConnect = [this](TObject*) {
        if (OnSessionConnect) {
            const TNotifyEvent handler = OnSessionConnect;
            handler(this);
        }
    };
    foreground_ = new TForegroundWatch(this, Clock);
    foreground_->OnChange = [this](TObject*) {
        StepAside();
        Update(clock_->Visible());
    };
    SetWineAids(RunningUnderWine());
}

TClockTicking::~TClockTicking()
{
    SetWineAids(false);
}

bool TClockTicking::Ticks() const
{
    return timer_->Enabled();
}

void TClockTicking::Update(bool Shown)
{
    const bool seen = Shown && screen_->Seen() && !foreground_->FullScreen();
    if (seen == timer_->Enabled())
        return;
    timer_->SetEnabled(seen);
    if (seen && OnSeen) {
        const TNotifyEvent handler = OnSeen;
        handler(this);
    }
}

void TClockTicking::StepAside()
{
    // "Always on top" and its mark stay as the user set them: only the z-order changes.
    if (clock_->FormStyle() != fsStayOnTop || !clock_->HandleAllocated())
        return;
    const HWND cover = foreground_->Cover();
    SetWindowPos(clock_->Handle(), cover ? cover : HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TClockTicking::CoverMayHaveChanged()
{
    foreground_->Check();
}

bool TClockTicking::TickDue()
{
    // Wine under a window manager tells of no foreground change of another program while this one
    // is inactive: each tick looks as well, so that a full-screen window covers the clock within a
    // tick all the same.
    if (wineAids_)
        foreground_->Check();
    return timer_->Enabled();
}

void TClockTicking::SetWineAids(bool On)
{
    if (On == wineAids_)
        return;
    wineAids_ = On;
    if (!On) {
        focusHook_.reset();
        if (activationHook_ && Application)
            Application->UnhookMainWindow(activationHook_);
        activationHook_ = 0;
        return;
    }
    // Wine tells of a new foreground of another program by its focus only, and at times before
    // the foreground has changed: looked at a message later. Windows tells of each new foreground.
    focusHook_ =
        std::make_unique<TWinEventHook>(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, 0, 0,
                                        [this](DWORD, HWND, LONG) { foreground_->CheckSoon(); });
    // The program gave the foreground up or took it: Wine tells of no window event of another
    // program. Looked at once the change is done.
    if (Application)
        activationHook_ = Application->HookMainWindow([this](UINT Msg, WPARAM, LPARAM, LRESULT&) {
            if (Msg == WM_ACTIVATEAPP)
                foreground_->CheckSoon();
            return false;
        });
}
