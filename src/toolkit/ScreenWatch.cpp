#include "toolkit/ScreenWatch.h"

#include "toolkit/Forms.h"
#include "toolkit/OnDemand.h"

#include <cstring>

#include <wtsapi32.h>

namespace {

// GUID_CONSOLE_DISPLAY_STATE (Windows 8 and later): its value is a DWORD, 0 off, 1 on, 2 dimmed.
constexpr GUID ConsoleDisplayState{
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

TOnDemandLibrary& TerminalServicesLibrary()
{
    static TOnDemandLibrary library("wtsapi32.dll");
    return library;
}

using RegisterSessionFunction = BOOL(WINAPI*)(HWND, DWORD);
using UnregisterSessionFunction = BOOL(WINAPI*)(HWND);
using RegisterPowerFunction = HPOWERNOTIFY(WINAPI*)(HANDLE, LPCGUID, DWORD);
using UnregisterPowerFunction = BOOL(WINAPI*)(HPOWERNOTIFY);

} // namespace

TScreenWatch::TScreenWatch(TComponent* AOwner) : TComponent(AOwner)
{
    if (!Application)
        return;
    HWND window = Application->Handle();
    hook_ = Application->HookMainWindow([this](UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT&) {
        Message(Msg, WParam, LParam);
        return false;
    });
    if (const auto registerSession =
            TerminalServicesLibrary().FunctionIfPresent<RegisterSessionFunction>(
                "WTSRegisterSessionNotification"))
        sessionRegistered_ = registerSession(window, NOTIFY_FOR_THIS_SESSION) != FALSE;
    if (const auto registerPower = UserLibrary().FunctionIfPresent<RegisterPowerFunction>(
            "RegisterPowerSettingNotification"))
        displayNotify_ = registerPower(window, &ConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
}

TScreenWatch::~TScreenWatch()
{
    if (displayNotify_) {
        if (const auto unregisterPower = UserLibrary().FunctionIfPresent<UnregisterPowerFunction>(
                "UnregisterPowerSettingNotification"))
            unregisterPower(displayNotify_);
    }
    if (sessionRegistered_ && Application) {
        if (const auto unregisterSession =
                TerminalServicesLibrary().FunctionIfPresent<UnregisterSessionFunction>(
                    "WTSUnRegisterSessionNotification"))
            unregisterSession(Application->Handle());
    }
    if (hook_ && Application)
        Application->UnhookMainWindow(hook_);
}

void TScreenWatch::Message(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_WTSSESSION_CHANGE) {
        switch (WParam) {
        case WTS_SESSION_LOCK:
            Set(locked_, true);
            break;
        case WTS_SESSION_UNLOCK:
            Set(locked_, false);
            break;
        case WTS_CONSOLE_DISCONNECT:
        case WTS_REMOTE_DISCONNECT:
            Set(disconnected_, true);
            break;
        case WTS_CONSOLE_CONNECT:
        case WTS_REMOTE_CONNECT:
            Set(disconnected_, false);
            if (OnConnect) {
                const TNotifyEvent handler = OnConnect;
                handler(this);
            }
            break;
        default:
            break;
        }
        return;
    }
    if (Msg != WM_POWERBROADCAST || WParam != PBT_POWERSETTINGCHANGE || LParam == 0)
        return;
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(LParam);
    if (!IsEqualGUID(setting->PowerSetting, ConsoleDisplayState) ||
        setting->DataLength < sizeof(DWORD))
        return;
    DWORD state = 0;
    std::memcpy(&state, setting->Data, sizeof state);
    Set(displayOn_, state != 0);
}

void TScreenWatch::Set(bool& Flag, bool Value)
{
    if (Flag == Value)
        return;
    const bool seen = Seen();
    Flag = Value;
    if (Seen() != seen && OnChange) {
        const TNotifyEvent handler = OnChange;
        handler(this);
    }
}
