/*
 * Keeps the position, parent, font, colour and state of controls in layout values, and carries
 * changes through to the screen. A setter such as SetBounds or SetCaption returns early on an
 * unchanged value, otherwise stores it and calls a virtual reaction (BoundsChanged, TextChanged),
 * so the reaction sees the new fields. A windowless control reacts by invalidating its area in the
 * parent's window, a windowed one by changing its own window. The DPI is read upwards from the
 * topmost parent, and a change of it travels down through CurrentPPIChanged. A parent keeps its
 * children in two lists, one of them in tab order, which InsertControl and RemoveControl must keep
 * in step.
 */
#include "toolkit/Controls.h"

#include "toolkit/Menus.h"

#include <algorithm>

TShiftState ShiftStateFromKeys(WPARAM keys)
{
    TShiftState shift;
    if (keys & MK_SHIFT)
        shift.Include(ssShift);
    if (keys & MK_CONTROL)
        shift.Include(ssCtrl);
    if (keys & MK_LBUTTON)
        shift.Include(ssLeft);
    if (keys & MK_RBUTTON)
        shift.Include(ssRight);
    if (keys & MK_MBUTTON)
        shift.Include(ssMiddle);
    // The MK_ flags of a mouse message have no bit for Alt, so it is asked of the keyboard.
    // GetKeyState sets the high bit of its SHORT while a key is down, which makes the value
    // negative.
    if (GetKeyState(VK_MENU) < 0)
        shift.Include(ssAlt);
    return shift;
}

TShiftState KeyboardShiftState()
{
    TShiftState shift;
    if (GetKeyState(VK_SHIFT) < 0)
        shift.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0)
        shift.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0)
        shift.Include(ssAlt);
    return shift;
}

// ---- TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), currentPPI_(ScreenPixelsPerInch())
{
    // FontChanged runs from here only once the font's resolution equals CurrentPPI, so its size
    // adjustment never measures with a font at another DPI.
    font_.OnChange = [this](TObject*) {
        // A font assigned from another control keeps showing at this control's DPI.
        if (font_.PixelsPerInch() != CurrentPPI())
            font_.SetPixelsPerInch(CurrentPPI());
        else
            FontChanged();
    };
}

TControl::~TControl()
{
    BeforeDestruction();
    // The parent's lists hold plain pointers, so the control must leave them before it is gone. In
    // this destructor the object is no longer a TWinControl, so the cast in RemoveControl gives
    // null and no window is destroyed from here.
    SetParent(nullptr);
}

// parent_ is not written here but by RemoveControl and InsertControl. The font's resolution serves
// as the record of the DPI the control was last shown at: moving from a 96 dpi parent to one at
// 144 finds 96 in the font and calls CurrentPPIChanged.
void TControl::SetParent(TWinControl* Value)
{
    if (Value == parent_)
        return;
    if (parent_)
        parent_->RemoveControl(this);
    if (Value)
        Value->InsertControl(this);
    if (CurrentPPI() != font_.PixelsPerInch())
        CurrentPPIChanged();
}

int TControl::CurrentPPI() const
{
    // A control's own currentPPI_ counts only while it has no parent.
    return parent_ ? parent_->CurrentPPI() : currentPPI_;
}

void TControl::SetCurrentPPI(int Value)
{
    if (Value <= 0 || Value == currentPPI_)
        return;
    currentPPI_ = Value;
    CurrentPPIChanged();
}

void TControl::CurrentPPIChanged()
{
    font_.SetPixelsPerInch(CurrentPPI());
}

// Width and height are scaled on their own and added to the scaled corner, so controls of equal
// size stay equal in pixels wherever they stand. At 144 dpi, {10, 20, 110, 60} becomes {15, 30,
// 165, 90}.
RECT TControl::ScaledRect(const RECT& Bounds) const
{
    const int left = ScaleValue(Bounds.left);
    const int top = ScaleValue(Bounds.top);
    return {left, top, left + ScaleValue(Bounds.right - Bounds.left),
            top + ScaleValue(Bounds.bottom - Bounds.top)};
}

RECT TControl::UnscaledRect(const RECT& Pixels) const
{
    const int left = UnscaleValue(Pixels.left);
    const int top = UnscaleValue(Pixels.top);
    return {left, top, left + UnscaleValue(Pixels.right - Pixels.left),
            top + UnscaleValue(Pixels.bottom - Pixels.top)};
}

RECT TControl::ScaledBoundsRect() const
{
    // Filling the parent means its whole client area, whatever the rounding of the two sizes.
    if (align_ == alClient && parent_)
        return parent_->ScaledClientRect();
    return ScaledRect(BoundsRect());
}

RECT TControl::ScaledClientRect() const
{
    const RECT bounds = ScaledBoundsRect();
    return {0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_)
        return;
    const RECT old = BoundsRect();
    UpdateBoundsFields(RECT{ALeft, ATop, ALeft + AWidth, ATop + AHeight});
    BoundsChanged(old);
}

void TControl::UpdateBoundsFields(const RECT& Bounds)
{
    left_ = Bounds.left;
    top_ = Bounds.top;
    width_ = Bounds.right - Bounds.left;
    height_ = Bounds.bottom - Bounds.top;
}

void TControl::BoundsChanged(const RECT& OldBounds)
{
    if (parent_ && parent_->HandleAllocated() && visible_ && CanPaint()) {
        HWND window = parent_->Handle();
        // The old place comes from ScaledRect, since ScaledBoundsRect would give the parent's
        // client area for an alClient control, not where it was. Both places need painting: the
        // old one to uncover what was behind.
        const RECT old = ScaledRect(OldBounds);
        InvalidateRect(window, &old, FALSE);
        const RECT bounds = ScaledBoundsRect();
        InvalidateRect(window, &bounds, FALSE);
    }
}

void TControl::SetAlign(TAlign Value)
{
    if (Value == align_)
        return;
    align_ = Value;
    if (parent_)
        parent_->Realign();
}

void TControl::SetVisible(bool Value)
{
    if (Value == visible_)
        return;
    // A windowless control's Invalidate does nothing while visible_ is false. Hiding therefore has
    // to invalidate before the field changes, and showing after it.
    if (visible_)
        Invalidate();
    visible_ = Value;
    Invalidate();
}

void TControl::SetEnabled(bool Value)
{
    if (Value == enabled_)
        return;
    enabled_ = Value;
    Invalidate();
}

void TControl::SetCaption(std::string_view Value)
{
    if (Value == caption_)
        return;
    caption_ = Value;
    TextChanged();
}

void TControl::TextChanged()
{
    AdjustSize();
    Invalidate();
}

void TControl::FontChanged()
{
    AdjustSize();
    Invalidate();
}

void TControl::SetColor(TColor Value)
{
    if (Value == color_)
        return;
    color_ = Value;
    ColorChanged();
}

void TControl::ColorChanged()
{
    Invalidate();
}

void TControl::SetPopupMenu(TPopupMenu* Value)
{
    if (Value == popupMenu_)
        return;
    popupMenu_ = Value;
    // The control does not own the menu. Notification clears the pointer when the menu is removed,
    // and compares it first, so the removal of a menu replaced earlier changes nothing.
    if (Value)
        Value->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == popupMenu_)
        popupMenu_ = nullptr;
}

void TControl::Invalidate()
{
    if (parent_ && parent_->HandleAllocated() && visible_ && CanPaint() &&
        !parent_->IsDestroying()) {
        const RECT bounds = ScaledBoundsRect();
        InvalidateRect(parent_->Handle(), &bounds, FALSE);
    }
}

void TControl::Update()
{
    if (parent_)
        parent_->Update();
}

POINT TControl::ClientOrigin() const
{
    POINT origin{left_, top_};
    if (parent_) {
        const POINT parentOrigin = parent_->ClientOrigin();
        origin.x += parentOrigin.x;
        origin.y += parentOrigin.y;
    }
    return origin;
}

POINT TControl::ClientToScreen(POINT Point) const
{
    const POINT origin = ClientOrigin();
    return {Point.x + origin.x, Point.y + origin.y};
}

POINT TControl::ScreenToClient(POINT Point) const
{
    const POINT origin = ClientOrigin();
    return {Point.x - origin.x, Point.y - origin.y};
}

void TControl::Loaded()
{
    TComponent::Loaded();
    AdjustSize();
}

void TControl::DeliverMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft)
        leftPressed_ = true;
    MouseDown(Button, Shift, X, Y);
}

void TControl::DeliverMouseMove(TShiftState Shift, int X, int Y)
{
    MouseMove(Shift, X, Y);
}

void TControl::DeliverMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y, bool Inside)
{
    if (Button == mbLeft && leftPressed_) {
        // Cleared before Click, so a handler that runs its own message loop does not find the
        // press still pending. A click needs a left press and a release inside this control, and
        // comes before MouseUp.
        leftPressed_ = false;
        if (Inside)
            Click();
    }
    MouseUp(Button, Shift, X, Y);
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TControl::MouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

// ---- TWinControl: children, bounds, tab order

void TWinControl::InsertControl(TControl* AControl)
{
    // Duplicates are not checked for here; SetParent prevents them by ignoring the same parent and
    // removing the control from the old one first.
    controls_.push_back(AControl);
    tabList_.push_back(AControl);
    // Set before the calls below, because Invalidate and the DPI lookup go through parent_.
    AControl->parent_ = this;
    if (auto* windowed = dynamic_cast<TWinControl*>(AControl)) {
        if (window_ && !windowed->IsLoading()) {
            windowed->HandleNeeded();
            UpdateTabOrder();
        }
    } else {
        AControl->Invalidate();
    }
    if (AControl->Align() != alNone)
        Realign();
}

void TWinControl::RemoveControl(TControl* AControl)
{
    // Repaint where the control was, unless this window goes too.
    if (window_ && !IsDestroying() && AControl->Visible()) {
        // The bounds must be taken while parent_ is still set, since the parent supplies the DPI.
        const RECT bounds = AControl->ScaledBoundsRect();
        InvalidateRect(window_.Get(), &bounds, FALSE);
    }
    // These pointers do not own the child; left set, later mouse or focus handling would reach a
    // control that is no longer here.
    if (mouseCapture_ == AControl)
        mouseCapture_ = nullptr;
    if (mouseOver_ == AControl)
        mouseOver_ = nullptr;
    if (focusedChild_ == AControl)
        focusedChild_ = nullptr;
    std::erase(controls_, AControl);
    std::erase(tabList_, AControl);
    AControl->parent_ = nullptr;
    if (auto* windowed = dynamic_cast<TWinControl*>(AControl); windowed && windowed->window_.Get())
        windowed->DestroyHandle();
}

namespace {

// A minimised window's client area is that of its icon; what counts is the area it has when
// restored: its bounds less the frame its styles give it.
SIZE RestoredFrameSize(HWND window)
{
    RECT frame{};
    const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & ~WS_MINIMIZE;
    const auto exStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
    // An empty rectangle grows outwards by the frame, so left and top turn negative and the
    // differences give the whole frame: {-8, -31, 8, 8} means 16 by 39 pixels.
    AdjustWindowRectEx(&frame, style, GetMenu(window) != nullptr, exStyle);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// Top-level windows that are not tool windows report their restored place in work-area
// coordinates.
POINT WorkAreaOffset(HWND window, const RECT& bounds)
{
    if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)
        return {0, 0};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromRect(&bounds, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return {0, 0};
    // A 40 pixel taskbar at the top of the monitor gives {0, 40}, one at the bottom {0, 0}. The
    // caller subtracts this, so screen row 100 becomes work-area row 60 in the first case.
    return {monitor.rcWork.left - monitor.rcMonitor.left,
            monitor.rcWork.top - monitor.rcMonitor.top};
}

} // namespace

int TWinControl::ClientWidth() const
{
    if (!window_)
        return Width();
    // The frame is in pixels, the width in layout values. At 144 dpi a 24 pixel frame counts as
    // 16, so a width of 400 leaves 384.
    if (IsIconic(window_.Get()))
        return std::max(0, Width() - UnscaleValue(RestoredFrameSize(window_.Get()).cx));
    return UnscaleValue(ScaledClientRect().right);
}

int TWinControl::ClientHeight() const
{
    if (!window_)
        return Height();
    if (IsIconic(window_.Get()))
        return std::max(0, Height() - UnscaleValue(RestoredFrameSize(window_.Get()).cy));
    return UnscaleValue(ScaledClientRect().bottom);
}

RECT TWinControl::ScaledClientRect() const
{
    // ClientWidth and ClientHeight call this method only for a window that exists and is not
    // minimised. Those are the cases not sent back to them here, so the two conditions must stay
    // matched or the calls recurse without end.
    if (!window_ || IsIconic(window_.Get()))
        return {0, 0, ScaleValue(ClientWidth()), ScaleValue(ClientHeight())};
    RECT client{};
    GetClientRect(window_.Get(), &client);
    return client;
}

void TWinControl::CurrentPPIChanged()
{
    TControl::CurrentPPIChanged();
    for (TControl* control : controls_) {
        control->CurrentPPIChanged();
        auto* windowed = dynamic_cast<TWinControl*>(control);
        if (windowed && windowed->window_.Get()) {
            const RECT bounds = windowed->ScaledBoundsRect();
            // The layout bounds are unchanged, so SetBounds would return early; the window is
            // moved directly to the new pixel bounds. Windowless children have no window to move
            // and are covered by the Invalidate at the end.
            SetWindowPos(windowed->window_.Get(), nullptr, bounds.left, bounds.top,
                         bounds.right - bounds.left, bounds.bottom - bounds.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    Invalidate();
}

void TWinControl::SetVisible(bool Value)
{
    if (Value == Visible())
        return;
    TControl::SetVisible(Value);
    // SW_SHOWNA shows the window without activating it, so the focus stays where it is.
    if (window_)
        ShowWindow(window_.Get(), Value ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::SetEnabled(bool Value)
{
    if (Value == Enabled())
        return;
    TControl::SetEnabled(Value);
    if (window_)
        EnableWindow(window_.Get(), Value);
}

void TWinControl::Invalidate()
{
    if (window_ && CanPaint())
        InvalidateRect(window_.Get(), nullptr, FALSE);
}

void TControl::SetTabStop(bool Value)
{
    tabStop_ = Value;
}

void TWinControl::SetTabStop(bool Value)
{
    if (Value == TabStop())
        return;
    TControl::SetTabStop(Value);
    if (window_) {
        const LONG style = GetWindowLongW(window_.Get(), GWL_STYLE);
        SetWindowLongW(window_.Get(), GWL_STYLE, Value ? style | WS_TABSTOP : style & ~WS_TABSTOP);
    }
}

int TControl::TabOrder() const
{
    if (!Parent())
        return -1;
    const auto& list = Parent()->tabList_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TControl::SetTabOrder(int Value)
{
    TWinControl* parent = Parent();
    if (!parent)
        return;
    auto& list = parent->tabList_;
    const int count = static_cast<int>(list.size());
    // The range is taken before the removal, when the list still holds this control and count is
    // at least 1. With A, B, C, moving A to 2 leaves B, C and inserts at the end: B, C, A. A value
    // of 9 is also cut to 2, and -5 to 0.
    const int index = std::clamp(Value, 0, count - 1);
    std::erase(list, this);
    list.insert(list.begin() + index, this);
    parent->UpdateTabOrder();
}

void TWinControl::UpdateTabOrder()
{
    // The dialog manager walks child windows in z-order: the first in tab order goes on top.
    HWND after = HWND_TOP;
    for (TControl* control : tabList_) {
        auto* child = dynamic_cast<TWinControl*>(control);
        if (!child || !child->window_.Get())
            continue;
        // Each window goes directly behind the one placed before it, and children without a window
        // are skipped. The flags leave position, size and activation alone.
        SetWindowPos(child->window_.Get(), after, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        after = child->window_.Get();
    }
}

void TWinControl::Realign()
{
    // While loading, the sizes may not be final; Loaded lays the children out afterwards.
    if (IsLoading())
        return;
    for (TControl* control : controls_)
        if (control->Align() == alClient)
            control->SetBounds(0, 0, ClientWidth(), ClientHeight());
}

void TWinControl::BoundsChanged(const RECT&)
{
    if (!window_) {
        Realign();
        return;
    }
    if (IsIconic(window_.Get())) {
        // Moving a minimised window moves its icon: the bounds are those it is restored to.
        WINDOWPLACEMENT placement{};
        // GetWindowPlacement fails unless the length is set. Reading the placement first also
        // keeps the fields that are not changed below.
        placement.length = sizeof placement;
        GetWindowPlacement(window_.Get(), &placement);
        const RECT bounds = ScaledBoundsRect();
        const POINT offset = WorkAreaOffset(window_.Get(), bounds);
        placement.rcNormalPosition = bounds;
        OffsetRect(&placement.rcNormalPosition, -offset.x, -offset.y);
        placement.flags = 0;
        // SetWindowPlacement applies a show state too: this one keeps the window minimised, or
        // hidden if it was, without activating it.
        placement.showCmd = IsWindowVisible(window_.Get()) ? SW_SHOWMINNOACTIVE : SW_HIDE;
        SetWindowPlacement(window_.Get(), &placement);
        // The client size of a minimised window is worked out from the bounds, so the children can
        // be laid out for the restored size now.
        Realign();
        return;
    }
    const RECT bounds = ScaledBoundsRect();
    // SWP_NOZORDER keeps the stacking that UpdateTabOrder gave the windows.
    SetWindowPos(window_.Get(), nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                 bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinControl::TextChanged()
{
    if (window_)
        SetWindowTextW(window_.Get(), Wide(Caption()).c_str());
}

void TWinControl::ColorChanged()
{
    Invalidate();
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    Realign();
}
