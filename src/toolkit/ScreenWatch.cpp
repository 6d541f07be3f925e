/*
 * Folds three flags (locked, disconnected, display on) into the one answer Seen, and raises
 * OnChange when that answer flips. The constructor hooks the application's main window, registers
 * for session and display notices through functions looked up at run time, and then reads the
 * session's present state once. After that the hook hands window messages to Message, which
 * changes the flags through Set. The destructor takes back the registrations and the hook.
 */
#include "toolkit/ScreenWatch.h"

#include "toolkit/Forms.h"
#include "toolkit/OnDemand.h"

#include <cstddef>
#include <cstring>

#include <versionhelpers.h>
#include <wtsapi32.h>

namespace {

// GUID_SESSION_DISPLAY_STATUS, the display of the program's own session (in a remote session not
// the console's), and GUID_CONSOLE_DISPLAY_STATE, the physical console's (both Windows 8 and
// later): the value is a DWORD, 0 off, 1 on, 2 dimmed.
constexpr GUID SessionDisplayStatus{
    0x2b84c20e, 0xad23, 0x4ddf, {0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5}};
constexpr GUID ConsoleDisplayState{
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

// WTSSessionInfoEx (Windows 7 and later) and its record, which the headers lack. The record's
// times make its level-1 part start 8 bytes in, not right after the level.
constexpr auto SessionInfoEx = static_cast<WTS_INFO_CLASS>(25);
constexpr LONG SessionStateLock = 0;
constexpr LONG SessionStateUnlock = 1;
struct SessionInfoLevel1 {
    ULONG SessionId;
    WTS_CONNECTSTATE_CLASS SessionState;
    LONG SessionFlags;
    WCHAR WinStationName[33];
    WCHAR UserName[21];
    WCHAR DomainName[18];
    LARGE_INTEGER LogonTime, ConnectTime, DisconnectTime, LastInputTime, CurrentTime;
    DWORD IncomingBytes, OutgoingBytes, IncomingFrames, OutgoingFrames, IncomingCompressedBytes,
        OutgoingCompressedBytes;
};
// Copied byte for byte from the system's reply, so the order and types of the fields must stay as
// they are; a change would make the state and flags read from the wrong place.
struct SessionInfo {
    DWORD Level; // 1
    union {
        SessionInfoLevel1 Level1;
    } Data;
};
static_assert(offsetof(SessionInfo, Data) == 8);

TOnDemandLibrary& TerminalServicesLibrary()
{
    static TOnDemandLibrary library("wtsapi32.dll");
    return library;
}

using RegisterSessionFunction = BOOL(WINAPI*)(HWND, DWORD);
using UnregisterSessionFunction = BOOL(WINAPI*)(HWND);
using RegisterPowerFunction = HPOWERNOTIFY(WINAPI*)(HANDLE, LPCGUID, DWORD);
using UnregisterPowerFunction = BOOL(WINAPI*)(HPOWERNOTIFY);
using QuerySessionFunction = BOOL(WINAPI*)(HANDLE, DWORD, WTS_INFO_CLASS, LPWSTR*, DWORD*);
using FreeMemoryFunction = void(WINAPI*)(PVOID);

} // namespace

TScreenWatch::TScreenWatch(TComponent* AOwner) : TComponent(AOwner)
{
    // Without an application there is no window to notify: the flags keep their defaults and the
    // screen counts as seen.
    if (!Application)
        return;
    HWND window = Application->Handle();
    // Hooked before registering, so that no notice arrives unheard.
    hook_ = Application->HookMainWindow([this](UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT&) {
        Message(Msg, WParam, LParam);
        return false;
    });
    if (const auto registerSession =
            TerminalServicesLibrary().FunctionIfPresent<RegisterSessionFunction>(
                "WTSRegisterSessionNotification"))
        sessionRegistered_ = registerSession(window, NOTIFY_FOR_THIS_SESSION) != FALSE;
    if (const auto registerPower = UserLibrary().FunctionIfPresent<RegisterPowerFunction>(
            "RegisterPowerSettingNotification")) {
        // The console's display only where the session's is refused.
        for (const GUID& setting : {SessionDisplayStatus, ConsoleDisplayState}) {
            // The handle is kept for unregistering, and the setting because Message compares each
            // notice with it.
            displayNotify_ = registerPower(window, &setting, DEVICE_NOTIFY_WINDOW_HANDLE);
            if (displayNotify_) {
                displaySetting_ = setting;
                break;
            }
        }
    }
    // Read after registering: a lock that falls between the two steps still arrives as a message.
    ReadSessionState();
}

// Writes the flags directly rather than through Set: it runs inside the constructor, before anyone
// can have assigned OnChange. Any failure leaves the flags at their defaults, unlocked and
// connected.
void TScreenWatch::ReadSessionState()
{
    // A clock started in a session already locked or disconnected (a remote start, a scheduled
    // one) hears of it only at the next change.
    const auto query = TerminalServicesLibrary().FunctionIfPresent<QuerySessionFunction>(
        "WTSQuerySessionInformationW");
    const auto freeMemory =
        TerminalServicesLibrary().FunctionIfPresent<FreeMemoryFunction>("WTSFreeMemory");
    LPWSTR buffer = nullptr;
    DWORD bytes = 0;
    // Both functions must be there before the query runs, or its buffer could not be freed.
    if (!query || !freeMemory ||
        !query(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, SessionInfoEx, &buffer, &bytes) ||
        !buffer)
        return;
    SessionInfo info{};
    // A shorter reply, or one of another level, is not interpreted.
    if (bytes >= sizeof info) {
        std::memcpy(&info, buffer, sizeof info);
        if (info.Level == 1) {
            const SessionInfoLevel1& session = info.Data.Level1;
            disconnected_ = session.SessionState == WTSDisconnected;
            // Windows 7 gives the two flags the other way round.
            locked_ = session.SessionFlags ==
                      (IsWindows8OrGreater() ? SessionStateLock : SessionStateUnlock);
        }
    }
    // Reached whether or not the reply was usable, as the buffer has to be freed either way.
    freeMemory(buffer);
}

TScreenWatch::~TScreenWatch()
{
    if (displayNotify_) {
        if (const auto unregisterPower = UserLibrary().FunctionIfPresent<UnregisterPowerFunction>(
                "UnregisterPowerSettingNotification"))
            unregisterPower(displayNotify_);
    }
    // Unregistering needs the application's window, so it is skipped once the application is gone.
    if (sessionRegistered_ && Application) {
        if (const auto unregisterSession =
                TerminalServicesLibrary().FunctionIfPresent<UnregisterSessionFunction>(
                    "WTSUnRegisterSessionNotification"))
            unregisterSession(Application->Handle());
    }
    // The hook's lambda holds this object's pointer and must not outlive it.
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
            // Runs on each connect notice, even if the disconnected flag was already clear, and
            // after any OnChange that Set raised. The copy keeps the handler alive while it runs,
            // should it assign OnConnect anew.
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
    // Other power settings may reach the same window; only the registered one counts, and only
    // with a whole DWORD of data.
    if (!displayNotify_ || !IsEqualGUID(setting->PowerSetting, displaySetting_) ||
        setting->DataLength < sizeof(DWORD))
        return;
    DWORD state = 0;
    // Data is a plain byte array, so the value is copied out rather than read through a cast
    // pointer.
    std::memcpy(&state, setting->Data, sizeof state);
    // 0 is off; 1 and 2 (dimmed) both count as on.
    Set(displayOn_, state != 0);
}

// Compares Seen before and after the change, so OnChange follows the combined answer and not the
// single flag. If the display goes off and the session is then locked, only the first change
// raises it: Seen is already false at the second.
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
