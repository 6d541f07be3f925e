#pragma once
// Buttons: the windowless speed button.

#include "toolkit/Controls.h"

// A push button without a window: it raises OnClick when the left button is released over it,
// or for Space and Enter while it has the focus. A click leaves the focus where it is; a tab stop
// takes it by the keyboard only. A flat one shows no frame until the pointer is over it. Its
// caption is drawn centred in its parent's font until a font of its own is set.
class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* AOwner);

    bool Flat() const { return flat_; }
    void SetFlat(bool Value);
    // Whether the caption is drawn in the parent's font.
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool Value);

    // The frame as shown now: raised for the pointer over it, sunken while pressed.
    bool MouseInControl() const { return mouseInside_; }
    bool Pressed() const { return pressed_ && mouseInside_; }

    long AccessibleRole() const override;

protected:
    void Paint() override;
    void FontChanged() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void KeyDown(WORD& Key, TShiftState Shift) override;

private:
    void SetMouseInside(bool Value);

    bool flat_ = false;
    bool parentFont_ = true;
    bool pressed_ = false;
    bool mouseInside_ = false;
};
