#include "toolkit/Controls.h"

#include "toolkit/Menus.h"
#include "toolkit/SysUtils.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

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
    if (GetKeyState(VK_MENU) < 0)
        shift.Include(ssAlt);
    return shift;
}

// ---- TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner)
{
    font_.OnChange = [this](TObject*) { FontChanged(); };
}

TControl::~TControl()
{
    BeforeDestruction();
    SetParent(nullptr);
}

void TControl::SetParent(TWinControl* Value)
{
    if (Value == parent_)
        return;
    if (parent_)
        parent_->RemoveControl(this);
    if (Value)
        Value->InsertControl(this);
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
        InvalidateRect(window, &OldBounds, FALSE);
        const RECT bounds = BoundsRect();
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
        const RECT bounds = BoundsRect();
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

void TControl::DeliverMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && leftPressed_) {
        leftPressed_ = false;
        if (X >= 0 && Y >= 0 && X < width_ && Y < height_)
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

// ---- TGraphicControl

void TGraphicControl::PaintTo(HDC DC)
{
    TCanvasBorrow borrow(canvas_, DC);
    Paint();
}

// ---- TWinControl

TWinControl* TWinControl::creating_ = nullptr;

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl()
{
    BeforeDestruction();
    while (!controls_.empty())
        controls_.back()->SetParent(nullptr);
    if (handle_)
        DestroyHandle();
}

HWND TWinControl::Handle()
{
    if (!handle_)
        CreateHandle();
    return handle_;
}

void TWinControl::InsertControl(TControl* AControl)
{
    controls_.push_back(AControl);
    AControl->parent_ = this;
    if (auto* windowed = dynamic_cast<TWinControl*>(AControl)) {
        tabList_.push_back(windowed);
        if (handle_ && !windowed->IsLoading()) {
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
    if (handle_ && !IsDestroying() && AControl->Visible()) {
        const RECT bounds = AControl->BoundsRect();
        InvalidateRect(handle_, &bounds, FALSE);
    }
    if (mouseCapture_ == AControl)
        mouseCapture_ = nullptr;
    if (mouseOver_ == AControl)
        mouseOver_ = nullptr;
    std::erase(controls_, AControl);
    std::erase(tabList_, AControl);
    AControl->parent_ = nullptr;
    if (auto* windowed = dynamic_cast<TWinControl*>(AControl); windowed && windowed->handle_)
        windowed->DestroyHandle();
}

TControl* TWinControl::ControlAtPos(POINT Point) const
{
    for (size_t i = controls_.size(); i-- > 0;) {
        TControl* control = controls_[i];
        if (dynamic_cast<TWinControl*>(control) || !control->Visible() || !control->Enabled())
            continue;
        const RECT bounds = control->BoundsRect();
        if (PtInRect(&bounds, Point))
            return control;
    }
    return nullptr;
}

namespace {

// A minimised window's client area is that of its icon; what counts is the area it has when
// restored: its bounds less the frame its styles give it.
SIZE RestoredFrameSize(HWND window)
{
    RECT frame{};
    const auto style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & ~WS_MINIMIZE;
    const auto exStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
    AdjustWindowRectEx(&frame, style, GetMenu(window) != nullptr, exStyle);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// Top-level windows that are not tool windows report their restored place in work-area
// coordinates.
POINT WorkAreaOffset(HWND window, const RECT& bounds)
{
    if (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)
        return {0, 0};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromRect(&bounds, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return {0, 0};
    return {monitor.rcWork.left - monitor.rcMonitor.left,
            monitor.rcWork.top - monitor.rcMonitor.top};
}

} // namespace

int TWinControl::ClientWidth() const
{
    if (!handle_)
        return Width();
    if (IsIconic(handle_))
        return std::max(0, Width() - static_cast<int>(RestoredFrameSize(handle_).cx));
    RECT client{};
    GetClientRect(handle_, &client);
    return client.right;
}

int TWinControl::ClientHeight() const
{
    if (!handle_)
        return Height();
    if (IsIconic(handle_))
        return std::max(0, Height() - static_cast<int>(RestoredFrameSize(handle_).cy));
    RECT client{};
    GetClientRect(handle_, &client);
    return client.bottom;
}

void TWinControl::SetVisible(bool Value)
{
    if (Value == Visible())
        return;
    TControl::SetVisible(Value);
    if (handle_)
        ShowWindow(handle_, Value ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::SetEnabled(bool Value)
{
    if (Value == Enabled())
        return;
    TControl::SetEnabled(Value);
    if (handle_)
        EnableWindow(handle_, Value);
}

void TWinControl::Invalidate()
{
    if (handle_ && CanPaint())
        InvalidateRect(handle_, nullptr, FALSE);
}

void TWinControl::CreateParams(TCreateParams& Params)
{
    Params.Caption = Caption();
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (Visible())
        Params.Style |= WS_VISIBLE;
    if (!Enabled())
        Params.Style |= WS_DISABLED;
    if (tabStop_)
        Params.Style |= WS_TABSTOP;
    Params.X = Left();
    Params.Y = Top();
    Params.Width = Width();
    Params.Height = Height();
    if (Parent())
        Params.WndParent = Parent()->Handle();
    Params.WinClassName = ClassNameOf(*this);
}

void TWinControl::RegisterWindowClass(const TCreateParams& Params)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExA(instance, Params.WinClassName.c_str(), &existing))
        return;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = Params.ClassStyle;
    windowClass.lpfnWndProc = &TWinControl::WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = Params.WinClassName.c_str();
    if (!RegisterClassExA(&windowClass))
        RaiseLastOSError("RegisterClassExA");
}

namespace {

// A child window gets an id that no sibling has: a measure request names its control by id alone.
HMENU UnusedChildId(const TCreateParams& params)
{
    if (!(params.Style & WS_CHILD) || !params.WndParent)
        return nullptr;
    for (int id = 1; id < 0xFFFF; ++id)
        if (!GetDlgItem(params.WndParent, id))
            return reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id));
    return nullptr;
}

} // namespace

void TWinControl::CreateHandle()
{
    TCreateParams params;
    CreateParams(params);
    // Making the parent's window makes its children's windows, this one among them.
    if (handle_)
        return;
    RegisterWindowClass(params);
    TWinControl* const outer = std::exchange(creating_, this);
    HWND window =
        CreateWindowExA(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(),
                        params.Style, params.X, params.Y, params.Width, params.Height,
                        params.WndParent, UnusedChildId(params), GetModuleHandleA(nullptr), this);
    creating_ = outer;
    if (!window) {
        handle_ = nullptr;
        if (std::exception_ptr error = std::exchange(createError_, nullptr))
            std::rethrow_exception(error);
        RaiseLastOSError("CreateWindowExA");
    }
    for (TControl* control : controls_)
        if (auto* windowed = dynamic_cast<TWinControl*>(control))
            windowed->HandleNeeded();
    UpdateTabOrder();
    Realign();
}

void TWinControl::SetTabStop(bool Value)
{
    if (Value == tabStop_)
        return;
    tabStop_ = Value;
    if (handle_) {
        const LONG style = GetWindowLongA(handle_, GWL_STYLE);
        SetWindowLongA(handle_, GWL_STYLE, Value ? style | WS_TABSTOP : style & ~WS_TABSTOP);
    }
}

int TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    const auto& list = Parent()->tabList_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int Value)
{
    TWinControl* parent = Parent();
    if (!parent)
        return;
    auto& list = parent->tabList_;
    const int count = static_cast<int>(list.size());
    const int index = std::clamp(Value, 0, count - 1);
    std::erase(list, this);
    list.insert(list.begin() + index, this);
    parent->UpdateTabOrder();
}

void TWinControl::UpdateTabOrder()
{
    // The dialog manager walks child windows in z-order: the first in tab order goes on top.
    HWND after = HWND_TOP;
    for (TWinControl* child : tabList_) {
        if (!child->handle_)
            continue;
        SetWindowPos(child->handle_, after, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        after = child->handle_;
    }
}

void TWinControl::DestroyHandle()
{
    if (!handle_)
        return;
    // Destroying the window destroys the child windows; WM_NCDESTROY clears each handle.
    DestroyWindow(handle_);
    handle_ = nullptr;
}

void TWinControl::RecreateWnd()
{
    if (!handle_)
        return;
    const bool showing = IsWindowVisible(handle_) != FALSE;
    DestroyHandle();
    CreateHandle();
    if (showing)
        ShowAgain();
}

void TWinControl::ShowAgain()
{
    ShowWindow(handle_, SW_SHOWNA);
}

LRESULT TWinControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return WndProc(Msg, WParam, LParam);
}

LRESULT CALLBACK TWinControl::WindowProcedure(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_NCCREATE) {
        auto* control =
            static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTA*>(LParam)->lpCreateParams);
        control->handle_ = Window;
        SetWindowLongPtrA(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    }
    auto* control = reinterpret_cast<TWinControl*>(GetWindowLongPtrA(Window, GWLP_USERDATA));
    if (!control)
        return DefWindowProcA(Window, Msg, WParam, LParam);
    if (Msg == WM_NCDESTROY) {
        // A system class under a toolkit class frees its own data here.
        const LRESULT result =
            Guarded(LRESULT{0}, [&] { return control->DefaultHandler(Msg, WParam, LParam); });
        SetWindowLongPtrA(Window, GWLP_USERDATA, 0);
        control->handle_ = nullptr;
        control->mouseCapture_ = nullptr;
        control->mouseOver_ = nullptr;
        control->trackingLeave_ = false;
        return result;
    }
    if (Msg == WM_NCCREATE || Msg == WM_CREATE) {
        // A failure here fails the creation; CreateHandle raises it in place of the platform's
        // own, less telling error.
        try {
            return control->WndProc(Msg, WParam, LParam);
        } catch (...) {
            control->createError_ = std::current_exception();
            return Msg == WM_NCCREATE ? FALSE : -1;
        }
    }
    return Guarded(LRESULT{0}, [&] { return control->WndProc(Msg, WParam, LParam); });
}

LRESULT TWinControl::DefaultHandler(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return DefWindowProcA(handle_, Msg, WParam, LParam);
}

LRESULT TWinControl::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    switch (Msg) {
    case WM_ERASEBKGND:
        // The paint fills the background in its off-screen buffer.
        return 1;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_PRINTCLIENT:
        PaintTo(reinterpret_cast<HDC>(WParam));
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const auto* position = reinterpret_cast<const WINDOWPOS*>(LParam);
        if (!IsIconic(handle_) && !(position->flags & SWP_NOSIZE && position->flags & SWP_NOMOVE)) {
            RECT bounds{};
            GetWindowRect(handle_, &bounds);
            if (HWND parent = GetParent(handle_);
                parent && (GetWindowLongA(handle_, GWL_STYLE) & WS_CHILD))
                MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&bounds), 2);
            UpdateBoundsFields(bounds);
            Realign();
        }
        break;
    }
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(WParam) == handle_) {
            ContextMenu(LParam);
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(LParam) != handle_)
            mouseCapture_ = nullptr;
        break;
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(WParam) == handle_ && LOWORD(LParam) == HTCLIENT &&
            SetCursorOver())
            return TRUE;
        break;
    case WM_MOUSELEAVE:
        trackingLeave_ = false;
        TrackMouseOver(nullptr);
        return 0;
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        if (LRESULT result = 0; ReflectToChild(Msg, WParam, LParam, result))
            return result;
        break;
    default:
        if (Msg >= WM_MOUSEFIRST && Msg <= WM_MBUTTONDBLCLK) {
            RouteMouse(Msg, WParam, LParam);
            // The system's own reaction is wanted only for the context menu; a double click on
            // a minimised window, say, would restore it.
            return Msg == WM_RBUTTONUP ? DefaultHandler(Msg, WParam, LParam) : 0;
        }
        break;
    }
    return DefaultHandler(Msg, WParam, LParam);
}

TWinControl* TWinControl::WindowedChild(HWND Window) const
{
    if (!Window)
        return nullptr;
    for (TControl* control : controls_)
        if (auto* windowed = dynamic_cast<TWinControl*>(control);
            windowed && windowed->handle_ == Window)
            return windowed;
    return nullptr;
}

bool TWinControl::ReflectToChild(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result)
{
    TWinControl* child = nullptr;
    switch (Msg) {
    case WM_COMMAND:
        // Menus and accelerators send no window.
        child = WindowedChild(reinterpret_cast<HWND>(LParam));
        break;
    case WM_DRAWITEM:
        child = WindowedChild(reinterpret_cast<const DRAWITEMSTRUCT*>(LParam)->hwndItem);
        break;
    case WM_MEASUREITEM:
        // No window in the request: it is the child being made, or the one with that id.
        if (creating_ && creating_->Parent() == this)
            child = creating_;
        else if (const UINT id = reinterpret_cast<const MEASUREITEMSTRUCT*>(LParam)->CtlID; id)
            child = WindowedChild(GetDlgItem(handle_, static_cast<int>(id)));
        break;
    }
    if (!child)
        return false;
    Result = child->Perform(CN_BASE + Msg, WParam, LParam);
    return true;
}

void TWinControl::RouteMouse(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    const POINT point{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
    TShiftState shift = ShiftStateFromKeys(WParam);
    TControl* hit = ControlAtPos(point);
    TControl* target = mouseCapture_ ? mouseCapture_ : (hit ? hit : this);
    const POINT local =
        target == this ? point : POINT{point.x - target->Left(), point.y - target->Top()};

    auto press = [&](TMouseButton button, bool doubleClick) {
        if (doubleClick)
            shift.Include(ssDouble);
        mouseCapture_ = target;
        SetCapture(handle_);
        target->DeliverMouseDown(button, shift, local.x, local.y);
        // A double click ends what its press started: the click's handler runs last.
        if (doubleClick && button == mbLeft)
            target->DeliverDblClick();
    };
    auto release = [&](TMouseButton button) {
        const bool buttonsLeft = (WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0;
        if (!buttonsLeft) {
            mouseCapture_ = nullptr;
            if (GetCapture() == handle_)
                ReleaseCapture();
        }
        target->DeliverMouseUp(button, shift, local.x, local.y);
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
    if (Target && !trackingLeave_ && handle_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, handle_, 0};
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
    ::ScreenToClient(handle_, &point);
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
        screen = ClientToScreen(POINT{ClientWidth() / 2, ClientHeight() / 2});
    } else {
        POINT client = screen;
        ::ScreenToClient(handle_, &client);
        if (TControl* hit = ControlAtPos(client); hit && hit->PopupMenu())
            target = hit;
    }
    if (TPopupMenu* menu = target->PopupMenu(); menu && menu->AutoPopup())
        menu->Popup(screen.x, screen.y);
}

void TWinControl::Paint()
{
    const PaintDC paint(handle_);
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
    PaintWindow(DC, ClientRect());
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
        const RECT bounds = graphic->BoundsRect();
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

void TWinControl::Realign()
{
    if (IsLoading())
        return;
    for (TControl* control : controls_)
        if (control->Align() == alClient)
            control->SetBounds(0, 0, ClientWidth(), ClientHeight());
}

void TWinControl::BoundsChanged(const RECT&)
{
    if (!handle_) {
        Realign();
        return;
    }
    if (IsIconic(handle_)) {
        // Moving a minimised window moves its icon: the bounds are those it is restored to.
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        GetWindowPlacement(handle_, &placement);
        const RECT bounds = BoundsRect();
        const POINT offset = WorkAreaOffset(handle_, bounds);
        placement.rcNormalPosition = bounds;
        OffsetRect(&placement.rcNormalPosition, -offset.x, -offset.y);
        placement.flags = 0;
        placement.showCmd = IsWindowVisible(handle_) ? SW_SHOWMINNOACTIVE : SW_HIDE;
        SetWindowPlacement(handle_, &placement);
        Realign();
        return;
    }
    SetWindowPos(handle_, nullptr, Left(), Top(), Width(), Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinControl::TextChanged()
{
    if (handle_)
        SetWindowTextA(handle_, Caption().c_str());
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
