#pragma once
// The spin button: a windowed pair of up and down arrow buttons.

#include "toolkit/Controls.h"

enum TSpinButtonPart { sbNone, sbUp, sbDown };

// Two arrow buttons stacked in one window, each with a black 9 x 6 triangle. A press raises
// OnUpClick or OnDownClick at once and again every RepeatInterval milliseconds after
// InitialRepeatDelay while it is held over the same button. It is a tab stop, and the Up and
// Down arrow keys click the buttons while it has the focus.
class TSpinButton : public TWinControl {
public:
    static constexpr UINT InitialRepeatDelay = 400;
    static constexpr UINT RepeatInterval = 100;

    explicit TSpinButton(TComponent* AOwner);
    ~TSpinButton() override;

    // The button at a client point.
    TSpinButtonPart PartAt(int X, int Y) const;
    // The part shown pressed now, or sbNone.
    TSpinButtonPart PressedPart() const { return mouseOverPressed_ ? pressed_ : sbNone; }
    // The button that shows the focus rectangle while the control has the focus.
    TSpinButtonPart FocusedButton() const { return focusedButton_; }

    long AccessibleRole() const override;

    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;

protected:
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void PaintWindow(HDC DC, const RECT& Update) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    virtual void UpClick();
    virtual void DownClick();

private:
    RECT PartRect(TSpinButtonPart Part) const;
    void PaintPart(HDC DC, TSpinButtonPart Part);
    void ClickPart(TSpinButtonPart Part);
    void StopRepeat();

    TSpinButtonPart pressed_ = sbNone;
    bool mouseOverPressed_ = false;
    TSpinButtonPart focusedButton_ = sbUp;
    bool repeating_ = false;
};
