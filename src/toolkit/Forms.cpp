#include "toolkit/Forms.h"

#include "toolkit/OnDemand.h"
#include "toolkit/SysUtils.h"
#include "toolkit/WorkArea.h"

#include <algorithm>
#include <exception>
#include <vector>

TApplication* Application = nullptr;

namespace {
constexpr UINT CM_RELEASE = WM_APP + 0x100;

int ShowCommand(TWindowState state)
{
    switch (state) {
    case wsMinimized:
        return SW_SHOWMINNOACTIVE;
    case wsMaximized:
        return SW_SHOWMAXIMIZED;
    default:
        return SW_SHOWNORMAL;
    }
}
} // namespace

RECT WithinWorkArea(const RECT& Bounds)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromRect(&Bounds, MONITOR_DEFAULTTONEAREST), &monitor))
        return Bounds;
    const RECT& work = monitor.rcWork;
    const LONG width = std::min(Bounds.right - Bounds.left, work.right - work.left);
    const LONG height = std::min(Bounds.bottom - Bounds.top, work.bottom - work.top);
    const LONG left = std::clamp(Bounds.left, work.left, work.right - width);
    const LONG top = std::clamp(Bounds.top, work.top, work.bottom - height);
    return RECT{left, top, left + width, top + height};
}

void FitToWorkArea(HWND Window)
{
    RECT bounds{};
    if (!GetWindowRect(Window, &bounds))
        return;
    const RECT inside = WithinWorkArea(bounds);
    if (!EqualRect(&inside, &bounds))
        SetWindowPos(Window, nullptr, inside.left, inside.top, inside.right - inside.left,
                     inside.bottom - inside.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- TForm

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner)
{
    TControl::SetVisible(false);
    SetBounds(0, 0, 320, 240);
    icon_.OnChange = [this](TObject*) {
        if (HandleAllocated())
            SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.Handle()));
    };
}

TForm::~TForm()
{
    BeforeDestruction();
}

void TForm::BeginLayout()
{
    SetLoadingState();
}

void TForm::LoadedTree(TComponent* Component)
{
    for (int i = 0; i < Component->ComponentCount(); ++i)
        LoadedTree(Component->Components(i));
    if (Component == this || !Component->IsLoading())
        return;
    // A component that fails to finish loading is shown as an error; the form is still made.
    try {
        Component->Loaded();
    } catch (...) {
        if (!Application)
            throw;
        Application->HandleException(std::current_exception());
    }
}

void TForm::EndLayout()
{
    LoadedTree(this);
    Loaded();
    // OnCreate is an event like any other: its error is shown and the form lives on.
    try {
        DoCreate();
    } catch (...) {
        if (!Application)
            throw;
        Application->HandleException(std::current_exception());
    }
}

void TForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TForm::DoClose(TCloseAction& Action)
{
    if (OnClose)
        OnClose(this, Action);
}

void TForm::SetBorderStyle(TFormBorderStyle Value)
{
    if (Value == borderStyle_)
        return;
    borderStyle_ = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TForm::SetFormStyle(TFormStyle Value)
{
    if (Value == formStyle_)
        return;
    formStyle_ = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TForm::SetAlphaBlend(bool Value)
{
    if (Value == alphaBlend_)
        return;
    alphaBlend_ = Value;
    ApplyLayering();
}

void TForm::SetAlphaBlendValue(BYTE Value)
{
    if (Value == alphaBlendValue_)
        return;
    alphaBlendValue_ = Value;
    ApplyLayering();
}

void TForm::SetClickThrough(bool Value)
{
    if (Value == clickThrough_)
        return;
    clickThrough_ = Value;
    ApplyLayering();
}

void TForm::ApplyLayering()
{
    if (!HandleAllocated())
        return;
    HWND window = Handle();
    const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
    // The platform passes clicks through only a window that is both layered and transparent.
    const LONG transparent = clickThrough_ ? WS_EX_TRANSPARENT : 0;
    if (alphaBlend_ || clickThrough_) {
        const LONG layered = (exStyle & ~WS_EX_TRANSPARENT) | WS_EX_LAYERED | transparent;
        if (layered != exStyle)
            SetWindowLongW(window, GWL_EXSTYLE, layered);
        // A layered window that has no attributes is not drawn at all: rather opaque and taking
        // clicks than gone.
        if (!SetLayeredWindowAttributes(window, 0, alphaBlend_ ? alphaBlendValue_ : 255, LWA_ALPHA))
            SetWindowLongW(window, GWL_EXSTYLE, exStyle & ~(WS_EX_LAYERED | WS_EX_TRANSPARENT));
    } else if (exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) {
        SetWindowLongW(window, GWL_EXSTYLE, exStyle & ~(WS_EX_LAYERED | WS_EX_TRANSPARENT));
        // No longer redirected, the window must paint itself and its frame on the screen again.
        RedrawWindow(window, nullptr, nullptr,
                     RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    }
}

void TForm::SetWindowState(TWindowState Value)
{
    if (Value == windowState_)
        return;
    windowState_ = Value;
    if (HandleAllocated() && Visible())
        ShowWindow(Handle(), ShowCommand(Value));
}

void TForm::SetClientWidth(int Value)
{
    SetWidth(FrameSize().cx + Value);
}

void TForm::SetClientHeight(int Value)
{
    SetHeight(FrameSize().cy + Value);
}

SIZE TForm::FrameSize()
{
    if (HandleAllocated())
        return {Width() - ClientWidth(), Height() - ClientHeight()};
    // No window yet: the frame that the window's style will give it.
    TCreateParams params;
    CreateParams(params);
    RECT frame{};
    AdjustWindowRectEx(&frame, params.Style, FALSE, params.ExStyle);
    return {UnscaleValue(frame.right - frame.left), UnscaleValue(frame.bottom - frame.top)};
}

void TForm::SetVisible(bool Value)
{
    if (Value == Visible())
        return;
    TControl::SetVisible(Value);
    // A form laid out as visible is shown by whoever shows it first (the main form by Run).
    if (IsLoading())
        return;
    if (Value) {
        ShowWindowNow();
        DoShow();
    } else if (HandleAllocated()) {
        ShowWindow(Handle(), SW_HIDE);
    }
}

void TForm::Show()
{
    if (!Visible()) {
        SetVisible(true);
        return;
    }
    ShowWindowNow();
    DoShow();
}

void TForm::ShowWindowNow()
{
    HWND window = Handle();
    if (position_ == poMainFormCenter || (position_ == poScreenCenter && !centred_)) {
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        TForm* main = Application ? Application->MainForm() : nullptr;
        if (position_ == poMainFormCenter && main && main != this && main->HandleAllocated())
            GetWindowRect(main->Handle(), &area);
        const RECT bounds = ScaledBoundsRect();
        int left = area.left + (area.right - area.left - (bounds.right - bounds.left)) / 2;
        int top = area.top + (area.bottom - area.top - (bounds.bottom - bounds.top)) / 2;
        if (position_ == poScreenCenter) {
            left = std::max(left, 0);
            top = std::max(top, 0);
            centred_ = true;
        }
        SetBounds(UnscaleValue(left), UnscaleValue(top), Width(), Height());
    }
    // A dialog opens wholly on the work area of its monitor, whatever its DPI makes of its size.
    if (modal_)
        FitToWorkArea(window);
    ShowWindow(window, ShowCommand(windowState_));
}

void TForm::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    Params.Style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    switch (borderStyle_) {
    case bsNone:
        Params.Style |= WS_POPUP;
        break;
    case bsSingle:
        Params.Style |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_BORDER;
        break;
    case bsSizeable:
        Params.Style |= WS_OVERLAPPEDWINDOW;
        break;
    case bsDialog:
        Params.Style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
        Params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        break;
    case bsToolWindow:
        Params.Style |= WS_CAPTION | WS_SYSMENU;
        Params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    }
    if (!Enabled())
        Params.Style |= WS_DISABLED;
    if (formStyle_ == fsStayOnTop)
        Params.ExStyle |= WS_EX_TOPMOST;
    // Every form is owned by the application's window, which stands for the program.
    Params.WndParent = Application ? Application->Handle() : nullptr;
}

void TForm::CreateHandle()
{
    TWinControl::CreateHandle();
    // Made at the screen's DPI; a window that Windows put on a monitor of another DPI is laid
    // out again at that monitor's.
    if (const int dpi = static_cast<int>(OnDemand::GetDpiForWindow(Handle()));
        dpi && dpi != CurrentPPI()) {
        SetCurrentPPI(dpi);
        BoundsChanged(BoundsRect());
    }
    if (!icon_.Empty())
        SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.Handle()));
    ApplyLayering();
}

void TForm::ShowAgain()
{
    ShowWindowNow();
}

void TForm::Close()
{
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    else if (action == caHide)
        Hide();
    else if (action == caMinimize)
        SetWindowState(wsMinimized);
    else
        PostMessageW(Handle(), CM_RELEASE, 0, 0);
}

TModalResult TForm::ShowModal()
{
    if (Visible() || modal_)
        throw EInvalidOperation("Cannot make a visible window modal");
    HWND active = GetActiveWindow();
    HWND own = Handle();
    struct Found {
        std::vector<HWND> windows;
        std::exception_ptr failure;
    } found;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            auto& found = *reinterpret_cast<Found*>(param);
            try {
                if (IsWindowVisible(window) && IsWindowEnabled(window))
                    found.windows.push_back(window);
                return TRUE;
            } catch (...) {
                found.failure = std::current_exception();
                return FALSE;
            }
        },
        reinterpret_cast<LPARAM>(&found));
    // Raised only now, before any window is disabled: shown from inside the enumeration it would
    // leave the form modal over some of the windows only.
    if (found.failure)
        std::rethrow_exception(found.failure);
    std::vector<HWND>& disabled = found.windows;
    std::erase(disabled, own);
    for (HWND window : disabled)
        EnableWindow(window, FALSE);
    struct Restore {
        TForm& form;
        std::vector<HWND>& windows;
        HWND active;
        ~Restore()
        {
            for (HWND window : windows)
                if (IsWindow(window))
                    EnableWindow(window, TRUE);
            // Activated while this form is still shown: hidden first, the system would already
            // have handed the activation to some other program's window.
            if (active && IsWindow(active))
                SetActiveWindow(active);
            form.Hide();
            form.modal_ = false;
        }
    } restore{*this, disabled, active};

    modal_ = true;
    modalResult_ = mrNone;
    Show();
    // Focus rectangles show or not as the last input (mouse or keyboard) suggests.
    SendMessageW(own, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS), 0);
    if (TControl* first = NextTabStop(nullptr, true))
        first->SetFocus();
    const auto filter = [this](MSG& message) { return PreTranslateMessage(message); };
    while (modalResult_ == mrNone)
        if (!Application || !Application->HandleMessage(filter))
            break;
    return modalResult_;
}

bool TForm::PreTranslateMessage(MSG& Message)
{
    HWND own = Handle();
    if (Message.hwnd != own && !IsChild(own, Message.hwnd))
        return false;
    if (Message.message == WM_KEYDOWN || Message.message == WM_SYSKEYDOWN) {
        WORD key = static_cast<WORD>(Message.wParam);
        const TShiftState shift = KeyboardShiftState();
        KeyDown(key, shift);
        if (key == 0)
            return true;
        Message.wParam = key;
        // Tab walks windowless tab stops too, which the dialog manager does not know.
        if (key == VK_TAB && Message.message == WM_KEYDOWN && !shift.Contains(ssCtrl) &&
            !shift.Contains(ssAlt)) {
            SendMessageW(own, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
            if (TControl* next = NextTabStop(FocusedControl(), !shift.Contains(ssShift)))
                next->SetFocus();
            return true;
        }
    }
    return IsDialogMessageW(own, &Message) != FALSE;
}

void TForm::KeyDown(WORD& Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

LRESULT TForm::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    switch (Msg) {
    case WM_CLOSE:
        Close();
        return 0;
    case WM_SIZE:
        if (WParam == SIZE_MINIMIZED)
            windowState_ = wsMinimized;
        else if (WParam == SIZE_MAXIMIZED)
            windowState_ = wsMaximized;
        else if (WParam == SIZE_RESTORED)
            windowState_ = wsNormal;
        break;
    case CM_RELEASE:
        delete this;
        return 0;
    case WM_GETDPISCALEDSIZE: {
        // Windows would scale the pixel size, which rounds differently from the layout: ask for
        // the layout's own size at the new DPI, so that moving back and forth keeps the size.
        auto* size = reinterpret_cast<SIZE*>(LParam);
        const int dpi = static_cast<int>(WParam);
        *size = SIZE{ScaleToDpi(Width(), dpi), ScaleToDpi(Height(), dpi)};
        return TRUE;
    }
    case WM_DPICHANGED: {
        // Moved to a monitor of another DPI: the same layout at the new DPI, at the top left that
        // Windows suggests. The suggested size is the old pixel size scaled, not the layout's.
        const int width = Width();
        const int height = Height();
        SetCurrentPPI(LOWORD(WParam));
        const auto* suggested = reinterpret_cast<const RECT*>(LParam);
        SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, ScaleValue(width),
                     ScaleValue(height), SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    }
    return TWinControl::WndProc(Msg, WParam, LParam);
}

// ---- TApplication

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner)
{
    const std::string exe = ExtractFileName(ModuleFileName());
    title_ = exe.substr(0, exe.size() - ExtractFileExt(exe).size());

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &TApplication::WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"TApplication";
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    RegisterClassExW(&windowClass);
    handle_ = WindowHandle(
        CreateWindowExW(0, L"TApplication", Wide(title_).c_str(),
                        WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                        GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                        nullptr, nullptr, instance, nullptr));
    if (!handle_)
        RaiseLastOSError("CreateWindowExW");
    if (HICON icon =
            static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)))
        icon_.SetHandle(IconHandle(icon));
    // Published last: a constructor that throws must leave nothing pointing at this object.
    Application = this;
    SetCallbackExceptionHandler([](std::exception_ptr error) {
        if (Application)
            Application->HandleException(error);
    });
}

TApplication::~TApplication()
{
    BeforeDestruction();
    handle_.Reset();
    if (Application == this) {
        Application = nullptr;
        SetCallbackExceptionHandler(nullptr);
    }
}

LRESULT CALLBACK TApplication::WindowProcedure(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Application && Application->handle_.Get() == Window && !Application->hooks_.empty()) {
        LRESULT result = 0;
        // A hook may unhook itself or others, and the owner of an unhooked one may be gone: each
        // hook of this message's list runs only while it is still hooked, from a copy of its own.
        std::vector<int> ids;
        ids.reserve(Application->hooks_.size());
        for (const auto& hook : Application->hooks_)
            ids.push_back(hook.first);
        const bool handled = Guarded(false, [&] {
            for (const int id : ids) {
                if (!Application)
                    break;
                const auto& hooks = Application->hooks_;
                const auto live = std::ranges::find_if(
                    hooks, [id](const auto& hook) { return hook.first == id; });
                if (live == hooks.end())
                    continue;
                const TWindowHook hook = live->second;
                if (hook(Msg, WParam, LParam, result))
                    return true;
            }
            return false;
        });
        if (handled)
            return result;
    }
    if (Msg == WM_CLOSE && Application && Application->handle_.Get() == Window) {
        Guarded(0, [] {
            if (TForm* main = Application->MainForm())
                main->Close();
            return 0;
        });
        return 0;
    }
    return DefWindowProcW(Window, Msg, WParam, LParam);
}

int TApplication::HookMainWindow(TWindowHook Hook)
{
    const int id = nextHookId_++;
    hooks_.emplace_back(id, std::move(Hook));
    return id;
}

void TApplication::UnhookMainWindow(int Id)
{
    std::erase_if(hooks_, [Id](const auto& hook) { return hook.first == Id; });
}

void TApplication::SetTitle(std::string_view Value)
{
    title_ = Value;
    SetWindowTextW(handle_.Get(), Wide(title_).c_str());
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == mainForm_)
        mainForm_ = nullptr;
}

void TApplication::Run()
{
    // The application's window stays unshown: it only owns the forms. Shown, it would be mapped
    // as a 1 x 1 window under X, and a window manager may refuse the focus to a form that is
    // transient for an owner which is mapped but inactive, and flag it as demanding attention,
    // which gives it a taskbar button (icewm) whatever its styles say.
    if (mainForm_ && mainForm_->Visible())
        mainForm_->Show();
    while (!terminated_)
        HandleMessage();
}

void TApplication::Terminate()
{
    PostQuitMessage(0);
}

bool TApplication::Dispatch(MSG& Message, const std::function<bool(MSG&)>& Filter)
{
    if (Message.message == WM_QUIT) {
        terminated_ = true;
        return false;
    }
    if (Filter && Filter(Message))
        return true;
    TranslateMessage(&Message);
    DispatchMessageW(&Message);
    return true;
}

void TApplication::ProcessMessages()
{
    MSG message;
    while (!terminated_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        Dispatch(message);
}

bool TApplication::HandleMessage(const std::function<bool(MSG&)>& Filter)
{
    if (terminated_)
        return false;
    MSG message;
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1)
        RaiseLastOSError("GetMessageW");
    return Dispatch(message, Filter);
}

bool TApplication::HelpCommand(UINT Command, ULONG_PTR Data)
{
    bool callHelp = true;
    bool handled = false;
    if (OnHelp)
        handled = OnHelp(Command, Data, callHelp);
    if (!callHelp)
        return handled;
    HWND owner = mainForm_ && mainForm_->HandleAllocated() ? mainForm_->Handle() : handle_.Get();
    return WinHelpW(owner, Wide(helpFile_).c_str(), Command, Data) != FALSE;
}

void TApplication::HandleException(std::exception_ptr Error)
{
    std::string message;
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown exception";
    }
    if (OnException)
        OnException(this, message);
    else
        ShowException(message);
}

void TApplication::ShowException(const std::string& Message)
{
    HWND owner = GetActiveWindow();
    if (!owner && mainForm_ && mainForm_->HandleAllocated())
        owner = mainForm_->Handle();
    MessageBoxW(owner, Wide(Message).c_str(), Wide(title_).c_str(), MB_OK | MB_ICONSTOP);
}
