/*
 * Paints two stacked arrow buttons in one window and turns mouse presses, arrow keys and a repeat
 * timer into up and down clicks. MouseDown records the pressed part, starts the timer and clicks
 * once; the timer branch of WndProc clicks again while the pointer is over that part. MouseUp or a
 * lost capture ends the press, and both reset the pressed part, the pointer flag and the timer
 * together. The focused button outlives the press, since it tells where the focus rectangle goes.
 */
#include "toolkit/Spin.h"

#include "toolkit/Handles.h"

#include <oleacc.h>

namespace {
constexpr UINT_PTR RepeatTimer = 1;
constexpr int ArrowWidth = 9;
constexpr int ArrowHeight = 6;

// A triangle `size` wide and high (9 x 6 at 96 dpi; an odd width), centred on the point, apex up
// or down: black, or grey while the control is disabled.
void PaintArrow(HDC dc, POINT centre, SIZE size, bool up, bool enabled)
{
    SavedDC state(dc);
    // The stock DC brush takes its colour from the DC, so there is no brush to create or delete.
    SelectObject(dc, GetStockObject(DC_BRUSH));
    SetDCBrushColor(dc, enabled ? RGB(0, 0, 0) : ColorToRGB(clBtnShadow));
    const int width = static_cast<int>(size.cx), height = static_cast<int>(size.cy);
    const int left = centre.x - width / 2;
    const int top = centre.y - height / 2;
    // The height must be at least 2, as the row formula divides by height - 1.
    for (int row = 0; row < height; ++row) {
        // Half widths 0, 1, 2, 2, 3, 4 from the apex at 96 dpi: rows of 1 to 9 pixels.
        const int half = (row * (width - 1) / 2 + height / 2) / (height - 1);
        const int y = up ? top + row : top + height - 1 - row;
        // Each row is an odd number of pixels centred on the apex column: the last of 6 rows at
        // width 9 has half width 4 and so covers all 9.
        PatBlt(dc, left + width / 2 - half, y, 2 * half + 1, 1, PATCOPY);
    }
}
} // namespace

TSpinButton::TSpinButton(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 20, 25);
    SetTabStop(true);
}

TSpinButton::~TSpinButton()
{
    StopRepeat();
}

// The halves share the middle edge without a gap; with an odd height the lower one gets the extra
// row, so 25 splits into 12 and 13.
RECT TSpinButton::PartRect(TSpinButtonPart Part) const
{
    const RECT client = ScaledClientRect();
    const int middle = client.bottom / 2;
    if (Part == sbUp)
        return RECT{0, 0, client.right, middle};
    if (Part == sbDown)
        return RECT{0, middle, client.right, client.bottom};
    return RECT{};
}

TSpinButtonPart TSpinButton::PartAt(int X, int Y) const
{
    if (X < 0 || X >= Width() || Y < 0 || Y >= Height())
        return sbNone;
    return Y < Height() / 2 ? sbUp : sbDown;
}

void TSpinButton::PaintWindow(HDC DC, const RECT& Update)
{
    TWinControl::PaintWindow(DC, Update);
    PaintPart(DC, sbUp);
    PaintPart(DC, sbDown);
}

void TSpinButton::PaintPart(HDC DC, TSpinButtonPart Part)
{
    RECT face = PartRect(Part);
    const bool down = PressedPart() == Part;
    DrawFrameControl(DC, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
    POINT centre{(face.left + face.right) / 2, (face.top + face.bottom) / 2};
    // The arrow moves one pixel right and down with the pushed face; the focus rectangle is built
    // on the same centre and follows.
    if (down) {
        ++centre.x;
        ++centre.y;
    }
    // Setting the lowest bit keeps the width odd, so the apex falls on one pixel column: 18
    // becomes 19.
    const SIZE arrow{ScaleValue(ArrowWidth) | 1, ScaleValue(ArrowHeight)};
    PaintArrow(DC, centre, arrow, Part == sbUp, Enabled());
    if (Part == focusedButton_ && Focused() && ShowsFocus()) {
        const int margin = ScaleValue(2);
        // The extra 1 is there because right and bottom are exclusive: a 9 wide arrow with margin
        // 2 gets a rectangle 13 wide.
        RECT focus{centre.x - arrow.cx / 2 - margin, centre.y - arrow.cy / 2 - margin,
                   centre.x + arrow.cx / 2 + margin + 1, centre.y + arrow.cy / 2 + margin + 1};
        // On a small button the rectangle must not spill onto the other half.
        IntersectRect(&focus, &focus, &face);
        SavedDC state(DC);
        SetTextColor(DC, RGB(0, 0, 0));
        SetBkColor(DC, RGB(255, 255, 255));
        DrawFocusRect(DC, &focus);
    }
}

long TSpinButton::AccessibleRole() const
{
    return ROLE_SYSTEM_SPINBUTTON;
}

void TSpinButton::UpClick()
{
    if (OnUpClick)
        OnUpClick(this);
}

void TSpinButton::DownClick()
{
    if (OnDownClick)
        OnDownClick(this);
}

// Mouse, keyboard and timer all click through here, so an override of UpClick or DownClick sees
// each of them.
void TSpinButton::ClickPart(TSpinButtonPart Part)
{
    if (Part == sbUp)
        UpClick();
    else if (Part == sbDown)
        DownClick();
}

// May be called repeatedly; without a window there is no timer left to kill.
void TSpinButton::StopRepeat()
{
    if (repeating_ && HandleAllocated())
        KillTimer(Handle(), RepeatTimer);
    repeating_ = false;
}

void TSpinButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TWinControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled())
        return;
    if (!Focused())
        SetFocus();
    pressed_ = PartAt(X, Y);
    if (pressed_ == sbNone)
        return;
    mouseOverPressed_ = true;
    focusedButton_ = pressed_;
    Invalidate();
    // The timer starts before the click: a handler that opens a message box takes the capture
    // away, and WM_CAPTURECHANGED can then stop a repeat that is already running.
    repeating_ = SetTimer(Handle(), RepeatTimer, InitialRepeatDelay, nullptr) != 0;
    ClickPart(pressed_);
}

void TSpinButton::MouseMove(TShiftState Shift, int X, int Y)
{
    TWinControl::MouseMove(Shift, X, Y);
    if (pressed_ == sbNone)
        return;
    // Sliding off the button keeps the press and its timer but shows it released and suspends the
    // clicks; sliding back resumes them.
    const bool over = PartAt(X, Y) == pressed_;
    if (over != mouseOverPressed_) {
        mouseOverPressed_ = over;
        Invalidate();
    }
}

void TSpinButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && pressed_ != sbNone) {
        StopRepeat();
        pressed_ = sbNone;
        mouseOverPressed_ = false;
        Invalidate();
    }
    TWinControl::MouseUp(Button, Shift, X, Y);
}

LRESULT TSpinButton::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    switch (Msg) {
    case WM_GETDLGCODE:
        // Keeps a dialog from using the arrow keys to move the focus.
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        if (WParam == VK_UP || WParam == VK_DOWN) {
            focusedButton_ = WParam == VK_UP ? sbUp : sbDown;
            Invalidate();
            // Holding the key repeats through the keyboard's own repeated WM_KEYDOWN, without the
            // timer.
            ClickPart(focusedButton_);
            return 0;
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Invalidate();
        break;
    case WM_UPDATEUISTATE: {
        // The base goes first so that the repaint sees the new focus display state.
        const LRESULT result = TWinControl::WndProc(Msg, WParam, LParam);
        Invalidate();
        return result;
    }
    case WM_CAPTURECHANGED:
        // The press ends without a release here (a message box, say): stop repeating.
        if (reinterpret_cast<HWND>(LParam) != Handle() && pressed_ != sbNone) {
            StopRepeat();
            pressed_ = sbNone;
            mouseOverPressed_ = false;
            Invalidate();
        }
        break;
    case WM_TIMER:
        if (WParam == RepeatTimer) {
            // A tick already queued when the timer was killed can still arrive, and must not
            // click.
            if (!repeating_ || pressed_ == sbNone) {
                StopRepeat();
                return 0;
            }
            // Setting the same timer again replaces the first delay of 400 ms with 100 ms: clicks
            // fall at about 0, 400, 500 and 600 ms. Done before the click, because the handler may
            // end the press and the timer must not be restarted after that.
            SetTimer(Handle(), RepeatTimer, RepeatInterval, nullptr);
            if (mouseOverPressed_)
                ClickPart(pressed_);
            return 0;
        }
        break;
    }
    return TWinControl::WndProc(Msg, WParam, LParam);
}
