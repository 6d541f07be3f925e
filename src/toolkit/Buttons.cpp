/*
 * Draws and drives a push button that has no window of its own. The mouse handlers reduce input to
 * two flags, pressed and pointer inside, and ask for a repaint; Paint then reads them and picks
 * the frame. Pressed() needs both flags, so dragging off a held button raises it and dragging back
 * sinks it again. Mouse events are passed on to the base class, and only the keyboard path calls
 * Click here.
 */
#include "toolkit/Buttons.h"

#include "toolkit/Handles.h"

#include <oleacc.h>

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(0, 0, 23, 22);
}

void TSpeedButton::SetFlat(bool Value)
{
    if (Value == flat_)
        return;
    flat_ = Value;
    Invalidate();
}

void TSpeedButton::SetParentFont(bool Value)
{
    if (Value == parentFont_)
        return;
    parentFont_ = Value;
    Invalidate();
}

void TSpeedButton::FontChanged()
{
    // A font set on the button itself is the one to draw with from now on.
    parentFont_ = false;
    TGraphicControl::FontChanged();
}

void TSpeedButton::SetMouseInside(bool Value)
{
    if (Value == mouseInside_)
        return;
    mouseInside_ = Value;
    Invalidate();
}

void TSpeedButton::MouseEnter()
{
    TGraphicControl::MouseEnter();
    SetMouseInside(true);
}

void TSpeedButton::MouseLeave()
{
    TGraphicControl::MouseLeave();
    SetMouseInside(false);
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // A press counts as pointer inside even if no enter event came first. Both fields are set
    // directly, so one Invalidate covers them.
    if (Button == mbLeft && Enabled()) {
        pressed_ = true;
        mouseInside_ = true;
        Invalidate();
    }
    TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y)
{
    // While pressed the button has the capture: it shows up again when the pointer leaves it.
    if (pressed_)
        SetMouseInside(X >= 0 && Y >= 0 && X < Width() && Y < Height());
    TGraphicControl::MouseMove(Shift, X, Y);
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Tests pressed_ rather than Pressed(), so a release outside the button ends the press too.
    // The flag is cleared before the base class runs, which therefore sees a raised button.
    if (Button == mbLeft && pressed_) {
        pressed_ = false;
        Invalidate();
    }
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TSpeedButton::KeyDown(WORD& Key, TShiftState Shift)
{
    TGraphicControl::KeyDown(Key, Shift);
    if ((Key == VK_SPACE || Key == VK_RETURN) && Enabled()) {
        // Clearing the key marks it as used before the click handler runs.
        Key = 0;
        Click();
    }
}

long TSpeedButton::AccessibleRole() const
{
    return ROLE_SYSTEM_PUSHBUTTON;
}

void TSpeedButton::Paint()
{
    HDC dc = Canvas()->Handle();
    RECT face = ScaledClientRect();
    const bool down = Pressed();
    if (!flat_) {
        DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
        InflateRect(&face, -ScaleValue(2), -ScaleValue(2));
    } else if (down) {
        DrawEdge(dc, &face, BDR_SUNKENOUTER, BF_RECT);
    } else if (mouseInside_ && Enabled()) {
        DrawEdge(dc, &face, BDR_RAISEDINNER, BF_RECT);
    }

    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(parentFont_ && Parent() ? Parent()->Font() : Font());
    canvas->Brush()->SetStyle(bsClear);
    canvas->RequireFontAndBrush();
    RECT text = ScaledClientRect();
    if (down)
        OffsetRect(&text, ScaleValue(1), ScaleValue(1));
    const UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    const std::string& caption = Caption();
    if (!Enabled()) {
        // Engraved: a light copy one pixel down and right under the grey text.
        RECT shifted = text;
        OffsetRect(&shifted, 1, 1);
        SetTextColor(dc, ColorToRGB(clBtnHighlight));
        DrawTextUtf8(dc, caption, shifted, flags);
        SetTextColor(dc, ColorToRGB(clBtnShadow));
    }
    DrawTextUtf8(dc, caption, text, flags);
    // Measured afresh from the client area, so the focus frame stays put while a pressed caption
    // shifts.
    RECT focus = ScaledClientRect();
    InflateRect(&focus, -ScaleValue(2), -ScaleValue(2));
    PaintFocusRect(focus);
}
