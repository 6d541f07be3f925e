#pragma once
// The tray icon: an icon with a tool tip in the taskbar notification area, and the hidden window
// that turns the shell's mouse reports for every tray icon of the process into component events.

#include "controls/logic/TrayIdList.h"
#include "toolkit/Controls.h"
#include "toolkit/Graphics.h"
#include "toolkit/ImgList.h"
#include "toolkit/Menus.h"
#include "toolkit/SysUtils.h"
#include "toolkit/Threads.h"

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <string>
#include <string_view>

// The message the shell sends to the callback window: wParam the icon's id, lParam the mouse
// message.
constexpr UINT TrayCallbackMessage = WM_USER + 200;

// The icon cannot be put into (or updated in) the notification area.
class ENotifyIconError : public Exception {
public:
    using Exception::Exception;
};

using TShellNotifyFunction = BOOL(WINAPI*)(DWORD Message, PNOTIFYICONDATAW Data);

class TCallbackWindow;

class TTrayIcon : public TComponent {
public:
    // Raises ENotifyIconError when the process already has the most tray icons it supports.
    explicit TTrayIcon(TComponent* AOwner);
    ~TTrayIcon() override;

    TImageList* AnimateIcons() const { return animateIcons_; }
    void SetAnimateIcons(TImageList* Value);
    // Milliseconds between animation frames; at least 100.
    int AnimateRate() const { return animateRate_; }
    void SetAnimateRate(int Value);
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool Value) { autoPopup_ = Value; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    // The picture; when empty, the owner form's icon or else the application's is shown.
    TIcon* Icon() const { return icon_.get(); }
    // Copies the picture in; null clears it.
    void SetIcon(TIcon* Value);
    TPopupMenu* LBPopupMenu() const { return lbPopupMenu_; }
    void SetLBPopupMenu(TPopupMenu* Value);
    TPopupMenu* RBPopupMenu() const { return rbPopupMenu_; }
    void SetRBPopupMenu(TPopupMenu* Value);
    // The tool tip, at most 127 UTF-16 units (the record's 128 with the terminator); a longer
    // text is cut at a character boundary. A line feed starts a new line of the tip.
    const std::string& TipHelp() const { return tipHelp_; }
    void SetTipHelp(std::string_view Value);
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);

    // The id the shell knows the icon by (the wParam of its callback messages).
    int IconId() const { return iconId_; }
    // Whether the shell has the icon now.
    bool Registered() const { return registered_; }
    // The picture handed to the shell: the own icon, the owner form's, the application's, or 0.
    HICON CurrentIconHandle() const;

    // The shell has (re)started with an empty notification area: adds the icon again if it is to
    // be visible, also one whose earlier add was refused.
    void ShellRestarted();

    // Around a stored layout: the tip starts empty, and the icon is registered once at the end.
    void ReadState() override;
    void Loaded() override;

    // Replaces the shell's service for every tray icon (tests simulate failures); null restores it.
    static void SetShellNotify(TShellNotifyFunction Function);

    // After the shell restarted and the icon was added again, or refused (Registered tells).
    TNotifyEvent OnShellRestarted;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Sends the current picture and tip to the shell if it has the icon.
    void IconChanged();
    // The one caller of the shell's service: NIM_ADD (only while Visible), NIM_MODIFY, NIM_DELETE.
    void NotifyShell(DWORD Action);

private:
    int iconId_ = 0;
    bool registered_ = false;
    std::unique_ptr<NOTIFYICONDATAW> notifyData_;
    bool clickPending_ = false;
    bool reading_ = false;

    TImageList* animateIcons_ = nullptr;
    int animateRate_ = 500;
    bool autoPopup_ = true;
    bool enabled_ = true;
    std::unique_ptr<TIcon> icon_;
    TPopupMenu* lbPopupMenu_ = nullptr;
    TPopupMenu* rbPopupMenu_ = nullptr;
    std::string tipHelp_;
    bool visible_ = false;

    friend class TCallbackWindow;
};

// The one hidden window that receives the callback messages of every tray icon of the process: a
// zero-size child of the first tray icon's owner form.
class TCallbackWindow : public TWinControl {
public:
    explicit TCallbackWindow(TComponent* AOwner);
    ~TCallbackWindow() override;

    // The tray icon of the last callback message whose id was known; null once it is destroyed.
    TTrayIcon* CurrentTrayIcon() const { return currentTrayIcon_; }

    // The end of a single-click wait: reports the click unless a second release or a double click
    // came first.
    void SingleClickDone(TObject* Sender);

protected:
    void CreateParams(TCreateParams& Params) override;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
    void TrayNotify(WPARAM WParam, LPARAM LParam);
    void LeftButtonUp(TTrayIcon* Icon);

    TTrayIcon* currentTrayIcon_ = nullptr;
    // Hook on the application's window for the shell's "TaskbarCreated" broadcast, which only
    // top-level windows receive.
    int applicationHook_ = 0;
    // Waits that end after this window is gone see the token expired and do nothing.
    std::shared_ptr<int> lifeToken_ = std::make_shared<int>(0);

    friend class TTrayIcon;
};

// Waits out the double-click time after a left release; runs at once and frees itself.
class TSingleClick final : public TThread {
public:
    explicit TSingleClick(TNotifyEvent OnDone);

protected:
    void Execute() override;
};

// Every live tray icon by the decimal text of its id, in creation order.
extern TrayIdList TrayIconList;
// The process's callback window, or null until the first tray icon makes it.
extern TCallbackWindow* CallbackWindow;
