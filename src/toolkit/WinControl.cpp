// The windowed control's handle: its creation, window procedure and the reflection of the
// notifications its parent receives.

#include "toolkit/Controls.h"

#include "toolkit/SysUtils.h"

#include <utility>

// ---- TWinControl

TWinControl* TWinControl::creating_ = nullptr;

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

// The children are detached before the window goes, so their objects outlive this one. Derived
// parts are already destroyed here, so messages sent while the window is torn down reach only
// TWinControl's own handlers.
TWinControl::~TWinControl()
{
    BeforeDestruction();
    // SetParent(nullptr) has to take the child out of controls_, or this loop would not end. The
    // last child is fetched afresh each turn because the list shrinks underneath.
    while (!controls_.empty())
        controls_.back()->SetParent(nullptr);
    if (window_)
        DestroyHandle();
}

// Asking for the handle is what makes the window, and through CreateParams the windows of all
// parents above it. Code that must not create one tests window_ instead.
HWND TWinControl::Handle()
{
    if (!window_)
        CreateHandle();
    return window_.Get();
}

void TWinControl::CreateParams(TCreateParams& Params)
{
    Params.Caption = Caption();
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (Visible())
        Params.Style |= WS_VISIBLE;
    if (!Enabled())
        Params.Style |= WS_DISABLED;
    if (TabStop())
        Params.Style |= WS_TABSTOP;
    // Window coordinates are scaled; WndProc turns them back with UnscaledRect when the window
    // moves, so the control's own fields stay unscaled.
    const RECT bounds = ScaledBoundsRect();
    Params.X = bounds.left;
    Params.Y = bounds.top;
    Params.Width = bounds.right - bounds.left;
    Params.Height = bounds.bottom - bounds.top;
    if (Parent())
        Params.WndParent = Parent()->Handle();
    Params.WinClassName = ClassNameOf(*this);
}

// The first registration under a name wins: a later control with the same class name but another
// ClassStyle gets the style registered first. No background brush is set, as WM_ERASEBKGND is
// answered without erasing.
void TWinControl::RegisterWindowClass(const TCreateParams& Params)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring className = Wide(Params.WinClassName);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, className.c_str(), &existing))
        return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = Params.ClassStyle;
    windowClass.lpfnWndProc = &TWinControl::WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = className.c_str();
    if (!RegisterClassExW(&windowClass))
        RaiseLastOSError("RegisterClassExW");
}

namespace {

// A child window gets an id that no sibling has: a measure request names its control by id alone.
HMENU UnusedChildId(const TCreateParams& params)
{
    // For a window that is not a child, this argument of CreateWindowExW is a menu, so null means
    // none.
    if (!(params.Style & WS_CHILD) || !params.WndParent)
        return nullptr;
    // Takes the lowest free id: with siblings 1 and 2 present the new child gets 3, and an id is
    // free again once its window is gone. Zero is left out because ReflectToChild reads it as no
    // control.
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
    if (window_)
        return;
    RegisterWindowClass(params);
    // Creations can nest when a handler makes another control's window, so the outer value is
    // saved and put back. ReflectToChild needs it for measure requests that arrive before
    // CreateWindowExW returns.
    TWinControl* const outer = std::exchange(creating_, this);
    HWND window = CreateWindowExW(params.ExStyle, Wide(params.WinClassName).c_str(),
                                  Wide(params.Caption).c_str(), params.Style, params.X, params.Y,
                                  params.Width, params.Height, params.WndParent,
                                  UnusedChildId(params), GetModuleHandleW(nullptr), this);
    creating_ = outer;
    if (!window) {
        // A creation that failed has destroyed whatever window it began.
        window_.Detach();
        // Taking the error out of the field keeps a later attempt from raising it again.
        if (std::exception_ptr error = std::exchange(createError_, nullptr))
            std::rethrow_exception(error);
        RaiseLastOSError("CreateWindowExW");
    }
    // Runs only once window_ is set: each child's CreateParams asks for this handle, and would
    // otherwise start creating it again.
    for (TControl* control : controls_)
        if (auto* windowed = dynamic_cast<TWinControl*>(control))
            windowed->HandleNeeded();
    UpdateTabOrder();
    Realign();
}

// Only windows go; the child objects stay in controls_, which is how CreateHandle can make their
// windows again.
void TWinControl::DestroyHandle()
{
    if (!window_)
        return;
    // Destroying the window destroys the child windows; WM_NCDESTROY clears each handle.
    window_.Reset();
}

void TWinControl::RecreateWnd()
{
    if (!window_)
        return;
    // Has to be read before the window is destroyed. It is false as well when a parent is hidden.
    const bool showing = IsWindowVisible(window_.Get()) != FALSE;
    DestroyHandle();
    CreateHandle();
    if (showing)
        ShowAgain();
}

void TWinControl::ShowAgain()
{
    // Shows the window without activating it, so recreating a control does not pull activation
    // from another window.
    ShowWindow(window_.Get(), SW_SHOWNA);
}

// Calls the handler directly, past the message queue and WindowProcedure, so an exception reaches
// the caller.
LRESULT TWinControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return WndProc(Msg, WParam, LParam);
}

LRESULT CALLBACK TWinControl::WindowProcedure(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_NCCREATE) {
        auto* control =
            static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
        // Stored before CreateWindowExW returns, so that handlers running during creation already
        // find the handle.
        control->window_ = WindowHandle(Window);
        SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    }
    auto* control = reinterpret_cast<TWinControl*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
    // Some messages, such as WM_GETMINMAXINFO for a top-level window, come before WM_NCCREATE and
    // have no control yet.
    if (!control)
        return DefWindowProcW(Window, Msg, WParam, LParam);
    if (Msg == WM_NCDESTROY) {
        // A system class under a toolkit class frees its own data here.
        const LRESULT result =
            Guarded(LRESULT{0}, [&] { return control->DefaultHandler(Msg, WParam, LParam); });
        SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
        // Gone already: the handle is let go, not destroyed again.
        control->window_.Detach();
        control->ReleaseAccessible();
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
            // These are the results that make CreateWindowExW give up and return null; the
            // exception itself must not cross the system's call.
            return Msg == WM_NCCREATE ? FALSE : -1;
        }
    }
    return Guarded(LRESULT{0}, [&] { return control->WndProc(Msg, WParam, LParam); });
}

LRESULT TWinControl::DefaultHandler(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return DefWindowProcW(window_.Get(), Msg, WParam, LParam);
}

LRESULT TWinControl::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // The focused child has first claim; what it takes never reaches the switch.
    if (LRESULT result = 0; focusedChild_ && HandleChildFocus(Msg, WParam, result))
        return result;
    switch (Msg) {
    case WM_GETOBJECT:
        // Object ids are negative 32-bit numbers that may arrive without sign extension, hence the
        // narrowing before the comparison.
        if (static_cast<LONG>(LParam) == OBJID_CLIENT)
            return AccessibleObject(WParam, LParam);
        break;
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
        // A minimised window reports a placeholder position, which must not overwrite the
        // control's bounds.
        if (!IsIconic(window_.Get()) &&
            !(position->flags & SWP_NOSIZE && position->flags & SWP_NOMOVE)) {
            RECT bounds{};
            GetWindowRect(window_.Get(), &bounds);
            // A child's bounds count from its parent's client area: screen position (130, 250)
            // under a client origin of (100, 200) becomes (30, 50). The style is tested because
            // GetParent also returns the owner of a popup.
            if (HWND parent = GetParent(window_.Get());
                parent && (GetWindowLongW(window_.Get(), GWL_STYLE) & WS_CHILD))
                MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&bounds), 2);
            UpdateBoundsFields(UnscaledRect(bounds));
            Realign();
        }
        // Goes on to the default handling, which sends WM_SIZE and WM_MOVE from this message.
        break;
    }
    case WM_CONTEXTMENU:
        // The default handling passes this message up from child windows, so the window named may
        // not be this one.
        if (reinterpret_cast<HWND>(WParam) == window_.Get()) {
            ContextMenu(LParam);
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(LParam) != window_.Get())
            mouseCapture_ = nullptr;
        break;
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(WParam) == window_.Get() && LOWORD(LParam) == HTCLIENT &&
            SetCursorOver())
            return TRUE;
        break;
    case WM_MOUSELEAVE:
        // A leave request is used up once delivered; clearing the flag records that a new one is
        // needed.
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
        // The range covers movement and the left, right and middle buttons; the wheel lies above
        // it and gets the default handling.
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

// Looks at direct children only, and compares window_ rather than Handle() so that a search
// creates no windows.
TWinControl* TWinControl::WindowedChild(HWND Window) const
{
    if (!Window)
        return nullptr;
    for (TControl* control : controls_)
        if (auto* windowed = dynamic_cast<TWinControl*>(control);
            windowed && windowed->window_.Get() == Window)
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
            child = WindowedChild(GetDlgItem(window_.Get(), static_cast<int>(id)));
        break;
    }
    if (!child)
        return false;
    // The offset lets the child tell its own reflected notification from one sent by a child of
    // its own.
    Result = child->Perform(CN_BASE + Msg, WParam, LParam);
    // True means a child was found and asked, even if its answer is zero; the parent then skips
    // the default handling.
    return true;
}
