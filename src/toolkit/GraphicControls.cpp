// Windowless controls: painted by their parent window and reached through its mouse routing.

#include "toolkit/Controls.h"

#include "toolkit/Menus.h"

#include <windowsx.h>

// ---- TGraphicControl

void TGraphicControl::PaintTo(HDC DC)
{
    TCanvasBorrow borrow(canvas_, DC);
    Paint();
}

// ---- TWinControl: its windowless children's mouse input and painting

TControl* TWinControl::ControlAtPos(POINT Point) const
{
    for (size_t i = controls_.size(); i-- > 0;) {
        TControl* control = controls_[i];
        if (dynamic_cast<TWinControl*>(control) || !control->Visible() || !control->Enabled())
            continue;
        const RECT bounds = control->ScaledBoundsRect();
        if (PtInRect(&bounds, Point))
            return control;
    }
    return nullptr;
}

void TWinControl::RouteMouse(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    const POINT point{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
    TShiftState shift = ShiftStateFromKeys(WParam);
    TControl* hit = ControlAtPos(point);
    TControl* target = mouseCapture_ ? mouseCapture_ : (hit ? hit : this);
    // Handlers see layout values, like the bounds they move the control by.
    const RECT targetBounds = target == this ? RECT{} : target->ScaledBoundsRect();
    const POINT local{UnscaleValue(point.x - targetBounds.left),
                      UnscaleValue(point.y - targetBounds.top)};

    auto press = [&](TMouseButton button, bool doubleClick) {
        if (doubleClick)
            shift.Include(ssDouble);
        mouseCapture_ = target;
        SetCapture(window_.Get());
        target->DeliverMouseDown(button, shift, local.x, local.y);
        // A double click ends what its press started: the click's handler runs last.
        if (doubleClick && button == mbLeft)
            target->DeliverDblClick();
    };
    auto release = [&](TMouseButton button) {
        const bool buttonsLeft = (WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0;
        if (!buttonsLeft) {
            mouseCapture_ = nullptr;
            if (GetCapture() == window_.Get())
                ReleaseCapture();
        }
        const RECT area = target == this ? ScaledClientRect() : targetBounds;
        target->DeliverMouseUp(button, shift, local.x, local.y, PtInRect(&area, point) != FALSE);
    };

    switch (Msg) {
    case WM_MOUSEMOVE:
        TrackMouseOver(hit ? hit : this);
        target->DeliverMouseMove(shift, local.x, local.y);
        break;
    case WM_LBUTTONDOWN:
        press(mbLeft, false);
        break;
    case WM_LBUTTONDBLCLK:
        press(mbLeft, true);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        press(mbRight, Msg == WM_RBUTTONDBLCLK);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        press(mbMiddle, Msg == WM_MBUTTONDBLCLK);
        break;
    case WM_LBUTTONUP:
        release(mbLeft);
        break;
    case WM_RBUTTONUP:
        release(mbRight);
        break;
    case WM_MBUTTONUP:
        release(mbMiddle);
        break;
    }
}

void TWinControl::TrackMouseOver(TControl* Target)
{
    if (Target && !trackingLeave_ && window_.Get()) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_.Get(), 0};
        trackingLeave_ = TrackMouseEvent(&track) != FALSE;
    }
    if (Target == mouseOver_)
        return;
    TControl* previous = mouseOver_;
    mouseOver_ = Target;
    if (previous)
        previous->DeliverMouseLeave();
    if (Target)
        Target->DeliverMouseEnter();
}

bool TWinControl::SetCursorOver()
{
    POINT point{};
    GetCursorPos(&point);
    ::ScreenToClient(window_.Get(), &point);
    TControl* control = mouseCapture_ ? mouseCapture_ : ControlAtPos(point);
    if (!control)
        control = this;
    if (control->Cursor() == crDefault)
        return false;
    ::SetCursor(LoadCursor(nullptr, control->Cursor() == crHandPoint ? IDC_HAND : IDC_ARROW));
    return true;
}

void TWinControl::ContextMenu(LPARAM LParam)
{
    POINT screen{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
    TControl* target = this;
    if (screen.x == -1 && screen.y == -1) {
        // From the keyboard: open at the middle of the window.
        const RECT client = ScaledClientRect();
        screen = POINT{client.right / 2, client.bottom / 2};
        ::ClientToScreen(window_.Get(), &screen);
    } else {
        POINT client = screen;
        ::ScreenToClient(window_.Get(), &client);
        if (TControl* hit = ControlAtPos(client); hit && hit->PopupMenu())
            target = hit;
    }
    if (TPopupMenu* menu = target->PopupMenu(); menu && menu->AutoPopup())
        menu->Popup(screen.x, screen.y);
}

void TWinControl::Paint()
{
    const PaintDC paint(window_.Get());
    HDC dc = paint.Get();
    const RECT& update = paint.Update();
    const int width = update.right - update.left;
    const int height = update.bottom - update.top;
    if (width <= 0 || height <= 0)
        return;
    // Painted off-screen: the background and the windowless children reach the screen in a single
    // copy, so transparent text over a picture never flickers. Making the buffer costs more than
    // painting a clock tick's line, so a small one is kept for the next paint; a large one goes,
    // so that an idle window holds no screenful of pixels.
    constexpr long KeptBufferPixels = 128L * 256;
    if (!paintBuffer_ || paintBuffer_->Width() < width || paintBuffer_->Height() < height)
        paintBuffer_ = std::make_unique<OffscreenBuffer>(dc, width, height);
    HDC buffer = paintBuffer_->DC();
    {
        SavedDC state(buffer);
        SetViewportOrgEx(buffer, -update.left, -update.top, nullptr);
        PaintWindow(buffer, update);
    }
    BitBlt(dc, update.left, update.top, width, height, buffer, 0, 0, SRCCOPY);
    if (long(paintBuffer_->Width()) * paintBuffer_->Height() > KeptBufferPixels)
        paintBuffer_.reset();
}

void TWinControl::PaintTo(HDC DC)
{
    PaintWindow(DC, ScaledClientRect());
}

void TWinControl::PaintWindow(HDC DC, const RECT& Update)
{
    // The DC's own brush: painting makes no brush of its own.
    {
        SavedDC state(DC);
        SelectObject(DC, GetStockObject(DC_BRUSH));
        SetDCBrushColor(DC, ColorToRGB(Color()));
        PatBlt(DC, Update.left, Update.top, Update.right - Update.left, Update.bottom - Update.top,
               PATCOPY);
    }
    for (TControl* control : controls_) {
        auto* graphic = dynamic_cast<TGraphicControl*>(control);
        if (!graphic || !graphic->Visible())
            continue;
        const RECT bounds = graphic->ScaledBoundsRect();
        RECT visible{};
        if (!IntersectRect(&visible, &bounds, &Update))
            continue;
        SavedDC state(DC);
        POINT origin{};
        GetViewportOrgEx(DC, &origin);
        SetViewportOrgEx(DC, origin.x + bounds.left, origin.y + bounds.top, nullptr);
        // In the child's own coordinates now: clip to what of it is to be painted.
        IntersectClipRect(DC, visible.left - bounds.left, visible.top - bounds.top,
                          visible.right - bounds.left, visible.bottom - bounds.top);
        graphic->PaintTo(DC);
    }
}
