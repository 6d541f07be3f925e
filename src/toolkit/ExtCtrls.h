#pragma once
// Extra controls: the picture control, the bevel, the panel and the timer.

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

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

// A windowless frame or line in the 3-D colours of the system.
class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* AOwner);

    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape Value);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle Value);

protected:
    void Paint() override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

enum TPanelBevel { bvNone, bvLowered, bvRaised };

// A windowed container with an optional one-pixel bevel around its edge. It paints its windowless
// children itself and clips them to the inside of its bevel; it shows no caption.
class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);

    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel Value);

protected:
    void PaintWindow(HDC DC, const RECT& Update) override;

private:
    TPanelBevel bevelOuter_ = bvRaised;
};

// Calls OnTimer every Interval milliseconds while enabled, on the GUI thread. A timer that shows
// the time can be aligned to the system clock instead: each Align aims the next OnTimer just after
// the next multiple of a period of the clock; unless aimed again, the ones after it come every
// Interval.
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
    // Aims the next OnTimer just after the next multiple of Period milliseconds from Reading, the
    // system clock (GetSystemTimeAsFileTime) as the caller read it. Does nothing while the timer
    // does not run. An aim that the system refuses leaves the running timer as it was.
    void Align(const FILETIME& Reading, UINT Period);
    // Aims the next OnTimer Delay milliseconds from now, a moment that the caller worked out from
    // a reading of the system clock, as Align does.
    void Aim(UINT Delay);

protected:
    virtual void Timer();

private:
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR Id, DWORD);
    void UpdateTimer();
    bool Running() const { return enabled_ && interval_ != 0 && onTimer_; }
    // Sets the platform's timer to Delay. A refusal leaves a running timer as it was; only a timer
    // that does not run yet raises it.
    void Arm(UINT Delay);
    void Disarm();

    UINT interval_ = 1000;
    bool enabled_ = true;
    TNotifyEvent onTimer_;
    UINT_PTR id_ = 0;
    // The delay the platform's timer was set with: Interval, or an aimed delay, which holds once.
    UINT armed_ = 0;
    // An aligned timer is aimed at a moment that matters and is not coalesced with others.
    bool aligned_ = false;
    // Counts the aims, so that a tick can tell whether its handler aimed the next one.
    unsigned aims_ = 0;
    // True while OnTimer runs for a firing of this timer.
    bool ticking_ = false;
};
