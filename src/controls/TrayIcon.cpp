#include "controls/TrayIcon.h"

#include "toolkit/Forms.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

TrayIdList TrayIconList;
TCallbackWindow* CallbackWindow = nullptr;

namespace {

// The tip fills the 128 characters of szTip with its terminator.
constexpr std::size_t MaxTipUnits = 127;
constexpr int MinAnimateRate = 100;

TShellNotifyFunction shellNotify = &Shell_NotifyIconW;

[[noreturn]] void RaiseNotifyIconError()
{
    throw ENotifyIconError(Utf8(u8"タスクトレイにアイコンを登録できません。"));
}

// The callback window goes with its owner; one that has none goes when the program ends.
struct CallbackWindowFinalizer {
    CallbackWindowFinalizer() = default;
    CallbackWindowFinalizer(const CallbackWindowFinalizer&) = delete;
    CallbackWindowFinalizer& operator=(const CallbackWindowFinalizer&) = delete;
    ~CallbackWindowFinalizer()
    {
        if (CallbackWindow && !CallbackWindow->Owner())
            delete CallbackWindow;
    }
} callbackWindowFinalizer;

// A child of the tray icon's owner form. An owner that is not a window gets a message-only window,
// which receives the callback messages just as well.
void CreateCallbackWindow(TComponent* Owner)
{
    auto* window = new TCallbackWindow(Owner ? Owner : Application);
    CallbackWindow = window;
    if (auto* parent = dynamic_cast<TWinControl*>(Owner))
        window->SetParent(parent);
}

HWND CallbackHandle(TComponent* Owner)
{
    // The first owner form may be gone with its callback window while other icons live on.
    if (!CallbackWindow)
        CreateCallbackWindow(Owner);
    return CallbackWindow->Handle();
}

TTrayIcon* FindTrayIcon(const std::string& Key)
{
    return static_cast<TTrayIcon*>(TrayIconList.Find(Key));
}

// Calls a copy of the handler, so that a handler may replace itself.
template <class Event, class... Args>
void Raise(const Event& event, Args... args)
{
    if (event) {
        const Event handler = event;
        handler(args...);
    }
}

// Brings the owner form forward so the menu closes when the user clicks elsewhere, then shows the
// menu. Whatever runs meanwhile may destroy the icon, its menu or the callback window, so this
// looks the icon up again and uses nothing else.
void PopupTrayMenu(TTrayIcon* Icon, bool Left, int X, int Y)
{
    if (auto* form = dynamic_cast<TForm*>(Icon->Owner())) {
        const std::string key = IdKey(Icon->IconId());
        SetForegroundWindow(form->Handle());
        if (Application)
            Application->ProcessMessages();
        Icon = FindTrayIcon(key);
        if (!Icon)
            return;
    }
    if (TPopupMenu* menu = Left ? Icon->LBPopupMenu() : Icon->RBPopupMenu())
        menu->Popup(X, Y);
}

} // namespace

// ---- TTrayIcon

TTrayIcon::TTrayIcon(TComponent* AOwner) : TComponent(AOwner)
{
    // Thrown before anything is set up: only the base part is undone.
    if (TrayIconList.Full())
        RaiseNotifyIconError();
    const int id = TrayIconList.NextId();
    tipHelp_ = "TipHelp";
    icon_ = std::make_unique<TIcon>();
    if (!IsDesigning()) {
        icon_->OnChange = [this](TObject*) { IconChanged(); };
        if (!CallbackWindow)
            CreateCallbackWindow(AOwner);
        notifyData_ = std::make_unique<NOTIFYICONDATAW>();
        // The record of Windows 2000 and later, whose tip holds 128 characters: room for a few
        // lines. The shell still talks to the callback window as to the first version.
        notifyData_->cbSize = NOTIFYICONDATAW_V2_SIZE;
        notifyData_->uCallbackMessage = TrayCallbackMessage;
        notifyData_->uID = static_cast<UINT>(id);
    }
    // Last, so that a failure above leaves no entry behind.
    iconId_ = id;
    TrayIconList.Add(id, this);
}

TTrayIcon::~TTrayIcon()
{
    if (!IsDesigning()) {
        if (registered_)
            NotifyShell(NIM_DELETE);
        notifyData_.reset();
    }
    TrayIconList.Remove(iconId_);
    // A single-click wait that ends later must not reach this object.
    if (CallbackWindow && CallbackWindow->currentTrayIcon_ == this)
        CallbackWindow->currentTrayIcon_ = nullptr;
    icon_.reset();
}

void TTrayIcon::SetShellNotify(TShellNotifyFunction Function)
{
    shellNotify = Function ? Function : &Shell_NotifyIconW;
}

void TTrayIcon::SetAnimateIcons(TImageList* Value)
{
    if (Value == animateIcons_)
        return;
    animateIcons_ = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TTrayIcon::SetAnimateRate(int Value)
{
    if (Value == animateRate_)
        return;
    animateRate_ = std::max(Value, MinAnimateRate);
}

void TTrayIcon::SetEnabled(bool Value)
{
    if (Value == enabled_)
        return;
    enabled_ = Value;
    // Drops a single click that is still being timed.
    if (!Value)
        clickPending_ = false;
}

void TTrayIcon::SetIcon(TIcon* Value)
{
    if (Value == icon_.get())
        return;
    if (Value)
        icon_->Assign(Value);
    else if (!icon_->Empty())
        icon_->SetHandle(IconHandle{});
    else
        IconChanged();
}

void TTrayIcon::SetLBPopupMenu(TPopupMenu* Value)
{
    if (Value == lbPopupMenu_)
        return;
    lbPopupMenu_ = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TTrayIcon::SetRBPopupMenu(TPopupMenu* Value)
{
    if (Value == rbPopupMenu_)
        return;
    rbPopupMenu_ = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TTrayIcon::SetTipHelp(std::string_view Value)
{
    std::string tip(Value);
    if (std::wstring wide = Wide(Value); wide.size() > MaxTipUnits) {
        // Never through a character that takes two units.
        wide.resize(IS_HIGH_SURROGATE(wide[MaxTipUnits - 1]) ? MaxTipUnits - 1 : MaxTipUnits);
        tip = Utf8(wide);
    }
    if (tip == tipHelp_)
        return;
    tipHelp_ = std::move(tip);
    if (!IsDesigning())
        IconChanged();
}

void TTrayIcon::SetVisible(bool Value)
{
    if (Value == visible_)
        return;
    // An icon with no picture anywhere cannot be shown.
    visible_ = Value && CurrentIconHandle() != nullptr;
    if (IsDesigning() || IsLoading())
        return;
    if (visible_)
        NotifyShell(NIM_ADD);
    else if (registered_)
        NotifyShell(NIM_DELETE);
}

HICON TTrayIcon::CurrentIconHandle() const
{
    if (HICON own = icon_ ? icon_->Handle() : nullptr)
        return own;
    if (auto* form = dynamic_cast<TForm*>(Owner()); form && form->Icon()->Handle())
        return form->Icon()->Handle();
    if (Application)
        return Application->Icon()->Handle();
    return nullptr;
}

void TTrayIcon::ShellRestarted()
{
    if (IsDesigning() || !visible_)
        return;
    registered_ = false;
    const auto told = [this] {
        if (OnShellRestarted) {
            const TNotifyEvent handler = OnShellRestarted;
            handler(this);
        }
    };
    try {
        NotifyShell(NIM_ADD);
    } catch (...) {
        told();
        throw;
    }
    told();
}

void TTrayIcon::ReadState()
{
    // Only before the first of several layouts: a layout that gives no tip leaves none.
    if (!reading_) {
        reading_ = true;
        SetTipHelp("");
    }
    TComponent::ReadState();
}

void TTrayIcon::Loaded()
{
    reading_ = false;
    try {
        if (!IsDesigning())
            NotifyShell(NIM_ADD);
    } catch (...) {
        TComponent::Loaded();
        throw;
    }
    TComponent::Loaded();
}

void TTrayIcon::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == lbPopupMenu_)
        lbPopupMenu_ = nullptr;
    if (AComponent == rbPopupMenu_)
        rbPopupMenu_ = nullptr;
    if (AComponent == animateIcons_)
        animateIcons_ = nullptr;
}

void TTrayIcon::IconChanged()
{
    if (registered_)
        NotifyShell(NIM_MODIFY);
}

void TTrayIcon::NotifyShell(DWORD Action)
{
    if (!notifyData_)
        return;
    NOTIFYICONDATAW& data = *notifyData_;
    data.hIcon = CurrentIconHandle();
    static_assert(MaxTipUnits < sizeof NOTIFYICONDATAW::szTip / sizeof(wchar_t));
    const std::wstring tip = Wide(tipHelp_);
    const std::size_t length = tip.copy(data.szTip, std::size(data.szTip) - 1);
    data.szTip[length] = L'\0';
    data.uFlags = NIF_MESSAGE | NIF_ICON | (tipHelp_.empty() ? 0 : NIF_TIP);
    switch (Action) {
    case NIM_ADD:
        if (!visible_)
            return;
        data.hWnd = CallbackHandle(Owner());
        // A shell that still holds this icon refuses it as a duplicate ("TaskbarCreated" may come
        // from any program); the modify tells that apart from a real refusal.
        if (!shellNotify(NIM_ADD, &data) && !shellNotify(NIM_MODIFY, &data))
            RaiseNotifyIconError();
        registered_ = true;
        break;
    case NIM_MODIFY:
        if (!shellNotify(NIM_MODIFY, &data))
            RaiseNotifyIconError();
        break;
    case NIM_DELETE:
        shellNotify(NIM_DELETE, &data);
        registered_ = false;
        break;
    default:
        break;
    }
}

// ---- TCallbackWindow

TCallbackWindow::TCallbackWindow(TComponent* AOwner) : TWinControl(AOwner)
{
    SetVisible(false);
    if (!Application)
        return;
    static const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    applicationHook_ = Application->HookMainWindow([](UINT Msg, WPARAM, LPARAM, LRESULT&) {
        if (Msg != taskbarCreated || taskbarCreated == 0)
            return false;
        // Each icon on its own: one refusal must not keep the others out. An error shown for one
        // may let messages run that destroy others, so each is looked up again by its id.
        std::vector<std::string> keys;
        for (void* item : TrayIconList.Items())
            keys.push_back(IdKey(static_cast<TTrayIcon*>(item)->IconId()));
        for (const std::string& key : keys) {
            if (TTrayIcon* icon = FindTrayIcon(key)) {
                try {
                    icon->ShellRestarted();
                } catch (...) {
                    HandleCallbackException();
                }
            }
        }
        return false;
    });
}

TCallbackWindow::~TCallbackWindow()
{
    if (applicationHook_ && Application)
        Application->UnhookMainWindow(applicationHook_);
    if (CallbackWindow == this)
        CallbackWindow = nullptr;
}

void TCallbackWindow::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    if (!Parent()) {
        Params.Style = 0;
        Params.WndParent = HWND_MESSAGE;
    }
}

LRESULT TCallbackWindow::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == TrayCallbackMessage) {
        TrayNotify(WParam, LParam);
        return 0;
    }
    return TWinControl::WndProc(Msg, WParam, LParam);
}

void TCallbackWindow::TrayNotify(WPARAM WParam, LPARAM LParam)
{
    // The whole wParam as signed decimal: a value past 32 bits matches no id.
    TTrayIcon* icon = FindTrayIcon(std::to_string(static_cast<long long>(WParam)));
    if (!icon)
        return;
    currentTrayIcon_ = icon;
    if (!icon->enabled_)
        return;
    POINT cursor{};
    GetCursorPos(&cursor);
    const int x = cursor.x;
    const int y = cursor.y;
    switch (LParam) {
    case WM_MOUSEMOVE:
        Raise(icon->OnMouseMove, icon, TShiftState{}, x, y);
        break;
    case WM_LBUTTONDOWN:
        if (icon->lbPopupMenu_ && icon->autoPopup_)
            PopupTrayMenu(icon, true, x, y);
        else
            Raise(icon->OnMouseDown, icon, mbLeft, TShiftState{ssLeft}, x, y);
        break;
    case WM_LBUTTONUP:
        if (icon->OnMouseUp)
            Raise(icon->OnMouseUp, icon, mbLeft, TShiftState{ssLeft}, x, y);
        else
            LeftButtonUp(icon);
        break;
    case WM_LBUTTONDBLCLK:
        icon->clickPending_ = true;
        Raise(icon->OnDblClick, icon);
        break;
    case WM_RBUTTONDOWN:
        if (icon->rbPopupMenu_ && icon->autoPopup_)
            PopupTrayMenu(icon, false, x, y);
        else
            Raise(icon->OnMouseDown, icon, mbRight, TShiftState{ssRight}, x, y);
        break;
    case WM_RBUTTONUP:
        Raise(icon->OnMouseUp, icon, mbRight, TShiftState{ssRight}, x, y);
        break;
    case WM_MBUTTONDOWN:
        Raise(icon->OnMouseDown, icon, mbMiddle, TShiftState{ssMiddle}, x, y);
        break;
    case WM_MBUTTONUP:
        Raise(icon->OnMouseUp, icon, mbMiddle, TShiftState{ssMiddle}, x, y);
        break;
    default:
        break;
    }
}

void TCallbackWindow::LeftButtonUp(TTrayIcon* Icon)
{
    if (!Icon->OnClick) {
        Icon->clickPending_ = false;
        return;
    }
    // A release that ends a double click, or a second one while a wait runs: no click.
    if (Icon->clickPending_) {
        Icon->clickPending_ = false;
        return;
    }
    new TSingleClick([window = this, alive = std::weak_ptr<int>(lifeToken_)](TObject* Sender) {
        if (!alive.expired())
            window->SingleClickDone(Sender);
    });
    Icon->clickPending_ = true;
}

void TCallbackWindow::SingleClickDone(TObject*)
{
    TTrayIcon* icon = currentTrayIcon_;
    if (!icon)
        return;
    const bool click = icon->OnClick && icon->clickPending_;
    // Cleared first: the handler may destroy the icon.
    icon->clickPending_ = false;
    if (click)
        Raise(icon->OnClick, icon);
}

// ---- TSingleClick

TSingleClick::TSingleClick(TNotifyEvent OnDone)
{
    SetFreeOnTerminate(true);
    OnTerminate = std::move(OnDone);
    Start();
}

void TSingleClick::Execute()
{
    Sleep(GetDoubleClickTime() + 50);
}
