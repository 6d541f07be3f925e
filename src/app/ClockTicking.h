#pragma once
// Whether the clock ticks, decided in one place from every reason it may be unseen: hidden, the
// session locked or disconnected, every display off, a full-screen window over its monitor. A
// clock on top steps behind that window, and back on top after it. The aids that only Wine needs
// to hear of another program's full-screen window are kept here too, and run only under Wine.

#include "toolkit/Classes.h"
#include "toolkit/WinEventHook.h"

#include <memory>

class TForm;
class TForegroundWatch;
class TScreenWatch;
class TTimer;

class TClockTicking : public TComponent {
public:
    // Runs and stops Timer, the clock's tick; both outlive the object.
    TClockTicking(TComponent* AOwner, TForm* Clock, TTimer* Timer);
    ~TClockTicking() override;

    // Whether the clock ticks now.
    bool Ticks() const;

    // Runs the tick only while the clock can be seen: Shown, in an active session, on a display
    // that is on, not covered. A clock that comes into sight ticks at once (OnSeen).
    void Update(bool Shown);
    // Looks again whether a full-screen window covers the clock's monitor: the clock moved itself,
    // which no window event tells of.
    void CoverMayHaveChanged();
    // Whether a tick of the timer is to show the time; under Wine it looks at the foreground
    // first.
    bool TickDue();

    // Whether the aids for Wine run: found once, from the system's own library; a test turns them
    // off to follow the path of Windows.
    bool WineAids() const { return wineAids_; }
    void SetWineAids(bool On);

    // Runs when the clock comes into sight and ticks again: the lines take the time of now.
    TNotifyEvent OnSeen;
    // Runs when the session is connected again, locally or remotely: its displays may be others.
    TNotifyEvent OnSessionConnect;

private:
    // A clock on top goes behind a full-screen window on its monitor, and back on top after it.
    void StepAside();

    TForm* clock_;
    TTimer* timer_;
    TScreenWatch* screen_;
    TForegroundWatch* foreground_;
    bool wineAids_ = false;
    std::unique_ptr<TWinEventHook> focusHook_;
    int activationHook_ = 0;
};
