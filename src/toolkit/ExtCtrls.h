#pragma once
// Extra controls: the picture control and the timer.

#include "toolkit/Controls.h"

#include <windows.h>

#include <memory>

class TBitmap;

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;

    TPicture* Picture() { return &picture_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool Value);

protected:
    void Paint() override;

private:
    TPicture picture_;
    bool stretch_ = false;
    // The picture shrunk to the control's size, made at the first paint after a change.
    std::unique_ptr<TBitmap> shrunk_;
};

// Calls OnTimer every Interval milliseconds while enabled, on the GUI thread.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    UINT Interval() const { return interval_; }
    void SetInterval(UINT Value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    const TNotifyEvent& OnTimer() const { return onTimer_; }
    void SetOnTimer(TNotifyEvent Value);

protected:
    virtual void Timer();

private:
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR Id, DWORD);
    void UpdateTimer();

    UINT interval_ = 1000;
    bool enabled_ = true;
    TNotifyEvent onTimer_;
    UINT_PTR id_ = 0;
};
