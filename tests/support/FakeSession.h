#pragma once
// The session and display functions that the screen watch looks up at run time, replaced for the
// life of the object: Windows 8 or later, an active unlocked session and every display
// registration granted, each changeable through the static members.

#include "support/ImportHook.h"

#include <windows.h>

#include <cstddef>
#include <string_view>
#include <vector>

#include <wtsapi32.h>

// GUID_SESSION_DISPLAY_STATUS and GUID_CONSOLE_DISPLAY_STATE.
inline constexpr GUID SessionDisplay{
    0x2b84c20e, 0xad23, 0x4ddf, {0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5}};
inline constexpr GUID ConsoleDisplay{
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

// The session's record as WTSQuerySessionInformationW answers WTSSessionInfoEx (level 1), laid
// out as the platform's WTSINFOEXW: the level, then a union aligned for its times.
struct SessionRecord {
    DWORD Level;
    struct {
        ULONG SessionId;
        WTS_CONNECTSTATE_CLASS SessionState;
        LONG SessionFlags; // Windows 8 and later: 0 locked, 1 unlocked
        wchar_t Names[33 + 21 + 18];
        LARGE_INTEGER Times[5];
        DWORD Counts[6];
    } Data;
};
static_assert(offsetof(SessionRecord, Data) == 8 && sizeof(SessionRecord) == 232);

class FakeSession {
public:
    FakeSession()
    {
        getProcAddress = lookUp_.Original();
        windows8 = true;
        refuseSessionDisplay = false;
        registered.clear();
        session = SessionRecord{};
        session.Level = 1;
        // Numbered as sessions after the first often are; the number is never a state.
        session.Data.SessionId = WTSDisconnected;
        session.Data.SessionState = WTSActive;
        session.Data.SessionFlags = 1;
    }
    bool Installed() const { return getProcAddress != nullptr; }

    static inline bool windows8 = true;
    static inline bool refuseSessionDisplay = false;
    // The display settings asked for, in order.
    static inline std::vector<GUID> registered;
    static inline SessionRecord session{};

private:
    static HPOWERNOTIFY WINAPI Register(HANDLE, LPCGUID setting, DWORD)
    {
        registered.push_back(*setting);
        if (refuseSessionDisplay && IsEqualGUID(*setting, SessionDisplay)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return reinterpret_cast<HPOWERNOTIFY>(static_cast<INT_PTR>(registered.size()));
    }
    static BOOL WINAPI Unregister(HPOWERNOTIFY) { return TRUE; }
    static BOOL WINAPI Query(HANDLE, DWORD, WTS_INFO_CLASS what, LPWSTR* buffer, DWORD* bytes)
    {
        if (what != static_cast<WTS_INFO_CLASS>(25)) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return FALSE;
        }
        *buffer = reinterpret_cast<LPWSTR>(&session);
        *bytes = sizeof session;
        return TRUE;
    }
    static void WINAPI Free(PVOID) {}
    // Only the question whether this is Windows 8 or later is asked.
    static BOOL WINAPI VerifyVersion(LPOSVERSIONINFOEXW, DWORD, DWORDLONG)
    {
        if (windows8)
            return TRUE;
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    static FARPROC WINAPI LookUp(HMODULE module, LPCSTR name)
    {
        const auto as = [](auto function) {
            return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
        };
        if (!IS_INTRESOURCE(name)) {
            const std::string_view wanted(name);
            if (wanted == "RegisterPowerSettingNotification")
                return as(&Register);
            if (wanted == "UnregisterPowerSettingNotification")
                return as(&Unregister);
            if (wanted == "WTSQuerySessionInformationW")
                return as(&Query);
            if (wanted == "WTSFreeMemory")
                return as(&Free);
        }
        return getProcAddress(module, name);
    }

    static inline decltype(&GetProcAddress) getProcAddress = nullptr;
    ImportHook<decltype(&GetProcAddress)> lookUp_{"kernel32.dll", "GetProcAddress", &LookUp};
    ImportHook<decltype(&VerifyVersionInfoW)> version_{"kernel32.dll", "VerifyVersionInfoW",
                                                       &VerifyVersion};
};
